// World figures on the served page, in each browser engine: median time of
// buildWorld (with the terrain heights already known, and cold as at page
// start), of resetGame, and the page's JS heap after start-up (Chromium
// only). Prints medians, one column per engine; run with
// TRAMO_BUILD=<build dir> (TRAMO_ENGINES=chromium for Chromium alone).
//   node bench/world.mjs [runs]
import { setTimeout as sleep } from 'node:timers/promises';
import { openGame, WEBGL } from '../web/tests/harness.mjs';
import { median, na, row, benchEngines } from './engines.mjs';

const RUNS = Number(process.argv[2]) || 21;
const VIEW = { width: 1280, height: 720 };

const ms = (v) => v.toFixed(2) + ' ms';
const mb = (v) => (v / 1048576).toFixed(2) + ' MB';

// Heap after start-up, after a full collection, through the DevTools
// protocol, which Firefox does not speak.
async function heapUsage(engine, page) {
  if (engine !== 'chromium') return na('needs the DevTools protocol');
  const cdp = await page.context.newCDPSession(page.pw);
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  return cdp.send('Runtime.getHeapUsage');
}

// Timed back to back inside one task, so no frame runs in between.
function timeWorld(runs) {
  const time = (fn) => { const t = performance.now(); fn(); return performance.now() - t; };
  const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
  const out = { build: [], cold: [], reset: [], hashLoop: [] };
  let sink = 0;
  // 100,000 hashes, timed right after each build: this machine's speed drifts
  // between runs, so each build is set against its own reference.
  const hashLoop = () => time(() => {
    for (let i = 0; i < 100000; i++) sink += hash3(i % 192, i % 22, (i >> 7) % 192);
  });
  for (let i = 0; i < runs; i++) {
    out.build.push(time(() => buildWorld()));
    out.hashLoop.push(hashLoop());
    terrainHeights = null;
    out.cold.push(time(() => buildWorld()));
    out.reset.push(time(() => resetGame()));
  }
  // How many hashes one build takes, and what one costs here: they set the floor.
  const plain2 = hash2, plain3 = hash3;
  let calls = 0;
  window.hash2 = (a, b) => { calls++; return plain2(a, b); };
  window.hash3 = (a, b, c) => { calls++; return plain3(a, b, c); };
  buildWorld();
  window.hash2 = plain2;
  window.hash3 = plain3;
  out.calls = calls;
  out.perHash = median([...out.hashLoop]) * 1e6 / 100000;
  out.ratio = median(out.build.map((b, i) => b / (calls * out.hashLoop[i] / 100000)));
  out.sink = sink;
  return out;
}

async function measure(env, engine) {
  const page = await openGame(env, { engine, query: WEBGL, viewport: VIEW });
  try {
    await sleep(1000);
    const heap = await heapUsage(engine, page);
    return { heap, ...(await page.evaluate(timeWorld, RUNS)) };
  } finally {
    await page.close();
  }
}

await benchEngines({ fineTimers: true }, measure, (r) => {
  console.log(`world generation, ${RUNS} runs each (median):`);
  row('  buildWorld            ', r, (t) => `${ms(median(t.build))}  (min ${ms(Math.min(...t.build))})`);
  row('  buildWorld, cold      ', r, (t) => `${ms(median(t.cold))}  (terrain heights worked out again, as at page start)`);
  row('  resetGame             ', r, (t) => ms(median(t.reset)));
  row('  hash2/hash3 calls per build: ', r, (t) => `${t.calls}, ${t.perHash.toFixed(0)} ns each here (${ms(t.calls * t.perHash / 1e6)})`);
  row('  buildWorld / its hash calls, each run against its own: ', r, (t) => t.ratio.toFixed(2) + 'x');
  row('JS heap after start-up: ', r, (t) => t.heap.na ? t.heap : `${mb(t.heap.usedSize)} used of ${mb(t.heap.totalSize)}`);
  // Typed arrays (the world grid alone is 811008 bytes) live outside the heap.
  if (r.chromium && r.chromium.heap && r.chromium.heap.backingStorageSize !== undefined) {
    row('  plus array buffers:   ', r, (t) => t.heap.na ? t.heap : mb(t.heap.backingStorageSize));
  }
});
