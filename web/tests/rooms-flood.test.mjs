// Rooms against a member who floods the others with valid messages (blocks,
// hellos, positions, joins, mods records), or whose welcome cannot be sent,
// between real pages over loopback WebRTC. The other hostile members are in
// rooms-hostile.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  useRooms, roomPage, closePages, createRoom, joinRoom, recordMessages, worldPrint, assertNoErrors,
} from './room-fixtures.mjs';

const env = useRooms(test);

const waitBlock = (page, [x, y, z], type) =>
  page.waitForFunction(([x, y, z, type]) => getBlock(x, y, z) === type, [x, y, z, type]);

test('floods of valid messages cost each one little: one welcome per connection, a capped room, no strangers', async () => {
  const host = await roomPage(env);
  const ana = await roomPage(env);
  const bia = await roomPage(env, { query: '' });
  try {
    const code = await createRoom(host, 'Dona');
    const anaId = await joinRoom(ana, code, 'Ana');
    const biaId = await joinRoom(bia, code, 'Bia');
    for (const p of [ana, bia]) await recordMessages(p);

    // 200 hellos get no second welcome; 2,000 blocks are saved a few times, not 2,000.
    await host.evaluate(() => {
      const set = Storage.prototype.setItem;
      window.__writes = 0;
      Storage.prototype.setItem = function (k, v) { if (k === EDITS_KEY) window.__writes++; return set.call(this, k, v); };
      window.__floodStart = performance.now();
    });
    await ana.evaluate(() => {
      for (let i = 0; i < 200; i++) mp.hostConn.send({ t: 'hello', name: 'Ana' });
      for (let i = 0; i < 2000; i++) mp.hostConn.send({ t: 'block', x: i % 192, y: 19, z: Math.floor(i / 192), type: 'glass' });
    });
    const last = [1999 % 192, 19, Math.floor(1999 / 192)];
    await waitBlock(host, last, 'glass');
    await waitBlock(bia, last, 'glass');
    await host.waitForFunction(() => !editsSaver.due);
    const saving = await host.evaluate(() => ({ writes: window.__writes, took: performance.now() - window.__floodStart }));
    assert.ok(saving.writes <= Math.ceil(saving.took / 250) + 1, JSON.stringify(saving));
    assert.equal((await ana.evaluate(() => window.__got.filter((m) => m && m.t === 'welcome').length)), 0);
    assert.equal((await bia.evaluate(() => window.__got.filter((m) => m && m.t === 'join').length)), 0);

    // A hostile host: positions of players who never joined, 3,000 joins,
    // and a second welcome. Bia follows at most 64 others, and keeps its world.
    await host.evaluate((biaId) => {
      const conn = mp.conns[biaId];
      for (let i = 0; i < 1000; i++) {
        conn.send({ t: 'pos', id: 'fantasma' + i, x: 20.5, y: 9, z: 30.5, yaw: 0, walk: 0, moving: false, form: 'normal', link: false, size: 1 });
      }
      for (let i = 0; i < 3000; i++) conn.send({ t: 'join', id: 'convidado' + i, name: 'C' + i, color: 1 });
      conn.send({ t: 'welcome', id: 'outro', color: 3, edits: { '40,15,40': 'stone' }, world: null, host: null, players: [] });
      window.__tramo.setBlock(63, 20, 60, 'stone');
    }, biaId);
    await waitBlock(bia, [63, 20, 60], 'stone');
    const state = await bia.evaluate(() => ({
      remotes: Object.keys(remotes).length, ghosts: Object.keys(remotes).filter((k) => k.startsWith('fantasma')).length,
      myId: mp.myId, tags: $('nameTags').children.length,
    }));
    assert.deepEqual(state, { remotes: 64, ghosts: 0, myId: biaId, tags: state.tags });
    assert.ok(state.tags <= 65, `${state.tags} name tags`);
    assert.equal(await worldPrint(bia), await worldPrint(host), 'the second welcome changed nothing');

    // After its goodbye a guest's positions bring no figure back, anywhere.
    await ana.evaluate(() => mp.hostConn.send({ t: 'bye', id: '' }));
    await host.waitForFunction((id) => !(id in remotes), anaId);
    await ana.evaluate(() => { for (let i = 0; i < 5; i++) mp.hostConn.send(mpMyState()); mp.hostConn.send({ t: 'block', x: 64, y: 20, z: 60, type: 'glass' }); });
    await host.evaluate(() => window.__tramo.setBlock(65, 20, 60, 'glass'));
    await waitBlock(bia, [65, 20, 60], 'glass');
    assert.equal(await host.evaluate((id) => id in remotes, anaId), false);
    assert.equal(await bia.evaluate((id) => id in remotes, anaId), false);
    assert.equal(await host.evaluate(() => getBlock(64, 20, 60)), null, 'nor changes the world');
    await assertNoErrors(assert, host, ana, bia);
  } finally {
    await closePages(host, ana, bia);
  }
});

