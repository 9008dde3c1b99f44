// World figures in headless Chromium on the served page: median time of
// buildWorld (with the terrain heights already known, and cold as at page
// start), of resetGame, and the page's JS heap after start-up. Prints
// medians; run with TRAMO_BUILD=<build dir>.
//   node bench/world.mjs [runs]
import { startHost, launchBrowser, newContext } from '../web/tests/harness.mjs';

const RUNS = Number(process.argv[2]) || 21;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (v) => v.toFixed(2) + ' ms';
const mb = (v) => (v / 1048576).toFixed(2) + ' MB';

const host = await startHost();
const browser = await launchBrowser();
try {
  const context = await newContext(browser);
  const page = await context.newPage();
  await page.goto(host.url);
  await page.waitForFunction(() => window.__tramo && window.__tramo.state().loadedCount === 9);
  await page.waitForTimeout(1000);

  // Heap after start-up, after a full collection.
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');

  // Timed back to back inside one task, so no frame runs in between.
  const times = await page.evaluate((runs) => {
    const time = (fn) => { const t = performance.now(); fn(); return performance.now() - t; };
    const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
    const out = { build: [], cold: [], reset: [] };
    for (let i = 0; i < runs; i++) {
      out.build.push(time(() => buildWorld()));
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
    let sink = 0;
    out.perHash = median(Array.from({ length: 9 }, () => time(() => {
      for (let i = 0; i < 100000; i++) sink += hash3(i % 192, i % 22, (i >> 7) % 192);
    }))) * 1e6 / 100000;
    out.sink = sink;
    return out;
  }, RUNS);

  console.log(`world generation, ${RUNS} runs each (median):`);
  console.log(`  buildWorld            ${ms(median(times.build))}  (min ${ms(Math.min(...times.build))})`);
  console.log(`  buildWorld, cold      ${ms(median(times.cold))}  (terrain heights worked out again, as at page start)`);
  console.log(`  resetGame             ${ms(median(times.reset))}`);
  console.log(`  hash2/hash3 calls per build: ${times.calls}, ${times.perHash.toFixed(0)} ns each here (${ms(times.calls * times.perHash / 1e6)})`);
  console.log(`JS heap after start-up: ${mb(heap.usedSize)} used of ${mb(heap.totalSize)}`);
  // Typed arrays (the world grid alone is 811008 bytes) live outside the heap.
  if (heap.backingStorageSize !== undefined) console.log(`  plus array buffers:   ${mb(heap.backingStorageSize)}`);
  await context.close();
} finally {
  await browser.close();
  host.stop();
}
