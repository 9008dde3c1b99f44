// The offline companions: the manifest as served, and the service worker
// registered by the test itself (the page does not register it).
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { BUILD, useGame, openGame, startHost } from './harness.mjs';

const env = useGame(test);

// Opens the page on a fresh host of its own (the tests stop it), registers
// /sw.js and waits until it controls the page. An older cache is planted
// first when asked.
async function withWorker(fn, { oldCache } = {}) {
  const host = await startHost();
  let page;
  try {
    page = await openGame(env, { url: host.url, query: '?semwebgl=1', ready: false });
    await page.evaluate(async (old) => {
      if (old) await (await caches.open(old)).put('/velho', new Response('velho'));
      await navigator.serviceWorker.register('/sw.js');
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
      }
    }, oldCache || null);
    await fn(page, host);
  } finally {
    if (page) await page.close();
    host.stop();
  }
}

const cachedPaths = (page) => page.evaluate(async () => {
  const cache = await caches.open('tramontilia-v30');
  return (await cache.keys()).map((r) => new URL(r.url).pathname).sort();
});

test('the manifest is served as written', async () => {
  const res = await fetch(env.url + 'manifest.webmanifest');
  assert.equal(res.headers.get('content-type'), 'application/manifest+json');
  const text = await res.text();
  assert.equal(text, readFileSync(path.join(BUILD, 'web/manifest.webmanifest'), 'utf8'));
  const m = JSON.parse(text);
  assert.deepEqual(Object.keys(m), ['name', 'short_name', 'description', 'lang', 'start_url', 'scope',
    'display', 'orientation', 'background_color', 'theme_color', 'icons']);
  assert.equal(m.name, 'Tramontília: Vale dos Ventos');
  assert.deepEqual(m.icons.map((i) => [i.src, i.sizes, i.purpose]), [
    ['icone-192.png', '192x192', 'any'], ['icone-512.png', '512x512', 'any'], ['icone-512.png', '512x512', 'maskable']]);
  const lines = text.split('\n');
  assert.equal(lines.filter((l) => l.trim().startsWith('{ "src"')).length, 3, 'one line per icon');
  assert.ok(text.endsWith('}\n') && lines[1].startsWith('  "name"'), 'two-space indentation, final line feed');
});

test('the icons are 8-bit RGB PNGs without alpha at 192 and 512 pixels', () => {
  for (const size of [192, 512]) {
    const png = readFileSync(path.join(BUILD, `web/icone-${size}.png`));
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    assert.equal(png.subarray(12, 16).toString(), 'IHDR');
    assert.equal(png.readUInt32BE(16), size);
    assert.equal(png.readUInt32BE(20), size);
    assert.equal(png[24], 8, 'bit depth');
    assert.equal(png[25], 2, 'colour type RGB');
  }
});

test('installing precaches the six files and activation deletes an older cache', async () => {
  await withWorker(async (page) => {
    assert.deepEqual(await page.evaluate(() => caches.keys()), ['tramontilia-v30']);
    assert.deepEqual(await cachedPaths(page),
      ['/', '/icone-192.png', '/icone-512.png', '/index.html', '/jogar.html', '/manifest.webmanifest']);
  }, { oldCache: 'tramontilia-v29' });
});

test('same-origin successes are stored, a 404 never is', async () => {
  await withWorker(async (page) => {
    const statuses = await page.evaluate(async () => [(await fetch('/favicon.ico')).status, (await fetch('/nao-existe.png')).status]);
    assert.deepEqual(statuses, [200, 404]);
    await page.waitForFunction(async () => !!(await (await caches.open('tramontilia-v30')).match('/favicon.ico')));
    assert.ok(!(await cachedPaths(page)).includes('/nao-existe.png'));
  });
});

test('with the host gone, cached files still load and anything else gets the game page', async () => {
  await withWorker(async (page, host) => {
    const page0 = readFileSync(path.join(BUILD, 'web/jogar.html'), 'utf8');
    host.stop();
    const got = await page.evaluate(async () => {
      const text = async (u) => { const r = await fetch(u); return [r.status, await r.text()]; };
      return { query: await text('/jogar.html?semwebgl=1'), image: await text('/sem-cache.png') };
    });
    assert.deepEqual(got.query, [200, page0]);
    assert.deepEqual(got.image, [200, page0]);
  });
});

test('a POST is left to the network', async () => {
  await withWorker(async (page, host) => {
    host.stop();
    const failed = await page.evaluate(() => fetch('/jogar.html', { method: 'POST', body: 'x' }).then(() => false, () => true));
    assert.ok(failed, 'the worker answered a POST from the cache');
  });
});
