// Body figures in each browser engine: the script time of one player step
// (walking on flat ground, and swimming), and of one frame with the particle
// list full to its cap in each quality level, beside the same frame without
// particles. Prints medians, one column per engine; run with
// TRAMO_BUILD=<build dir> (TRAMO_ENGINES=chromium for Chromium alone).
//   node bench/body.mjs [runs]
import { openGame } from '../web/tests/harness.mjs';
import { median, row, benchEngines } from './engines.mjs';

const RUNS = Number(process.argv[2]) || 5;
const VIEW = { width: 1280, height: 720 };
const STEPS = 3000;
const FRAMES = 40;

async function openPage(env, engine, query) {
  const page = await openGame(env, { engine, query, viewport: VIEW });
  // Started but paused: the loop draws and leaves the player to us.
  await page.evaluate(() => {
    started = true;
    paused = true;
    window.__tramo.setVoxelMod(false);
    const o = document.getElementById('overlay');
    if (o) o.classList.add('hidden');
  });
  return page;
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

async function measure(env, engine) {
  const walk = [], swim = [];
  const frames = { leve: { empty: [], full: [] }, bonito: { empty: [], full: [] }, ultra: { empty: [], full: [] } };
  const counts = {};
  for (let k = 0; k < RUNS; k++) {
    const quiet = await openPage(env, engine, '?semwebgl=1');
    walk.push(await quiet.evaluate(timeSteps, { steps: STEPS, water: false }));
    swim.push(await quiet.evaluate(timeSteps, { steps: STEPS, water: true }));
    await quiet.close();
    const gl = await openPage(env, engine, '');
    for (const q of Object.keys(frames)) {
      frames[q].empty.push((await gl.evaluate(timeFrames, { quality: q, frames: FRAMES, full: false })).ms);
      const full = await gl.evaluate(timeFrames, { quality: q, frames: FRAMES, full: true });
      frames[q].full.push(full.ms);
      counts[q] = full.count;
    }
    await gl.close();
  }
  return { walk, swim, frames, counts };
}

await benchEngines({ fineTimers: true }, measure, (r) => {
  row('stepPlayer, walking on flat ground: ', r, (t) => `${median(t.walk).toFixed(2)} µs per step (median of ${RUNS} runs of ${STEPS})`);
  row('stepPlayer, swimming:               ', r, (t) => `${median(t.swim).toFixed(2)} µs per step`);
  console.log(`frame script time at ${VIEW.width} x ${VIEW.height}, software WebGL (median of ${RUNS} runs of ${FRAMES} frames):`);
  for (const q of ['leve', 'bonito', 'ultra']) {
    row(`  ${q.padEnd(6)} `, r, (t) => {
      const e = median(t.frames[q].empty), f = median(t.frames[q].full);
      return `${String(t.counts[q]).padStart(4)} particles: ${f.toFixed(2)} ms  (no particles ${e.toFixed(2)} ms, particles add ${(f - e).toFixed(2)} ms)`;
    });
  }
});
