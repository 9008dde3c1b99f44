// Script time of a frame with and without the sun's shadow pass ("ultra",
// 1280 x 720, noon), and of one light 2D map frame at a phone size, 1280 x 720
// and 1920 x 1080, in headless Chromium. Frames are timed as the game's own
// loop runs them, one per animation frame. Prints medians and best runs; run
// with TRAMO_BUILD=<build dir>.
//   node bench/shadow-2d.mjs [frames]
import { startHost, launchBrowser, newContext } from '../web/tests/harness.mjs';

const FRAMES = Number(process.argv[2]) || 40;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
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

async function openStarted(browser, url, viewport, query = '') {
  const context = await newContext(browser, { viewport, deviceScaleFactor: 1 });
  const page = await context.newPage();
  await page.goto(url + query);
  await page.waitForFunction(() => window.__tramo && window.__tramo.state().loadedCount === 9, null, { timeout: 120000 });
  await page.click('#playBtn');
  await page.evaluate(() => {
    hour = 12;
    window.stepClock = () => {};
  });
  return { context, page };
}

const host = await startHost();
const browser = await launchBrowser();
try {
  // Even frames draw with the shadow pass, odd ones without it, so both see the same machine load.
  const { context, page } = await openStarted(browser, host.url, { width: 1280, height: 720 });
  await page.evaluate(() => setQuality('ultra', false, false));
  await page.waitForFunction(() => window.__tramo.state().shadowOK);
  const [withPass, without] = await page.evaluate(
    ([fn, frames]) => eval('(' + fn + ')')('render', frames, 'shadowOK = k % 2 === 0;'),
    [timeFrames.toString(), FRAMES]);
  await page.evaluate(() => { shadowOK = true; });
  const pass = (await page.evaluate(([fn, frames]) => eval('(' + fn + ')')('renderShadowMap', frames / 2), [timeFrames.toString(), FRAMES])).flat();
  const res = await page.evaluate(() => shadowRes);
  await context.close();
  console.log(`"ultra" frame, 1280 x 720, shadow map ${res}:`);
  console.log(`  render() with the shadow pass     ${spread(withPass)}`);
  console.log(`  render() without it               ${spread(without)}`);
  console.log(`  difference of medians             ${ms(median(withPass) - median(without))}`);
  console.log(`  renderShadowMap alone             ${spread(pass)}`);

  console.log('light 2D map frame (render2D):');
  for (const viewport of [{ width: 360, height: 640 }, { width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
    const { context: c2, page: p2 } = await openStarted(browser, host.url, viewport, '?semwebgl=1');
    const times = await p2.evaluate(([fn, frames]) => eval('(' + fn + ')')('render2D', frames), [timeFrames.toString(), FRAMES]);
    const s = await p2.evaluate(() => ({ ...view2D, squares: (2 * Math.ceil(view2D.w / view2D.tile / 2) + 3) * (2 * Math.ceil(view2D.h / view2D.tile / 2) + 3) }));
    await c2.close();
    console.log(`  ${viewport.width} x ${viewport.height} (canvas ${s.w} x ${s.h}, tile ${s.tile.toFixed(1)}, ~${s.squares} squares)  ${spread(times.flat())}`);
  }
} finally {
  await browser.close();
  host.stop();
}
