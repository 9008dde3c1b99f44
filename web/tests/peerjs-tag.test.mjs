// The PeerJS tag: deferred, from the CDN path, and checked by an integrity
// hash that matches the npm package's file.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { BUILD, PEERJS_FILE, useGame, openGame } from './harness.mjs';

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
  const page = await openGame(env);
  await page.waitForFunction(() => typeof window.Peer === 'function');
  const foreign = page.requests.filter((u) => !u.startsWith(env.url) && !u.startsWith('data:'));
  assert.deepEqual(foreign.map((u) => new URL(u).pathname), ['/peerjs@1.5.4/dist/peerjs.min.js']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a library whose bytes differ from the hash is not run', async () => {
  const page = await openGame(env, { peerjs: { body: 'window.Peer = function () {};' } });
  assert.ok(page.requests.some((u) => u.endsWith('/peerjs@1.5.4/dist/peerjs.min.js')), 'the other bytes were served');
  assert.equal(await page.evaluate(() => typeof window.Peer), 'undefined');
  await page.close();
});
