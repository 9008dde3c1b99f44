// What the page benchmarks share: the median, and one measurement run in
// each browser engine (TRAMO_ENGINES, Chromium and Firefox unless told),
// printed as one line per figure with Chromium's value first and each other
// engine's after a bar, so a Chromium-only run prints what it always did.
import { ENGINES, startGame, stopGame } from '../web/tests/harness.mjs';

export { ENGINES };

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// What the engines draw with, for the headers.
export const GL_NAMES = { chromium: 'SwiftShader', firefox: 'llvmpipe under Xvfb' };

// A figure an engine cannot give, with the reason.
export const na = (reason) => ({ na: reason });

// A signal that ends the benchmark (Ctrl+C, a time limit's SIGTERM, a
// closed terminal), with the exit code it leaves. Playwright's own handler
// closes Chromium on these, so a page call then fails with "Target page,
// context or browser has been closed"; measuring on would only start the
// next engine. The benchmark stops instead and says why.
const END_SIGNALS = { SIGINT: 130, SIGTERM: 143, SIGHUP: 129 };
let endedBy = null;

// Runs measure(engine) for every engine in turn and resolves with
// { engine: result }. An engine that fails gets n/a with the error (printed
// in full on stderr), and the process ends with a failure code.
export async function perEngine(measure) {
  const out = {};
  for (const engine of ENGINES) {
    if (endedBy) break;
    try {
      out[engine] = await measure(engine);
    } catch (e) {
      if (endedBy) break;
      console.error(`${engine}:`, e);
      process.exitCode = 1;
      out[engine] = na(`failed: ${String(e.message || e).split('\n')[0]}`);
    }
  }
  return out;
}

// One printed line: the label, then fmt(result) per engine; a result (or a
// value fmt returns) made by na() prints as "n/a (reason)".
export function row(label, results, fmt) {
  const cell = (r) => {
    if (r && r.na) return `n/a (${r.na})`;
    const v = fmt(r);
    return v && v.na ? `n/a (${v.na})` : v;
  };
  console.log(label + ENGINES.map((e, i) => (i ? `  │ ${e}: ` : '') + cell(results[e])).join(''));
}

// The line naming the columns, unless Chromium alone runs.
export function columns() {
  if (ENGINES.join() !== 'chromium') console.log(`columns: ${ENGINES.join(' │ ')} (${ENGINES.map((e) => GL_NAMES[e] || e).join(', ')})`);
}

// The frame of a page benchmark: one game host (startGame's options),
// measure(env, engine) per engine, then the column line and print(results);
// the host stops whatever happens.
export async function benchEngines(options, measure, print) {
  const env = await startGame(options);
  const end = (signal) => {
    endedBy = signal;
    console.error(`bench: ended by ${signal}, no figures`);
    stopGame(env).finally(() => process.exit(END_SIGNALS[signal]));
  };
  for (const signal of Object.keys(END_SIGNALS)) process.once(signal, end);
  try {
    const results = await perEngine((engine) => measure(env, engine));
    if (endedBy) return;
    columns();
    print(results);
  } finally {
    for (const signal of Object.keys(END_SIGNALS)) process.off(signal, end);
    await stopGame(env);
  }
}

// Noon on the meadow, third person, the five animals and the flock ahead,
// the Link figure playing; paused, so only these calls move anything.
// Run inside the page (page.evaluate).
export function setLivingScene() {
  started = true;
  paused = true;
  window.__tramo.setVoxelMod(false);
  const o = document.getElementById('overlay');
  if (o) o.classList.add('hidden');
  hour = 12;
  window.__tramo.setPos(14.5, groundHeight(14.5, 30.5), 30.5);
  camMode = 'third';
  camDist = 7.5;
  camYaw = 2.4;
  camPitch = 0.3;
  player.yaw = camYaw;
  isLink = true;
  hasOcarina = true;
  playingSong = 1e9;
  const ahead = (d, side) => [player.x + d * Math.sin(camYaw) + side * Math.cos(camYaw), player.z + d * Math.cos(camYaw) - side * Math.sin(camYaw)];
  animals.forEach((a, i) => {
    [a.x, a.z] = ahead(2 + i, (i % 2 ? 1 : -1) * 1.5);
    a.y = groundHeight(a.x, a.z);
    a.moving = true;
    a.walk = i;
  });
  birds.forEach((b, i) => {
    [b.x, b.z] = ahead(3 + (i % 4), (i % 3 - 1) * 2);
    b.y = player.y + 2 + 0.6 * Math.floor(i / 4);
    b.mode = i % 4 ? 'fly' : 'perch';
  });
}
