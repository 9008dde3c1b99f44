// Renderer figures at 1280 x 720 with software WebGL, in each browser
// engine, per quality: the frame interval (where the pixels' cost shows, up
// to the display's refresh that caps it), the drawing's own time (render()
// until a one-pixel read returns) and render()'s script time; then the time
// from navigation to the first drawn 3D frame, meshing the whole chunk
// window, and re-meshing after one block edit. Prints medians, one column per engine; run with
// TRAMO_BUILD=<build dir> (TRAMO_ENGINES=chromium for Chromium alone).
// With TRAMO_BASE=<another build dir> every figure is measured for both
// builds in the same run, the builds taking turns page by page, and
// printed as "base → build (× ratio)".
//   node bench/render.mjs [runs]
import os from 'node:os';
import path from 'node:path';
import { openGame, startHost, WEBGL } from '../web/tests/harness.mjs';
import { median, row, benchEngines } from './engines.mjs';

const RUNS = Number(process.argv[2]) || 5;
const VIEW = { width: 1280, height: 720 };
const FRAMES = 16;
const QUALITIES = ['leve', 'bonito', 'ultra'];
const BASE = process.env.TRAMO_BASE ? path.resolve(process.env.TRAMO_BASE) : null;

const ms = (v) => v.toFixed(2) + ' ms';
const spread = (xs) => `${ms(median(xs))} (best ${ms(Math.min(...xs))})`;

// The first draw call on the game canvas marks the first 3D frame.
function watchFirstDraw() {
  window.__firstDraw = null;
  for (const C of [WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean)) {
    const draw = C.prototype.drawElements;
    C.prototype.drawElements = function (...args) {
      if (window.__firstDraw === null && this.canvas && this.canvas.id === 'game') window.__firstDraw = performance.now();
      return draw.apply(this, args);
    };
  }
}

async function openPage(env, engine, url) {
  const page = await openGame(env, { engine, url, query: WEBGL, viewport: VIEW, initScripts: [watchFirstDraw], ready: false, fresh: true });
  await page.waitForFunction(() => window.__firstDraw !== null, null, { timeout: 120000 });
  return page;
}

// In the page: meshing the window with its uploads and alone, and one
// block edit's re-meshing.
function timeMeshing(runs) {
  const whole = [], pure = [], edit = [], dirtyCounts = [];
  const entries = () => Object.values(loadedChunks);
  for (let k = 0; k < runs * 3; k++) {
    markAllChunksDirty();
    let t = performance.now();
    rebuildMesh();
    whole.push(performance.now() - t);
    t = performance.now();
    for (const e of entries()) meshChunk(e);
    pure.push(performance.now() - t);
  }
  // A cell inside the window's middle chunk: it and its four side neighbours re-mesh.
  const mid = (key) => Math.min(...entries().map((e) => e[key])) + 1;
  const x = mid('cx') * 16 + 7, z = mid('cz') * 16 + 7, y = H - 2;
  for (let k = 0; k < runs * 3; k++) {
    setBlock(x, y, z, k % 2 ? null : 'stone');
    dirtyCounts.push(entries().filter((e) => e.dirty).length);
    const t = performance.now();
    rebuildMesh();
    edit.push(performance.now() - t);
  }
  setBlock(x, y, z, null);
  const vertices = entries().reduce((s, e) => s + e.solidBuf.count * 2 / 3 + e.waterBuf.count * 2 / 3, 0);
  return { whole, pure, edit, dirty: Math.max(...dirtyCounts), vertices };
}

// In the page: one quality's frames as the loop draws them, in play at the
// spawn looking over the meadow toward the lake at ten in the morning,
// paused and in clear weather so both builds draw the same picture: script
// time of render() and the interval between frames.
function timeQuality([level, frames]) {
  setQuality(level, false, false);
  started = true;
  paused = true;
  hour = 10;
  Object.assign(weather, { rain: 0, cloud: 0, wet: 0 });
  camMode = 'first';
  camYaw = 0.75;
  camPitch = 0.12;
  const inner = window.render, times = [], gaps = [];
  let last = 0;
  return new Promise((resolve) => {
    window.render = function () {
      const t = performance.now();
      inner();
      times.push(performance.now() - t);
      if (last) gaps.push(t - last);
      last = t;
      // The first frame after the switch re-meshes every chunk: left out.
      if (times.length > frames) {
        window.render = inner;
        resolve({ times: times.slice(1), gaps: gaps.slice(1), size: [canvas.width, canvas.height] });
      }
    };
  });
}

