// Rooms against a hostile or unlucky member, between real pages over
// loopback WebRTC: raw bytes the library would choke on, a world too large
// for its packer, players who are not in the room, and names that hide or
// reorder text. Floods of valid messages and a welcome that cannot be sent
// are in rooms-flood.test.mjs, the message checks themselves in
// room-messages.rules.test.mjs.
/* global sendCrafted -- helpers the test puts into the page */
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pack } from 'peerjs-js-binarypack';
import { ENGINES } from './harness.mjs';
import {
  useRooms, roomPage, closePages, createRoom, joinRoom, worldPrint, assertNoErrors,
} from './room-fixtures.mjs';

const env = useRooms(test);

const hex = (s) => s.split(' ').map((b) => parseInt(b, 16));
const bytesOf = (v) => [...new Uint8Array(pack(v))];
const chunk = (id, n, total, size = 100) => bytesOf({ __peerData: id, n, total, data: new Uint8Array(size) });
const waitBlock = (page, [x, y, z], type) =>
  page.waitForFunction(([x, y, z, type]) => getBlock(x, y, z) === type, [x, y, z, type]);
const remoteKeys = (page) => page.evaluate(() => Object.keys(remotes).sort());

// Raw data-channel messages, each of which once froze, threw in or filled a
// page, or made the library read past what was sent.
const RAW_ATTACKS = [
  ['a map header claiming 2^32 - 1 pairs', [hex('df ff ff ff ff')]],
  ['an array header claiming 2^32 - 1 items', [hex('dd ff ff ff ff')]],
  ['a text claiming 4 GB', [hex('d9 ff ff ff ff 41 42')]],
  ['a record with a cut-off value', [hex('82 a1 74 a4 70 6f 73 a1')]],
  ['nesting far deeper than any message', [[...Array(5000).fill(0x91), 0x00]]],
  ['more bytes than any message of the library', [[0xdb, 0, 1, 0x20, 0, ...Array(0x12000).fill(0)]]],
  ['chunks whose count, number or size do not fit', [
    chunk(7, 5, 2), chunk(7, -1, 2), chunk(8, 0, 1e9), chunk(9, 0, 2, 20000), bytesOf({ __peerData: { type: 'x' }, n: 0, total: 2, data: new Uint8Array(4) }),
  ]],
  ['one chunk sent twice', [chunk(10, 0, 2), chunk(10, 0, 2)]],
  ['3,000 messages left unfinished', Array.from({ length: 3000 }, (_, i) => chunk(100 + i, 0, 2, 2000))],
];
// Sent as text: an unpacker reading it as bytes would allocate this many.
const TEXT_ATTACK = '4000000000';

