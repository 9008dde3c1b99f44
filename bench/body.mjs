// Body figures in headless Chromium: the script time of one player step
// (walking on flat ground, and swimming), and of one frame with the particle
// list full to its cap in each quality level, beside the same frame without
// particles. Prints medians; run with TRAMO_BUILD=<build dir>.
//   node bench/body.mjs [runs]
import { startHost, launchBrowser, newContext } from '../web/tests/harness.mjs';

const RUNS = Number(process.argv[2]) || 5;
const VIEW = { width: 1280, height: 720 };
const STEPS = 3000;
const FRAMES = 40;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function openPage(browser, url, query) {
  const context = await newContext(browser, { viewport: VIEW });
  context.setDefaultTimeout(180000);
  const page = await context.newPage();
  await page.goto(url + query);
  await page.waitForFunction(() => window.__tramo && window.__tramo.state().loadedCount === 9);
  // Started but paused: the loop draws and leaves the player to us.
  await page.evaluate(() => {
    started = true;
    paused = true;
    window.__tramo.setVoxelMod(false);
    const o = document.getElementById('overlay');
    if (o) o.classList.add('hidden');
  });
  return { context, page };
}

// Microseconds per stepPlayer, walking on a flat floor or swimming in a pool.
function timeSteps({ steps, water }) {
  for (let x = 60; x < 90; x++) {
    for (let z = 60; z < 90; z++) {
      for (let y = 0; y < H; y++) setBlockRaw(x, y, z, y < 1 ? 'stone' : water ? (y < 9 ? 'water' : null) : (y < 6 ? 'stone' : null));
    }
  }
  window.__tramo.setPos(75.5, water ? 4 : 6, 75.5);
  keys.KeyW = true;
  let yaw = 0;
  const t = performance.now();
  for (let i = 0; i < steps; i++) {
    camYaw = yaw += 0.01;  // walk in circles so the player stays in the arena
    stepPlayer(1 / 60);
  }
  const us = (performance.now() - t) * 1000 / steps;
  keys.KeyW = false;
  return us;
}

// Milliseconds of script per render() call, with the particle list empty or full.
function timeFrames({ quality: q, frames, full }) {
  setQuality(q, false, false);
  particles = [];
  if (full) {
    const cap = PARTICLE_CAP[effQuality()];
    while (particles.length < cap) {
      spawnParticles(player.x + 12 * (Math.random() - 0.5), player.y + 3 * Math.random(), player.z + 12 * (Math.random() - 0.5),
        1, ['#ffffff', '#ffd23f'], 1, 0.1, 0, 1e9);
    }
  }
  for (let i = 0; i < 5; i++) render();  // re-meshing after the quality change
  const times = [];
  for (let i = 0; i < frames; i++) {
    const t = performance.now();
    stepParticles(1 / 60);
    render();
    times.push(performance.now() - t);
  }
  times.sort((a, b) => a - b);
  return { ms: times[times.length >> 1], count: particles.length };
}

const host = await startHost();
const browser = await launchBrowser();
try {
  const walk = [], swim = [];
  const frames = { leve: { empty: [], full: [] }, bonito: { empty: [], full: [] }, ultra: { empty: [], full: [] } };
  const counts = {};
  for (let k = 0; k < RUNS; k++) {
    const quiet = await openPage(browser, host.url, '?semwebgl=1');
    walk.push(await quiet.page.evaluate(timeSteps, { steps: STEPS, water: false }));
    swim.push(await quiet.page.evaluate(timeSteps, { steps: STEPS, water: true }));
    await quiet.context.close();
    const gl = await openPage(browser, host.url, '');
    for (const q of Object.keys(frames)) {
      frames[q].empty.push((await gl.page.evaluate(timeFrames, { quality: q, frames: FRAMES, full: false })).ms);
      const full = await gl.page.evaluate(timeFrames, { quality: q, frames: FRAMES, full: true });
      frames[q].full.push(full.ms);
      counts[q] = full.count;
    }
    await gl.context.close();
  }
  console.log(`stepPlayer, walking on flat ground: ${median(walk).toFixed(2)} µs per step (median of ${RUNS} runs of ${STEPS})`);
  console.log(`stepPlayer, swimming:               ${median(swim).toFixed(2)} µs per step`);
  console.log(`frame script time at ${VIEW.width} x ${VIEW.height}, software WebGL (median of ${RUNS} runs of ${FRAMES} frames):`);
  for (const q of Object.keys(frames)) {
    const e = median(frames[q].empty), f = median(frames[q].full);
    console.log(`  ${q.padEnd(6)} ${String(counts[q]).padStart(4)} particles: ${f.toFixed(2)} ms  (no particles ${e.toFixed(2)} ms, particles add ${(f - e).toFixed(2)} ms)`);
  }
} finally {
  await browser.close();
  host.stop();
}