// In the page: the same scene drawn by render() and waited for with a
// one-pixel read, frame by frame: the drawing's own time, below the
// display's refresh that caps the frame interval.
function timeDrawing([level, frames]) {
  setQuality(level, false, false);
  const px = new Uint8Array(4);
  const wait = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  render();
  wait();
  const times = [];
  for (let k = 0; k < frames; k++) {
    const t = performance.now();
    render();
    wait();
    times.push(performance.now() - t);
  }
  return times;
}

async function measureBuild(env, engine, url, out) {
  const page = await openPage(env, engine, url);
  try {
    out.firstFrame.push(await page.evaluate(() => window.__firstDraw));
    for (const q of QUALITIES) {
      const r = await page.evaluate(timeQuality, [q, FRAMES]);
      out.perQuality[q].times.push(median(r.times));
      out.perQuality[q].gaps.push(median(r.gaps));
      out.perQuality[q].size = r.size;
      out.perQuality[q].drawing.push(median(await page.evaluate(timeDrawing, [q, FRAMES / 2])));
    }
    if (!out.meshing) out.meshing = await page.evaluate(timeMeshing, RUNS);
  } finally {
    await page.close();
  }
}

async function measure(env, engine, baseUrl) {
  const builds = baseUrl ? { base: baseUrl, build: env.url } : { build: env.url };
  const out = {};
  for (const name of Object.keys(builds)) {
    out[name] = { firstFrame: [], meshing: null, quietMeshing: null, perQuality: {} };
    for (const q of QUALITIES) out[name].perQuality[q] = { times: [], gaps: [], drawing: [], size: null };
  }
  // The builds take turns, page by page, so both see the same load.
  for (let k = 0; k < RUNS; k++) {
    for (const [name, url] of Object.entries(builds)) await measureBuild(env, engine, url, out[name]);
  }
  // Meshing alone, in a page whose GPU process draws nothing meanwhile.
  for (const [name, url] of Object.entries(builds)) {
    const quietPage = await openGame(env, { engine, url, query: '?semwebgl=1', viewport: VIEW });
    out[name].quietMeshing = await quietPage.evaluate((runs) => {
      const times = [];
      for (let k = 0; k < runs * 3; k++) {
        const t = performance.now();
        for (const e of Object.values(loadedChunks)) meshChunk(e);
        times.push(performance.now() - t);
      }
      return times;
    }, RUNS);
    await quietPage.close();
  }
  return out;
}

// "base → build (× ratio)" of one figure, or the build's alone.
function pair(r, value, fmt = ms) {
  const b = value(r.build);
  if (!r.base) return fmt(b);
  const a = value(r.base);
  return `${fmt(a)} → ${fmt(b)} (× ${(b / a).toFixed(2)})`;
}

const loadBefore = os.loadavg()[0];

await benchEngines({ fineTimers: true }, async (env, engine) => {
  const baseHost = BASE ? await startHost(BASE) : null;
  try {
    return await measure(env, engine, baseHost && baseHost.url);
  } finally {
    if (baseHost) baseHost.stop();
  }
}, (r) => {
  console.log(`load average ${loadBefore.toFixed(1)} at the start, ${os.loadavg()[0].toFixed(1)} at the end (${os.cpus().length} cores)`);
  console.log(`renderer at ${VIEW.width} x ${VIEW.height}, software WebGL; medians of ${RUNS} pages per build (${FRAMES} frames a quality in each), ${RUNS * 3} mesh runs`
    + (BASE ? `; each figure "${BASE} → build"` : ''));
  for (const q of QUALITIES) {
    row(`"${q}": frame interval `, r, (t) => `${pair(t, (b) => median(b.perQuality[q].gaps))} (buffer ${t.build.perQuality[q].size.join(' x ')})`);
    row(`"${q}": drawing time, render() until a one-pixel read returns `, r, (t) => pair(t, (b) => median(b.perQuality[q].drawing)));
    row(`"${q}": script time of render() per frame `, r, (t) => pair(t, (b) => median(b.perQuality[q].times)));
  }
  row('navigation to the first drawn 3D frame: ', r, (t) => pair(t, (b) => median(b.firstFrame)));
  row('whole 9-chunk window, rebuildMesh with uploads: ', r, (t) => `${spread(t.build.meshing.whole)}; meshing alone ${spread(t.build.meshing.pure)}; ${t.build.meshing.vertices} vertices`
    + (t.base ? ` (base ${spread(t.base.meshing.whole)})` : ''));
  row('whole window, meshing alone with no frames drawing (2D page): ', r, (t) => pair(t, (b) => median(b.quietMeshing)));
  const dirty = Object.values(r).map((t) => t.build && t.build.meshing && t.build.meshing.dirty).find((n) => n !== undefined);
  row(`one setBlock, ${dirty} dirty chunks re-meshed and uploaded: `, r, (t) => pair(t, (b) => median(b.meshing.edit)));
});
