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
    const out = { build: [], cold: [], reset: [] };
    for (let i = 0; i < runs; i++) {
      out.build.push(time(() => buildWorld()));
      terrainHeights = null;
      out.cold.push(time(() => buildWorld()));
      out.reset.push(time(() => resetGame()));
    }
    return out;
  }, RUNS);

  console.log(`world generation, ${RUNS} runs each (median):`);
  console.log(`  buildWorld            ${ms(median(times.build))}  (min ${ms(Math.min(...times.build))})`);
  console.log(`  buildWorld, cold      ${ms(median(times.cold))}  (terrain heights worked out again, as at page start)`);
  console.log(`  resetGame             ${ms(median(times.reset))}`);
  console.log(`JS heap after start-up: ${mb(heap.usedSize)} used of ${mb(heap.totalSize)}`);
  // Typed arrays (the world grid alone is 811008 bytes) live outside the heap.
  if (heap.backingStorageSize !== undefined) console.log(`  plus array buffers:   ${mb(heap.backingStorageSize)}`);
  await context.close();
} finally {
  await browser.close();
  host.stop();
}
