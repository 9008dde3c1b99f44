// Script time of a frame with and without the sun's shadow pass ("ultra",
// 1280 x 720, noon), and of one light 2D map frame at a phone size, 1280 x 720
// and 1920 x 1080, in each browser engine. Frames are timed as the game's
// own loop runs them, one per animation frame. Prints medians and best runs,
// one column per engine; run with TRAMO_BUILD=<build dir>
// (TRAMO_ENGINES=chromium for Chromium alone).
//   node bench/shadow-2d.mjs [frames]
import { openGame, WEBGL } from '../web/tests/harness.mjs';
import { median, row, benchEngines } from './engines.mjs';

const FRAMES = Number(process.argv[2]) || 40;

const ms = (v) => v.toFixed(2) + ' ms';
const spread = (xs) => `${ms(median(xs))} (best ${ms(Math.min(...xs))}, ${xs.length} frames)`;

// Wraps the named drawing function so the loop's own calls are timed; `each`
// runs before every call (to hold the scene still or switch a feature).
function timeFrames(name, frames, each) {
  return new Promise((resolve) => {
    const original = window[name];
    const setup = each ? new Function('k', each) : () => {};
    const times = [[], []];
    let k = 0;
    window[name] = (...args) => {
      setup(k);
      const t = performance.now();
      original(...args);
      times[k % 2].push(performance.now() - t);
      if (++k >= 2 * frames) { window[name] = original; resolve(times); }
    };
  });
}

async function openStarted(env, engine, viewport, query = WEBGL) {
  const page = await openGame(env, { engine, query, viewport, play: true });
  await page.evaluate(() => {
    hour = 12;
    window.stepClock = () => {};
  });
  return page;
}

const VIEWS_2D = [{ width: 360, height: 640 }, { width: 1280, height: 720 }, { width: 1920, height: 1080 }];

async function measure(env, engine) {
  // Even frames draw with the shadow pass, odd ones without it, so both see the same machine load.
  const page = await openStarted(env, engine, { width: 1280, height: 720 });
  await page.evaluate(() => setQuality('ultra', false, false));
  await page.waitForFunction(() => window.__tramo.state().shadowOK);
  const [withPass, without] = await page.evaluate(
    ([fn, frames]) => eval('(' + fn + ')')('render', frames, 'shadowOK = k % 2 === 0;'),
    [timeFrames.toString(), FRAMES]);
  await page.evaluate(() => { shadowOK = true; });
  const pass = (await page.evaluate(([fn, frames]) => eval('(' + fn + ')')('renderShadowMap', frames / 2), [timeFrames.toString(), FRAMES])).flat();
  const res = await page.evaluate(() => shadowRes);
  await page.close();

  const light = [];
  for (const viewport of VIEWS_2D) {
    const p2 = await openStarted(env, engine, viewport, '?semwebgl=1');
    const times = await p2.evaluate(([fn, frames]) => eval('(' + fn + ')')('render2D', frames), [timeFrames.toString(), FRAMES]);
    const s = await p2.evaluate(() => ({ ...view2D, squares: (2 * Math.ceil(view2D.w / view2D.tile / 2) + 3) * (2 * Math.ceil(view2D.h / view2D.tile / 2) + 3) }));
    await p2.close();
    light.push({ times: times.flat(), s });
  }
  return { withPass, without, pass, res, light };
}

await benchEngines({ fineTimers: true }, measure, (r) => {
  row('"ultra" frame, 1280 x 720, shadow map ', r, (t) => `${t.res}:`);
  row('  render() with the shadow pass     ', r, (t) => spread(t.withPass));
  row('  render() without it               ', r, (t) => spread(t.without));
  row('  difference of medians             ', r, (t) => ms(median(t.withPass) - median(t.without)));
  row('  renderShadowMap alone             ', r, (t) => spread(t.pass));

  console.log('light 2D map frame (render2D):');
  VIEWS_2D.forEach((viewport, i) => {
    row(`  ${viewport.width} x ${viewport.height} `, r, (t) => {
      const { s, times } = t.light[i];
      return `(canvas ${s.w} x ${s.h}, tile ${s.tile.toFixed(1)}, ~${s.squares} squares)  ${spread(times)}`;
    });
  });
});