test('a welcome that cannot be sent is told once and the guest hears at once that joining failed', async () => {
  const host = await roomPage(env);
  const guest = await roomPage(env);
  try {
    await host.evaluate(() => {
      const pack = packMessage;
      window.packMessage = (msg) => { if (msg.t === 'welcome') throw new Error('sem espaço'); return pack(msg); };
      window.__warned = [];
      console.warn = (text) => window.__warned.push(text);
    });
    const code = await createRoom(host, 'Dona');
    for (let k = 0; k < 2; k++) {
      await guest.fill('#mpCode', code);
      await guest.click('#mpJoin');
      await guest.waitForFunction(() => mp.role === null && !mp.connecting);
      assert.equal(await guest.evaluate(() => $('mpStatus').textContent), '😢 Não consegui entrar na sala. Confira o código e a internet!');
    }
    assert.deepEqual(await host.evaluate(() => [window.__warned, Object.keys(remotes).length, $('mpPlayers').textContent]),
      [['Sala: uma mensagem "welcome: sem espaço" não pôde ser enviada.'], 0, '👥 Na sala: Dona']);
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});

// In a guest: how often the mods are re-applied and the room's mods are
// announced, and when the first and the last mods record came.
function countModApplies() {
  const w = window.__mods = { applies: 0, toasts: 0, first: 0, last: 0 };
  const apply = applyModEffects, say = toast, receive = guestReceive;
  window.applyModEffects = (...args) => { w.applies++; return apply(...args); };
  window.toast = (text, ms) => { if (text === '🧩 Os mods do mundo da sala foram atualizados!') w.toasts++; return say(text, ms); };
  window.guestReceive = (raw) => {
    if (raw && raw.t === 'mods') { w.last = performance.now(); w.first ||= w.last; }
    receive(raw);
  };
}

test('a flood of mods records costs a guest a few re-applies and one toast a second; identical ones cost nothing', async () => {
  const host = await roomPage(env);
  const guest = await roomPage(env, { query: '' });
  try {
    const code = await createRoom(host, 'Dona');
    const id = await joinRoom(guest, code, 'Ana');
    await guest.evaluate(countModApplies);
    const flood = (records, x) => host.evaluate(([id, records, x]) => {
      const conn = mp.conns[id];
      for (const world of records) conn.send({ t: 'mods', world });
      window.__tramo.setBlock(x, 20, 60, 'glass');
    }, [id, records, x]);

    const same = await host.evaluate(() => worldModState());
    await flood(Array(1000).fill(same), 60);
    await waitBlock(guest, [60, 20, 60], 'glass');
    assert.deepEqual(await guest.evaluate(() => [window.__mods.applies, window.__mods.toasts]), [0, 0]);

    const look = (sky) => ({ sky, blocks: 'candy', daylock: null, apples: false, realistic: false });
    await flood(Array.from({ length: 3000 }, (_, i) => look(i % 2 ? '#445566' : '#112233')), 61);
    await waitBlock(guest, [61, 20, 60], 'glass');
    await guest.waitForFunction(() => effMods.sky === '#445566' && effMods.blocks === 'candy');
    const m = await guest.evaluate(() => window.__mods);
    const span = m.last - m.first + 300;
    assert.ok(m.applies <= Math.ceil(span / 300) + 1 && m.toasts >= 1 && m.toasts <= Math.ceil(span / 1000) + 1, JSON.stringify(m));
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});
