// The phone profile: what a weak phone feels of the game, measured with
// Chromium's CPU throttling at rate 4 (its main thread four times slower,
// as Lighthouse's mobile profile) beside the unthrottled figure, in each
// browser engine (Firefox has no throttling: its unthrottled figures only).
//   1. start-up at 1280 x 720: navigation to the first 3D frame, the Total
//      Blocking Time from the first contentful paint to the end of the first
//      3D frame's script, with the long tasks of that stretch; and how soon a
//      tap on "▶ JOGAR" during start-up, once the start screen is painted,
//      is answered (painted);
//   2. a block edit, from setBlock to the buffers uploaded, inside a chunk,
//      on a chunk edge and at a chunk corner; meshing the whole window;
//   3. render() script time per frame in "leve", "bonito" and "ultra" with
//      the animals, the flock, the player's figure and the particle list full
//      in view; and the interval between frames as the game's own loop draws
//      the animals, the flock and the figure (where the pixels' cost shows:
//      the software GPU is not throttled, so throttling moves it only once
//      the script is the longer), the builds' pages taking turns.
// Chromium composes the page on its (software) GPU for the start-ups, as a
// phone does. The load average of the machine is printed before and after:
// throttled figures grow far beyond the rate when other work shares the CPU.
// Run with TRAMO_BUILD=<build dir>; with TRAMO_BASE=<another build dir> each
// figure is measured for both builds in turn in the same run and printed as
// "base → build". TRAMO_ENGINES=chromium for Chromium alone.
//   node bench/phone.mjs [runs]
import os from 'node:os';
import path from 'node:path';
import { openGame, startHost, startGame, stopGame, WEBGL } from '../web/tests/harness.mjs';
import { median, row, benchEngines, na, setLivingScene } from './engines.mjs';

const RUNS = Number(process.argv[2]) || 3;
const VIEW = { width: 1280, height: 720 };
const RATES = [1, 4];
const TAP_EVERY_MS = 90;
const START_WAIT_MS = 180000;
const EDIT_REPS = 12;
const FRAMES = 30;
const INTERVAL_FRAMES = 12;
const BASE = process.env.TRAMO_BASE ? path.resolve(process.env.TRAMO_BASE) : null;

const ms = (v) => (v === null || v === undefined ? '–' : v.toFixed(1) + ' ms');

// Before the page's own script: long tasks, paints, event timings, trusted
// clicks, the first draw on the game canvas and the end of the animation
// frame callback that made it.
function watchStartUp() {
  const P = window.__phone = { longTasks: null, events: null, clicks: [], firstDraw: null, firstFrameEnd: null };
  const types = PerformanceObserver.supportedEntryTypes || [];
  if (types.includes('longtask')) {
    P.longTasks = [];
    new PerformanceObserver((l) => { for (const e of l.getEntries()) P.longTasks.push([e.startTime, e.duration]); })
      .observe({ type: 'longtask', buffered: true });
  }
  if (types.includes('event')) {
    P.events = [];
    new PerformanceObserver((l) => {
      for (const e of l.getEntries()) P.events.push({ name: e.name, start: e.startTime, duration: e.duration });
    }).observe({ type: 'event', durationThreshold: 16, buffered: true });
  }
  window.addEventListener('click', (ev) => {
    if (!ev.isTrusted) return;
    const play = ev.target instanceof Element && !!ev.target.closest('#playBtn');
    P.clicks.push({ t: ev.timeStamp, play });
  }, true);
  for (const C of [WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean)) {
    const draw = C.prototype.drawElements;
    C.prototype.drawElements = function (...args) {
      if (P.firstDraw === null && this.canvas && this.canvas.id === 'game') P.firstDraw = performance.now();
      return draw.apply(this, args);
    };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    try {
      return cb(t);
    } finally {
      if (P.firstDraw !== null && P.firstFrameEnd === null) P.firstFrameEnd = performance.now();
    }
  });
}

// What one start-up gave, read once the first 3D frame has ended.
function readStartUp() {
  const P = window.__phone;
  const fcpEntry = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
  const fcp = fcpEntry ? fcpEntry.startTime : null;
  const end = P.firstFrameEnd;
  let tbt = null, tasks = null;
  if (P.longTasks && fcp !== null) {
    // Lighthouse's rule, on the stretch from the first paint to the end of the first 3D frame.
    tbt = 0;
    tasks = [];
    for (const [start, duration] of P.longTasks) {
      const from = Math.max(start, fcp), to = Math.min(start + duration, end);
      if (to <= from) continue;
      tbt += Math.max(0, to - from - 50);
      tasks.push(Math.round(duration));
    }
  }
  // Each trusted click on the play button from the first paint (before it
  // no button is on the screen to tap) until the game's first 3D frame
  // ended, answered within its event-timing duration (under 16 ms: no entry).
  const taps = P.clicks.filter((c) => c.play && c.t < end && (fcp === null || c.t >= fcp)).map((c) => {
    const entry = (P.events || []).find((e) => e.name === 'click' && Math.abs(e.start - c.t) < 1);
    return entry ? entry.duration : 16;
  });
  return { fcp, firstDraw: P.firstDraw, end, tbt, tasks, taps, events: P.events !== null };
}

