// The PeerJS library: the page's tag (deferred, from the CDN path, checked
// by the integrity hash of the npm package's file), the same file vendored
// and served by the game's host, and the page taking the host's copy when
// the CDN's does not come.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { ROOT, BUILD, PEERJS_FILE, SMALL_VIEW, LIGHT_2D, WINDOW_LOADED, useGame, openGame, eachEngine } from './harness.mjs';

const env = useGame(test);

const VENDORED = path.join(ROOT, 'third_party/peerjs/peerjs.min.js');
const LIBRARY_PATH = 'peerjs@1.5.4/dist/peerjs.min.js';
const sri = (bytes) => 'sha384-' + createHash('sha384').update(bytes).digest('base64');
const pageTag = () => {
  const html = readFileSync(path.join(BUILD, 'web/jogar.html'), 'utf8');
  return { html, tags: html.match(/<script\b[^>]*\bsrc=[^>]*>/g) || [] };
};
const integrityOf = (tag) => /\sintegrity="([^"]+)"/.exec(tag)[1];
// The library as it defines itself, not a stand-in of the same name.
const realLibrary = () => typeof window.Peer === 'function' && !!window.peerjs && window.peerjs.Peer === window.Peer;

test('the PeerJS tag is deferred, CORS-checked and carries the hash of peerjs@1.5.4, which the vendored file is', () => {
  const { html, tags } = pageTag();
  assert.equal(tags.length, 1, 'exactly one external script');
  const tag = tags[0];
  assert.match(tag, /src="https:\/\/[^"/]+\/peerjs@1\.5\.4\/dist\/peerjs\.min\.js"/);
  assert.match(tag, /\sdefer[\s>]/);
  assert.match(tag, /crossorigin="anonymous"/);
  assert.equal(integrityOf(tag), sri(readFileSync(PEERJS_FILE)));
  assert.ok(readFileSync(VENDORED).equals(readFileSync(PEERJS_FILE)), 'the vendored file is the npm package\'s, byte for byte');
  assert.equal((html.match(/<script\b/g) || []).length, 2, 'the tag and the one inline script');
});

test('the host serves the vendored library at the CDN\'s path, byte for byte, as script under the tag\'s hash', async () => {
  const res = await fetch(env.url + LIBRARY_PATH);
  assert.equal(res.status, 200);
  assert.equal(res.headers.get('content-type'), 'text/javascript; charset=utf-8');
  const served = Buffer.from(await res.arrayBuffer());
  assert.ok(served.equals(readFileSync(VENDORED)), `${served.length} bytes served`);
  assert.equal(sri(served), integrityOf(pageTag().tags[0]));
});

test('the page loads the library through the tag and nothing else from elsewhere', async () => {
  const page = await openGame(env);
  await page.waitForFunction(realLibrary);
  const foreign = page.requests.filter((u) => !u.startsWith(env.url) && !u.startsWith('data:'));
  assert.deepEqual(foreign.map((u) => new URL(u).pathname), ['/' + LIBRARY_PATH]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// An unreachable CDN, and one whose bytes miss the hash (a captive portal,
// a tampered copy): neither is run, and the host's copy is.
const CDN_FAILURES = [
  ['an unreachable CDN', 'host'],
  ['a CDN whose bytes differ from the hash', { body: 'window.Peer = function () {}; window.__fake = true;' }],
];
for (const [what, peerjs] of CDN_FAILURES) {
  eachEngine(test, `after ${what} the page runs the host's copy of the library`, async (engine) => {
    const page = await openGame(env, { peerjs, engine });
    try {
      await page.waitForFunction(realLibrary);
      assert.ok(page.requests.some((u) => !u.startsWith(env.url) && u.endsWith(LIBRARY_PATH)), 'the CDN was asked first');
      assert.ok(page.requests.includes(env.url + LIBRARY_PATH), 'then the host');
      assert.equal(await page.evaluate(() => window.__fake), undefined);
      // Firefox reports the refused copy on its console, which the page tests see.
      const cdn = /\ssrc="([^"]+)"/.exec(pageTag().tags[0])[1];
      assert.deepEqual(page.errors.map(String).filter((e) => !e.includes(cdn)), []);
    } finally {
      await page.close();
    }
  });
}

test('a CDN that never answers leaves the page to the host\'s copy after a few seconds', async () => {
  // A context of the test's own: the library's request is held unanswered,
  // so the document's load event never comes and the game is awaited instead.
  const context = await env.browser.newContext({ viewport: SMALL_VIEW });
  const held = [];
  await context.route((url) => url.href.endsWith(LIBRARY_PATH) && !url.href.startsWith(env.url), (r) => { held.push(r); });
  try {
    const page = await context.newPage();
    const asked = [];
    page.on('request', (r) => asked.push(r.url()));
    await page.goto(env.url + LIGHT_2D, { waitUntil: 'commit' });
    await page.waitForFunction(realLibrary, null, { timeout: 60000 });
    assert.equal(held.length, 1, 'the CDN\'s request is still unanswered');
    assert.ok(asked.includes(env.url + LIBRARY_PATH));
    // The game itself never waited for the library.
    await page.waitForFunction(WINDOW_LOADED);
    assert.equal(await page.evaluate(() => document.readyState), 'interactive');
  } finally {
    await context.close();
  }
});
