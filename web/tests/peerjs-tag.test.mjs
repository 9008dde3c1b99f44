// The PeerJS tag: deferred, from the CDN path, and checked by an integrity
// hash that matches the npm package's file.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { BUILD, PEERJS_FILE, useGame, newContext, openGame } from './harness.mjs';

const env = useGame(test);

test('the PeerJS tag is deferred, CORS-checked and carries the hash of peerjs@1.5.4', () => {
  const html = readFileSync(path.join(BUILD, 'web/jogar.html'), 'utf8');
  const tags = html.match(/<script\b[^>]*\bsrc=[^>]*>/g) || [];
  assert.equal(tags.length, 1, 'exactly one external script');
  const tag = tags[0];
  assert.match(tag, /src="https:\/\/[^"/]+\/peerjs@1\.5\.4\/dist\/peerjs\.min\.js"/);
  assert.match(tag, /\sdefer[\s>]/);
  assert.match(tag, /crossorigin="anonymous"/);
  const expected = 'sha384-' + createHash('sha384').update(readFileSync(PEERJS_FILE)).digest('base64');
  assert.match(tag, new RegExp(`integrity="${expected.replace(/[+/]/g, '\\$&')}"`));
  assert.equal((html.match(/<script\b/g) || []).length, 2, 'the tag and the one inline script');
});

test('the page loads the library through the tag and nothing else from elsewhere', async () => {
  const context = await newContext(env.browser);
  const foreign = [];
  context.on('request', (r) => { if (!r.url().startsWith(env.url) && !r.url().startsWith('data:')) foreign.push(r.url()); });
  const page = await openGame(context, env.url);
  await page.waitForFunction(() => typeof window.Peer === 'function');
  assert.deepEqual(foreign.map((u) => new URL(u).pathname), ['/peerjs@1.5.4/dist/peerjs.min.js']);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a library whose bytes differ from the hash is not run', async () => {
  const context = await env.browser.newContext();
  await context.route('**/peerjs@1.5.4/dist/peerjs.min.js', (r) =>
    r.fulfill({ body: 'window.Peer = function () {};', contentType: 'text/javascript', headers: { 'Access-Control-Allow-Origin': '*' } }));
  const page = await openGame(context, env.url);
  await page.waitForLoadState('load');
  assert.equal(await page.evaluate(() => typeof window.Peer), 'undefined');
  await context.close();
});