// One cold start-up; with `taps` ({ x, y }) the play button is tapped every
// TAP_EVERY_MS from the navigation on until the first 3D frame has ended.
async function startUp(env, engine, url, rate, taps) {
  const frameEnded = () => window.__phone && window.__phone.firstFrameEnd !== null;
  const whileLoading = taps ? async (page) => {
    let done = false;
    // A start-up that never ends its first 3D frame fails at the wait
    // below; the taps and the watch stop then too.
    const until = Date.now() + START_WAIT_MS;
    const watch = (async () => {
      while (!done && Date.now() < until) {
        done = await page.evaluate(frameEnded).catch(() => false);
        if (!done) await new Promise((r) => setTimeout(r, 50));
      }
    })();
    const sent = [];
    while (!done && Date.now() < until) {
      sent.push(page.tapNow(taps.x, taps.y).catch(() => {}));
      await new Promise((r) => setTimeout(r, TAP_EVERY_MS));
    }
    await Promise.all([watch, ...sent]);
  } : null;
  const page = await openGame(env, {
    engine, url, query: WEBGL, viewport: VIEW, initScripts: [watchStartUp], ready: false, fresh: true,
    cpuRate: rate > 1 ? rate : 0, whileLoading,
  });
  try {
    await page.waitForFunction(frameEnded, null, { timeout: START_WAIT_MS });
    if (taps) await page.frames(2);
    return await page.evaluate(readStartUp);
  } finally {
    await page.close();
  }
}

// Block edits in the window's middle chunk, each from setBlock to the
// buffers uploaded: cells inside, on an edge, at a corner.
function timeEdits(reps) {
  const entries = Object.values(loadedChunks);
  const cx = Math.min(...entries.map((e) => e.cx)) + 1, cz = Math.min(...entries.map((e) => e.cz)) + 1;
  const cells = { inside: [7, 7], edge: [0, 7], corner: [0, 0] };
  const out = {};
  for (const [kind, [dx, dz]] of Object.entries(cells)) {
    const x = cx * 16 + dx, z = cz * 16 + dz, y = groundHeight(x, z);
    const times = [];
    for (let k = 0; k < reps; k++) {
      const t = performance.now();
      setBlock(x, y, z, k % 2 ? null : 'stone');
      rebuildMesh();
      times.push(performance.now() - t);
    }
    setBlock(x, y, z, null);
    rebuildMesh();
    out[kind] = times;
  }
  const whole = [];
  for (let k = 0; k < reps; k++) {
    markAllChunksDirty();
    const t = performance.now();
    rebuildMesh();
    whole.push(performance.now() - t);
  }
  out.whole = whole;
  return out;
}

// The whole window meshed without uploads, in a page that draws no 3D.
function timeMeshing(reps) {
  for (let k = 0; k < reps; k++) for (const e of Object.values(loadedChunks)) meshChunk(e);  // warm-up
  const times = [];
  for (let k = 0; k < reps; k++) {
    const t = performance.now();
    for (const e of Object.values(loadedChunks)) meshChunk(e);
    times.push(performance.now() - t);
  }
  return { times, cells: Object.keys(loadedChunks).length * 16 * 16 * H };
}

// Script time of render() with the particle list full, median of frames.
function timeFrames({ quality, frames }) {
  setQuality(quality, false, false);
  // The cap only stops spawning, and these particles never die: without
  // this, every quality measured after "ultra" would draw ultra's 1000.
  resetParticles();
  for (let i = 0; i < 5; i++) render();  // re-meshing after the quality change
  const times = [];
  for (let i = 0; i < frames; i++) {
    while (particles.length < particleCap()) {
      const [x, z] = [player.x + 8 * Math.sin(camYaw) + 4 * (Math.random() - 0.5), player.z + 8 * Math.cos(camYaw) + 4 * (Math.random() - 0.5)];
      spawnParticles(x, player.y + 1 + 2 * Math.random(), z, 1, ['#ffffff', '#ffd23f'], 1, 0.1, 0, 1e9);
    }
    stepParticles(1 / 60);
    // The software GPU is not throttled and can fall behind: the frame starts
    // with it idle, so what is timed is the frame's own script.
    gl.finish();
    const t = performance.now();
    render();
    times.push(performance.now() - t);
  }
  const mean = times.reduce((a, t) => a + t, 0) / times.length;
  times.sort((a, b) => a - b);
  return { ms: times[times.length >> 1], mean, particles: particles.length };
}

