// The checks of received room messages in node, from the module itself:
// what a hostile or unlucky peer sends becomes a clean copy or nothing.
// rooms-hostile.test.mjs sends the same between real pages.
import test from 'node:test';
import assert from 'node:assert/strict';
import { checkMessage } from '../online/room-messages.js';
import { normalizeModData } from '../mods/model.js';
import { UNPACKABLE_POS, BAD_POS, BAD_BLOCKS } from './room-cases.mjs';

// Right-to-left override, zero-width space and joiner, NUL, a line separator.
const HIDING = '\u202eAna\u200b\u200d\u0000\u2028 Lu';
const POS = { t: 'pos', x: 20.5, y: 9, z: 30.5, yaw: 0, walk: 0, moving: false, form: 'normal', link: false, size: 1 };

test('a yaw of 1e20 is kept as an angle; any height a flyer reaches is followed', () => {
  const r = checkMessage({ ...POS, yaw: 1e20, walk: -1e300, y: 5000.5 });
  assert.ok(Math.abs(r.yaw) <= Math.PI && r.walk >= 0 && r.walk < 2 * Math.PI, JSON.stringify(r));
  assert.equal(r.y, 5000.5);
  // The stored record goes out in a welcome and comes back the same.
  const welcome = checkMessage({ t: 'welcome', id: 'a1', color: 1, edits: {}, world: null, host: null, players: [{ id: 'ana', ...r }] });
  assert.deepEqual([welcome.players[0].y, welcome.players[0].yaw], [5000.5, r.yaw]);
  // A turn and a half more than half a turn is the same way to look.
  const turned = checkMessage({ ...POS, y: 1e15, yaw: 3 * Math.PI + 0.5, walk: 2 * Math.PI + 1 });
  assert.equal(turned.y, 1e15);
  assert.ok(Math.abs(turned.yaw - (0.5 - Math.PI)) < 1e-9 && Math.abs(turned.walk - 1) < 1e-9, String([turned.yaw, turned.walk]));
});

test('names from peers and from mods lose the characters that hide or reorder text', () => {
  assert.equal(checkMessage({ t: 'hello', name: HIDING }).name, 'Ana Lu');
  assert.equal(checkMessage({ t: 'join', id: 'ana', name: HIDING, color: 1 }).name, 'Ana Lu');
  // Cut to 14 characters once the hidden ones are gone.
  assert.equal(checkMessage({ ...POS, name: HIDING + '\u2066xxxxxxxxxxxxxx' }).name, 'Ana Lu' + 'x'.repeat(8));
  const mod = normalizeModData({ name: HIDING + '!', author: '\u202dTavu\ufeff', desc: 'a\u0007b' });
  assert.deepEqual([mod.name, mod.author, mod.desc], ['Ana Lu!', 'Tavu', 'ab']);
});

test('positions and blocks with any field out of place are dropped whole; good ones come back clean', () => {
  const good = { ...POS, name: 'Ana', color: 1, extra: 'x' };
  assert.deepEqual(checkMessage(good), { t: 'pos', x: 20.5, y: 9, z: 30.5, yaw: 0, walk: 0, moving: false, form: 'normal',
    link: false, size: 1, name: 'Ana', color: 1 });
  for (const [what, change] of [...UNPACKABLE_POS, ...BAD_POS]) assert.equal(checkMessage({ ...good, ...change }), null, what);
  assert.deepEqual(checkMessage({ t: 'block', x: 61, y: 20, z: 60, type: 'glass', id: 'ana' }),
    { t: 'block', x: 61, y: 20, z: 60, type: 'glass', id: 'ana' });
  for (const b of BAD_BLOCKS) assert.equal(checkMessage({ t: 'block', ...b }), null, JSON.stringify(b));
});