// In the page: every message of the list (each in Base64: megabytes of
// bytes as arrays of numbers take a minute to hand to the page) over the
// connection's data channel as it is, past the library's sending.
function sendRaw({ to, list, text }) {
  const conn = to === 'host' ? mp.hostConn : mp.conns[to];
  for (const b64 of list) conn.dataChannel.send(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
  if (text) conn.dataChannel.send(text);
}

// 50,000 edits on the layers high above the ground.
function bigWorld(n) {
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  const map = {};
  for (let i = 0; i < n; i++) map[`${i % 192},${14 + Math.floor(i / 36864)},${Math.floor(i / 192) % 192}`] = kinds[i % kinds.length];
  return map;
}

// In a page: a 10 ms timer that notes how long the page went without
// giving it a turn, from the start of the long welcome's unpacking to the
// end of its taking.
function watchWelcomeStalls() {
  const w = window.__stalls = { ticks: 0, longest: 0, last: 0, on: false };
  setInterval(() => {
    const now = performance.now();
    if (w.on) { w.ticks++; w.longest = Math.max(w.longest, now - w.last); }
    w.last = now;
  }, 10);
  const unpack = unpackLong, enter = enterRoomWorld;
  window.unpackLong = (...args) => { w.on = true; w.last = performance.now(); return unpack(...args); };
  window.enterRoomWorld = (...args) => {
    enter(...args);
    w.longest = Math.max(w.longest, performance.now() - w.last);
    w.on = false;
  };
}

// Defined in a page: sends a message packed by the page itself, which PeerJS's
// packer would refuse (a whole number beyond 64 bits), as a crafted peer can.
const CRAFTING = () => { window.sendCrafted = (msg) => mp.hostConn.dataChannel.send(packMessage(msg)); };

// Right-to-left override, zero-width space and joiner, NUL, a line separator.
const HIDING = '\u202eAna\u200b\u200d\u0000\u2028 Lu';

// The cases are of separate pages: side by side.
test.describe('hostile or unlucky members', { concurrency: true }, () => {
  test('raw bytes that would freeze, fill or break a page are dropped unread, on the host and on a guest', async () => {
    const host = await roomPage(env);
    const ana = await roomPage(env);
    const bia = await roomPage(env);
    try {
      const code = await createRoom(host, 'Dona');
      const anaId = await joinRoom(ana, code, 'Ana');
      const biaId = await joinRoom(bia, code, 'Bia');
      const every = RAW_ATTACKS.flatMap(([, list]) => list).map((bytes) => Buffer.from(bytes).toString('base64'));

      // A guest against the host, then a good block that shows the host still reads.
      await ana.evaluate(sendRaw, { to: 'host', list: every, text: TEXT_ATTACK });
      await ana.evaluate(() => mp.hostConn.send({ t: 'block', x: 60, y: 20, z: 60, type: 'glass' }));
      await waitBlock(host, [60, 20, 60], 'glass');
      await waitBlock(bia, [60, 20, 60], 'glass');
      // What is under way stays bounded, and goes with the connection.
      assert.ok(await host.evaluate((id) => Object.keys(mp.conns[id]._chunkedData).length <= 2, anaId));

      // The host against a guest, the same way.
      await host.evaluate(sendRaw, { to: biaId, list: every, text: TEXT_ATTACK });
      await host.evaluate(() => window.__tramo.setBlock(61, 20, 60, 'sand'));
      await waitBlock(bia, [61, 20, 60], 'sand');

      // A member's id is all another member needs to connect to it: a guest
      // takes no offer, so no connection, nor a trace of one, is made.
      await bia.evaluate(() => {
        window.__strays = [];
        window.__offers = 0;
        mp.peer.on('connection', (c) => window.__strays.push(c));
        const handle = mp.peer._handleMessage;
        mp.peer._handleMessage = function (m) { if (m && m.type === 'OFFER') window.__offers++; return handle.call(this, m); };
      });
      await ana.evaluate((id) => {
        const conn = mp.peer.connect(id, { reliable: true });
        conn.on('open', () => conn.dataChannel.send(new Uint8Array([0xdf, 0xff, 0xff, 0xff, 0xff])));
      }, biaId);
      await bia.waitForFunction(() => window.__offers === 1);
      assert.deepEqual(await bia.evaluate((id) => [window.__strays.length, mp.peer._connections.has(id)], anaId), [0, false]);
      await host.evaluate(() => window.__tramo.setBlock(62, 20, 60, 'brick'));
      await waitBlock(bia, [62, 20, 60], 'brick');

      assert.deepEqual(await remoteKeys(host), [anaId, biaId].sort());
      assert.deepEqual(await remoteKeys(bia), [anaId, 'host'].sort());
      assert.equal(await bia.evaluate(() => mp.role), 'guest');
      await assertNoErrors(assert, host, ana, bia);
    } finally {
      await closePages(host, ana, bia);
    }
  });

  for (const engine of ENGINES) {
    test(`a host with 50,000 edits welcomes a guest, who gets the very same world${engine === 'chromium' ? '' : ` (${engine})`}`, async () => {
      const host = await roomPage(env, { engine, edits: bigWorld(50000) });
      const guest = await roomPage(env, { engine });
      try {
        const code = await createRoom(host, 'Dona');
        await joinRoom(guest, code, 'Ana');
        assert.equal(await guest.evaluate(() => Object.keys(edits).length), 50000);
        assert.equal(await worldPrint(guest), await worldPrint(host));
        assert.equal(await guest.evaluate(() => $('mpStatus').textContent), `✅ Você entrou na sala ${code}! Jogando junto 🎉`);
        await assertNoErrors(assert, host, guest);
      } finally {
        await closePages(host, guest);
      }
    });
  }

  test('a world with every cell edited is taken over in slices, the guest\'s page answering meanwhile, and is the host\'s', async () => {
    const host = await roomPage(env);
    const guest = await roomPage(env);
    try {
      await host.evaluate(({ W, D, H }) => {
        const kinds = ['stone', 'glass', 'sand', 'brick', ''];
        const map = {};
        let i = 0;
        for (let y = 0; y < H; y++) for (let z = 0; z < D; z++) for (let x = 0; x < W; x++) map[`${x},${y},${z}`] = kinds[i++ % kinds.length];
        loadEditsFrom(map);
      }, { W: 192, D: 192, H: 22 });
      await guest.evaluate(watchWelcomeStalls);
      const code = await createRoom(host, 'Dona');
      await joinRoom(guest, code, 'Ana');
      assert.equal(await guest.evaluate(() => Object.keys(edits).length), 192 * 192 * 22);
      assert.equal(await worldPrint(guest), await worldPrint(host));
      const stalls = await guest.evaluate(() => window.__stalls);
      // In one go it stalled the page for 1.5 s; in slices, for some 60 ms.
      assert.ok(stalls.ticks >= 10 && stalls.longest < 500, JSON.stringify(stalls));
      await assertNoErrors(assert, host, guest);
    } finally {
      await closePages(host, guest);
    }
  });

  test('a yaw of 1e20 is kept as an angle and the room stays open; any height a flyer reaches is followed; names lose hiding characters', async () => {
    const host = await roomPage(env);
    const ana = await roomPage(env, { initScript: CRAFTING });
    const bia = await roomPage(env);
    try {
      const code = await createRoom(host, 'Dona');
      // A name from a peer loses the characters that hide or reorder text.
      const anaId = await joinRoom(ana, code, HIDING);
      assert.equal(await host.evaluate((id) => remotes[id].name, anaId), 'Ana Lu');
      assert.equal(await host.evaluate(() => $('mpPlayers').textContent), '👥 Na sala: Dona, Ana Lu');
      // Ana's own keep-alives would put her real position back.
      await ana.evaluate(() => { window.sendKeepAlive = () => {}; });
      await ana.evaluate(() => sendCrafted(Object.assign(mpMyState(), { yaw: 1e20, walk: -1e300, y: 5000.5 })));
      await host.waitForFunction((id) => remotes[id].y === 5000.5, anaId);
      const r = await host.evaluate((id) => remotes[id], anaId);
      assert.ok(Math.abs(r.yaw) <= Math.PI && r.walk >= 0 && r.walk < 2 * Math.PI, JSON.stringify(r));

      // The stored record goes out in the next welcome.
      await joinRoom(bia, code, 'Bia');
      const seen = await bia.evaluate((id) => remotes[id], anaId);
      assert.deepEqual([seen.y, seen.yaw], [5000.5, r.yaw]);
      // Relayed on to the other guest as checked.
      await ana.evaluate(() => sendCrafted(Object.assign(mpMyState(), { y: 1e15, yaw: 3 * Math.PI + 0.5, walk: 2 * Math.PI + 1 })));
      await bia.waitForFunction((id) => remotes[id].y === 1e15, anaId);
      await assertNoErrors(assert, host, ana, bia);
    } finally {
      await closePages(host, ana, bia);
    }
  });
});