// The interval between the loop's own frames in one quality, the scene as
// it is: median of the frames after the first (which re-meshes).
function timeIntervals({ quality, frames }) {
  setQuality(quality, false, false);
  const inner = window.render, gaps = [];
  let last = 0;
  return new Promise((resolve) => {
    window.render = function () {
      const t = performance.now();
      inner();
      if (last) gaps.push(t - last);
      last = t;
      if (gaps.length > frames) {
        window.render = inner;
        const rest = gaps.slice(1).sort((a, b) => a - b);
        resolve(rest[rest.length >> 1]);
      }
    };
  });
}

// startEnv: where the start-ups run (Chromium composing on its GPU).
async function measure(env, startEnv, engine, baseUrl) {
  const rates = engine === 'chromium' ? RATES : [1];
  const builds = baseUrl ? { base: baseUrl, build: env.url } : { build: env.url };
  const out = Object.fromEntries(Object.keys(builds).map((b) => [b, Object.fromEntries(rates.map((rate) => [rate, {
    loads: [], taps: [], edits: null, meshing: null, frames: {}, intervals: { leve: [], bonito: [], ultra: [] },
  }]))]));

  // Where the play button is, from a loaded page.
  const probe = await openGame(env, { engine, query: '?semwebgl=1', viewport: VIEW });
  const b = await probe.box('#playBtn');
  await probe.close();
  const at = { x: b.x + b.width / 2, y: b.y + b.height / 2 };

  // Start-ups and taps, the builds alternating.
  for (let k = 0; k < RUNS; k++) {
    for (const rate of rates) {
      for (const [name, url] of Object.entries(builds)) {
        out[name][rate].loads.push(await startUp(startEnv, engine, url, rate, null));
        out[name][rate].taps.push(await startUp(startEnv, engine, url, rate, at));
      }
    }
  }

  // Edits, meshing and frames: one page per build, throttled in turn.
  for (const [name, url] of Object.entries(builds)) {
    const quiet = await openGame(env, { engine, url, query: '?semwebgl=1', viewport: VIEW });
    const page = await openGame(env, { engine, url, query: WEBGL, viewport: VIEW });
    try {
      for (const rate of rates) {
        if (rate > 1) { await quiet.throttle(rate); await page.throttle(rate); }
        out[name][rate].meshing = await quiet.evaluate(timeMeshing, EDIT_REPS);
        out[name][rate].edits = await page.evaluate(timeEdits, EDIT_REPS);
        await page.evaluate(setLivingScene);
        for (const q of ['leve', 'bonito', 'ultra']) {
          await page.evaluate(timeFrames, { quality: q, frames: 8 });  // warm-up
          out[name][rate].frames[q] = await page.evaluate(timeFrames, { quality: q, frames: FRAMES });
        }
        if (rate > 1) { await quiet.throttle(1); await page.throttle(1); }
      }
    } finally {
      await quiet.close();
      await page.close();
    }
  }

  // Frame intervals: a page per build, both open, taking turns run by run,
  // as the GPU's time is what they show and other work on the machine
  // comes and goes. The page not measured draws nothing meanwhile: both
  // share the one software GPU.
  const pages = {};
  const rest = (page) => page.evaluate(() => { window.__drawing = window.render; window.render = () => {}; });
  const wake = (page) => page.evaluate(() => { window.render = window.__drawing; });
  try {
    for (const [name, url] of Object.entries(builds)) {
      pages[name] = await openGame(env, { engine, url, query: WEBGL, viewport: VIEW });
      await pages[name].evaluate(setLivingScene);
      await rest(pages[name]);
    }
    for (const rate of rates) {
      for (let k = 0; k < RUNS; k++) {
        for (const [name, page] of Object.entries(pages)) {
          await wake(page);
          if (rate > 1) await page.throttle(rate);
          for (const q of ['leve', 'bonito', 'ultra']) {
            await page.evaluate(timeIntervals, { quality: q, frames: 3 });  // re-meshing after the change
            out[name][rate].intervals[q].push(await page.evaluate(timeIntervals, { quality: q, frames: INTERVAL_FRAMES }));
          }
          if (rate > 1) await page.throttle(1);
          await rest(page);
        }
      }
    }
  } finally {
    for (const page of Object.values(pages)) await page.close();
  }
  return out;
}

