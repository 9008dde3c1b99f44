// Living world in each browser engine: script time of one frame (render()) in
// each quality level with the five animals, the whole flock and the
// third-person Link figure playing its instrument in view, beside the same
// frame without them; and the same full frame when the dynamic mesh gets a
// new builder every frame instead of reusing one. Prints medians (and the
// best run, since other work on the machine skews medians), one column per
// engine. Run with TRAMO_BUILD=<build dir> (TRAMO_ENGINES=chromium for
// Chromium alone):  node bench/living.mjs [runs]
// At this size software GL makes a run take minutes (each one's length is
// reported on stderr); five runs in two engines take a quarter of an hour
// or more on a busy machine.
import { openGame, WEBGL } from '../web/tests/harness.mjs';
import { median, row, benchEngines, setLivingScene } from './engines.mjs';

const RUNS = Number(process.argv[2]) || 5;
const VIEW = { width: 1280, height: 720 };
const FRAMES = 40;
const QUALITIES = ['leve', 'bonito', 'ultra'];

async function openPage(env, engine) {
  const page = await openGame(env, { engine, query: WEBGL, viewport: VIEW });
  // Started but paused: the loop draws and leaves the player, animals and birds to us.
  await page.evaluate(setLivingScene);
  return page;
}

// Milliseconds of script per render(): everything in view, with a fresh
// dynamic-mesh builder per frame, or without animals, birds and the figure.
function timeFrames({ quality: q, frames, variant }) {
  setQuality(q, false, false);
  playingSong = 1e9;
  const saved = { animals, birds, drawLocalPlayer: window.drawLocalPlayer };
  if (variant === 'without') {
    animals = [];
    birds = [];
    window.drawLocalPlayer = () => {};
  }
  try {
    for (let i = 0; i < 5; i++) render();  // re-meshing after the quality change
    const times = [];
    for (let i = 0; i < frames; i++) {
      if (variant === 'fresh') dynBuilder = new MeshBuilder();
      const t = performance.now();
      render();
      times.push(performance.now() - t);
    }
    times.sort((a, b) => a - b);
    return { ms: times[times.length >> 1], boxes: dynBuilder.quadCount / 6 };
  } finally {
    animals = saved.animals;
    birds = saved.birds;
    window.drawLocalPlayer = saved.drawLocalPlayer;
  }
}

const variants = ['full', 'fresh', 'without'];

async function measure(env, engine) {
  const runs = Object.fromEntries(QUALITIES.map((q) => [q, Object.fromEntries(variants.map((v) => [v, []]))]));
  const boxes = {};
  for (let k = 0; k < RUNS; k++) {
    const started = Date.now();
    const page = await openPage(env, engine);
    // One untimed pass, so the first quality measured does not pay for the warm-up.
    for (const q of QUALITIES) for (const variant of variants) await page.evaluate(timeFrames, { quality: q, frames: 10, variant });
    for (const q of QUALITIES) {
      for (const variant of variants) {
        const r = await page.evaluate(timeFrames, { quality: q, frames: FRAMES, variant });
        runs[q][variant].push(r.ms);
        boxes[q + variant] = r.boxes;
      }
    }
    await page.close();
    console.error(`${engine}: run ${k + 1} of ${RUNS} took ${((Date.now() - started) / 1000).toFixed(0)} s`);
  }
  return { runs, boxes };
}

await benchEngines({ fineTimers: true }, measure, (r) => {
  console.log(`render() script time at ${VIEW.width} x ${VIEW.height}, software WebGL, 5 animals + 12 birds (the active ones drawn) + the Link figure playing, third person`);
  console.log(`(median of ${RUNS} runs of ${FRAMES} frames; best run in brackets; boxes in the dynamic mesh)`);
  const fmt = (xs) => `${median(xs).toFixed(2)} ms [${Math.min(...xs).toFixed(2)}]`;
  for (const q of QUALITIES) {
    row(`  ${q.padEnd(6)} `, r, ({ runs, boxes }) => {
      const t = runs[q];
      return `with everything ${fmt(t.full)} (${boxes[q + 'full']} boxes)  · fresh builder per frame ${fmt(t.fresh)}`
        + `  · without them ${fmt(t.without)} (${boxes[q + 'without']} boxes)  · they add ${(median(t.full) - median(t.without)).toFixed(2)} ms`;
    });
  }
});
