// Renderer figures at 1280 x 720 with software WebGL, in each browser
// engine: meshing the whole chunk window, re-meshing after one block edit,
// the time from navigation to the first drawn 3D frame, and the script time
// per frame in each quality. Prints medians, one column per engine; run with
// TRAMO_BUILD=<build dir> (TRAMO_ENGINES=chromium for Chromium alone).
//   node bench/render.mjs [runs]
import { openGame, WEBGL } from '../web/tests/harness.mjs';
import { median, row, benchEngines } from './engines.mjs';

const RUNS = Number(process.argv[2]) || 5;
const VIEW = { width: 1280, height: 720 };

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

async function openPage(env, engine) {
  const page = await openGame(env, { engine, query: WEBGL, viewport: VIEW, initScripts: [watchFirstDraw], ready: false, fresh: true });
  await page.waitForFunction(() => window.__firstDraw !== null, null, { timeout: 120000 });
  return page;
}

async function measure(env, engine) {
  const firstFrame = [];
  for (let k = 0; k < RUNS; k++) {
    const page = await openPage(env, engine);
    firstFrame.push(await page.evaluate(() => window.__firstDraw));
    await page.close();
  }

  // Meshing alone, in a page whose GPU process draws nothing meanwhile.
  const quietPage = await openGame(env, { engine, query: '?semwebgl=1', viewport: VIEW });
  const quietMeshing = await quietPage.evaluate((runs) => {
    const times = [];
    for (let k = 0; k < runs * 3; k++) {
      const t = performance.now();
      for (const e of Object.values(loadedChunks)) meshChunk(e);
      times.push(performance.now() - t);
    }
    return times;
  }, RUNS);
  await quietPage.close();

  const page = await openPage(env, engine);
  const meshing = await page.evaluate((runs) => {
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
  }, RUNS);

  // Script time of render() per frame, in play (first person at the spawn).
  const perQuality = {};
  for (const q of ['leve', 'bonito', 'ultra']) {
    perQuality[q] = await page.evaluate(async ([level, frames]) => {
      setQuality(level, false, false);
      started = true;
      const inner = window.render, times = [], gaps = [];
      let last = 0;
      window.render = function () {
        const t = performance.now();
        inner();
        times.push(performance.now() - t);
        if (last) gaps.push(t - last);
        last = t;
      };
      await new Promise((resolve) => {
        const wait = () => (times.length >= frames ? resolve() : requestAnimationFrame(wait));
        requestAnimationFrame(wait);
      });
      window.render = inner;
      // The first frame after the switch re-meshes every chunk: leave it out.
      return { times: times.slice(1), gaps: gaps.slice(1), size: [canvas.width, canvas.height] };
    }, [q, 12]);
  }
  await page.close();
  return { firstFrame, quietMeshing, meshing, perQuality };
}

await benchEngines({ fineTimers: true }, measure, (r) => {
  console.log(`renderer at ${VIEW.width} x ${VIEW.height}, SwiftShader WebGL (medians of ${RUNS} page loads, ${RUNS * 3} mesh runs)`);
  row('navigation to the first drawn 3D frame: ', r, (t) => ms(median(t.firstFrame)));
  row('whole 9-chunk window, rebuildMesh with uploads: ', r, (t) => `${spread(t.meshing.whole)}; meshing alone ${spread(t.meshing.pure)}; ${t.meshing.vertices} vertices`);
  row('whole window, meshing alone with no frames drawing (2D page): ', r, (t) => spread(t.quietMeshing));
  const dirty = Object.values(r).map((t) => t.meshing && t.meshing.dirty).find((n) => n !== undefined);
  row(`one setBlock, ${dirty} dirty chunks re-meshed and uploaded: `, r, (t) => spread(t.meshing.edit));
  for (const q of ['leve', 'bonito', 'ultra']) {
    row(`"${q}": script time of render() per frame `, r, (t) => {
      const p = t.perQuality[q];
      return `${spread(p.times)}; frame interval ${ms(median(p.gaps))} (buffer ${p.size.join(' x ')})`;
    });
  }
});