// "base → build", or the build's figure alone; with value (the number
// behind the figure) the ratio build / base follows.
function pair(r, fmt, value) {
  if (!r.base) return fmt(r.build);
  const ratio = value ? value(r.build) / value(r.base) : NaN;
  return `${fmt(r.base)} → ${fmt(r.build)}` + (Number.isFinite(ratio) ? ` (× ${ratio.toFixed(2)})` : '');
}

const loadBefore = os.loadavg()[0];

function printAll(results) {
  console.log(`load average ${loadBefore.toFixed(1)} at the start, ${os.loadavg()[0].toFixed(1)} at the end`);
  console.log(`phone profile at ${VIEW.width} x ${VIEW.height}, software WebGL; medians of ${RUNS} page loads per build and rate` + (BASE ? `; each figure "${BASE} → build"` : ''));
  for (const rate of RATES) {
    const at = (t) => (t[rate] === undefined ? null : t[rate]);
    const cell = (fmt, value) => (res) => {
      if (!res.build[rate]) return na(rate > 1 ? 'no CPU throttling' : 'not measured');
      return pair(Object.fromEntries(Object.entries(res).map(([k, v]) => [k, at(v)])), fmt, value);
    };
    // A time figure: its value in milliseconds, printed with its ratio.
    const time = (value) => cell((t) => ms(value(t)), value);
    const tag = rate > 1 ? `[rate ${rate}]` : '[unthrottled]';
    console.log(`${tag}`);
    row('  1. navigation → first 3D frame drawn: ', results, time((t) => median(t.loads.map((l) => l.firstDraw))));
    row('     Total Blocking Time, first paint → end of the first 3D frame: ', results, cell((t) => {
      if (t.loads.some((l) => l.tbt === null)) return 'n/a (no Long Tasks API)';
      return ms(median(t.loads.map((l) => l.tbt)));
    }, (t) => median(t.loads.map((l) => l.tbt))));
    row('     long tasks of the median load (ms): ', results, cell((t) => {
      if (t.loads.some((l) => l.tasks === null)) return 'n/a (no Long Tasks API)';
      const sorted = [...t.loads].sort((a, b) => a.tbt - b.tbt);
      return '[' + sorted[sorted.length >> 1].tasks.join(', ') + ']';
    }));
    row('     tap on "▶ JOGAR" during start-up, answered within (worst, 90th percentile, median; taps): ', results, cell((t) => {
      const all = t.taps.flatMap((l) => l.taps).sort((a, b) => a - b);
      if (!t.taps.every((l) => l.events)) return 'n/a (no Event Timing)';
      if (!all.length) return 'no tap landed';
      return `${ms(all[all.length - 1])}, ${ms(all[Math.floor(0.9 * (all.length - 1))])}, ${ms(median(all))} (${all.length})`;
    }));
    for (const kind of ['inside', 'edge', 'corner']) {
      row(`  2. a block edit ${kind === 'inside' ? 'inside a chunk' : kind === 'edge' ? 'on a chunk edge' : 'at a chunk corner'}, setBlock → buffers uploaded: `, results,
        time((t) => median(t.edits[kind])));
    }
    row('     whole window meshed (no uploads), per cell: ', results, cell((t) => {
      const m = median(t.meshing.times);
      return `${ms(m)} = ${(m * 1000 / t.meshing.cells).toFixed(3)} µs`;
    }));
    row('     whole window re-meshed with uploads: ', results, time((t) => median(t.edits.whole)));
    for (const q of ['leve', 'bonito', 'ultra']) {
      row(`  3. render() script per frame, "${q}", animals + birds + ${q} particle cap (median; mean; particles drawn): `, results,
        cell((t) => `${ms(t.frames[q].ms)}; ${ms(t.frames[q].mean)}; ${t.frames[q].particles}`, (t) => t.frames[q].ms));
    }
    for (const q of ['leve', 'bonito', 'ultra']) {
      row(`     frame interval as the loop draws it, "${q}" (median of ${RUNS} runs, the builds taking turns): `, results, time((t) => median(t.intervals[q])));
    }
  }
}

// The start-ups run in a Chromium that composes the page through SwiftShader,
// as a phone composes on its GPU: with the tests' CPU compositing the page's
// thread waits for every 3D frame to be read back from the software GPU,
// which no throttling models. Edits and frames are timed as the other
// benchmarks time them, where compositing takes no GPU time from WebGL.
await benchEngines({ fineTimers: true }, async (env, engine) => {
  let baseHost = null, startEnv = env;
  try {
    if (BASE) baseHost = await startHost(BASE);
    if (engine === 'chromium') startEnv = await startGame({ fineTimers: true, gpuCompositing: true, host: false }, { url: env.url });
    return await measure(env, startEnv, engine, baseHost && baseHost.url);
  } finally {
    if (startEnv !== env) await stopGame(startEnv);
    if (baseHost) baseHost.stop();
  }
}, printAll);
