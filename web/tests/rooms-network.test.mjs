// Rooms on an unlucky network, between real pages over loopback WebRTC and
// a local PeerJS signalling server: joins abandoned half-way, offers that
// make no sense, the signalling server gone and back, a page with the
// room's id that never welcomes, repeat connections from one peer id and a
// full room. Dead connections and silent members are in rooms-dead.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  useRooms, roomPage, closePages, createRoom, joinRoom, recordMessages, worldPrint, assertNoErrors,
  startSignalling, startBots, inRoom,
} from './room-fixtures.mjs';

const env = useRooms(test);

const status = (page) => page.evaluate(() => $('mpStatus').textContent);
const waitBlock = (page, [x, y, z], type) =>
  page.waitForFunction(([x, y, z, type]) => getBlock(x, y, z) === type, [x, y, z, type]);
const waitStatus = (page, text) => page.waitForFunction((t) => $('mpStatus').textContent === t, text);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs in a page before its scripts: every RTCPeerConnection made and not
// closed yet, counted in window.__livePCs.
function countPeerConnections() {
  const Native = window.RTCPeerConnection;
  window.__livePCs = 0;
  window.RTCPeerConnection = class extends Native {
    constructor(...args) {
      super(...args);
      window.__livePCs++;
      this.__counted = true;
    }

    close() {
      if (this.__counted) { this.__counted = false; window.__livePCs--; }
      return super.close();
    }
  };
}

// In the host: the peer's errors by type, and the offers that reached it.
function watchHostPeer() {
  window.__errors = [];
  window.__offers = {};
  mp.peer.on('error', (e) => window.__errors.push(e.type));
  const handle = mp.peer._handleMessage;
  mp.peer._handleMessage = function (m) {
    if (m && m.type === 'OFFER') window.__offers[m.src] = (window.__offers[m.src] || 0) + 1;
    return handle.call(this, m);
  };
}

// The library's map of connections on the host: ids with their count, and
// what it keeps for connections it does not know.
const peerMap = (page) => page.evaluate(() => Object.fromEntries([...mp.peer._connections].map(([k, v]) => [k, v.length])));
const keptForNobody = (page) => page.evaluate(() => mp.peer._lostMessages.size);

// In a page: a stranger who knows the room's code speaks to the signalling
// server as a peer would and sends what no page of the game sends.
async function strangerOffers({ port, code }) {
  const dst = 'tramontilia-' + code.toLowerCase();
  const ws = new WebSocket(`ws://127.0.0.1:${port}/peerjs?key=peerjs&id=intruso-${Math.random().toString(36).slice(2)}&token=t`);
  await new Promise((resolve) => ws.addEventListener('message', resolve, { once: true }));
  const offer = (payload) => ws.send(JSON.stringify({ type: 'OFFER', dst, payload }));
  const data = { type: 'data', serialization: 'binary', reliable: true, label: 'x', metadata: null };
  offer({ ...data, connectionId: 'dc_lixo', sdp: { type: 'offer', sdp: 'v=0 isto não é uma sessão' } });
  offer({ ...data, connectionId: 'dc_numero', sdp: 7 });
  offer({ ...data, connectionId: 'dc_json', serialization: 'json', sdp: { type: 'offer', sdp: 'v=0' } });
  offer({ type: 'media', connectionId: 'mc_chamada', sdp: { type: 'offer', sdp: 'v=0' } });
  offer({ ...data, connectionId: 'dc_estranho', serialization: 'constructor', sdp: { type: 'offer', sdp: 'v=0' } });
  ws.send(JSON.stringify({ type: 'CANDIDATE', dst, payload: { connectionId: 'dc_lixo', candidate: { candidate: 'lixo' }, type: 'data' } }));
  ws.send(JSON.stringify({ type: 'ANSWER', dst, payload: { connectionId: 'dc_lixo', sdp: 'lixo' } }));
  await new Promise((resolve) => setTimeout(resolve, 500));
  ws.close();
}

// How long after its connection starts a would-be guest's page is closed.
const ABANDON_AFTER_MS = [0, 20, 50, 150, 400];

// In a page: a peer that holds the room's id, answers a hello with what a
// room sends but never a welcome, and sends a welcome when told.
function falseHost(code) {
  const peer = new window.Peer('tramontilia-' + code.toLowerCase());
  window.__falseHost = { peer, conn: null };
  peer.on('connection', (conn) => {
    window.__falseHost.conn = conn;
    conn.on('data', (m) => {
      if (!m || m.t !== 'hello') return;
      for (let i = 0; i < 2000; i++) conn.send({ t: 'block', x: i % 192, y: 19, z: Math.floor(i / 192), type: 'glass' });
      const pos = { x: 20.5, y: 9, z: 30.5, yaw: 0, walk: 0, moving: false, form: 'normal', link: false, size: 1 };
      conn.send({ t: 'pos', ...pos });
      conn.send({ t: 'pos', id: 'fantasma', ...pos });
      conn.send({ t: 'join', id: 'fantasma', name: 'Fantasma', color: 2 });
      conn.send({ t: 'mods', world: { sky: '#000000', blocks: 'candy', daylock: 'night', apples: true, realistic: false } });
      conn.send({ t: 'bye', id: 'fantasma' });
    });
  });
  return new Promise((resolve) => peer.on('open', resolve));
}

// The cases are of separate pages and wait on timers of their own: side by side.
test.describe('rooms on an unlucky network', { concurrency: true }, () => {
  test('joins abandoned half-way and offers that make no sense never end the room, and leave no trace on the host', async () => {
    const host = await roomPage(env, { initScript: countPeerConnections });
    let guest;
    try {
      const code = await createRoom(host, 'Dona');
      const created = await status(host);
      await host.evaluate(watchHostPeer);

      // Would-be guests whose tab closes just after they began to connect.
      await Promise.all(ABANDON_AFTER_MS.map(async (delay) => {
        const page = await roomPage(env);
        await page.evaluate(() => {
          const connect = connectToHost;
          window.connectToHost = (...args) => { connect(...args); window.__connecting = true; };
        });
        await page.fill('#mpCode', code);
        await page.click('#mpJoin');
        await page.waitForFunction(() => window.__connecting);
        await sleep(delay);
        await page.close();
      }));
      // An offer of the host's own to nobody, and a stranger's offers.
      await host.evaluate(() => { window.__nobody = mp.peer.connect('ninguem-aqui', { reliable: true }); });
      await host.waitForFunction(() => window.__errors.includes('peer-unavailable'));
      await host.evaluate(() => shutConnection(window.__nobody));
      await host.evaluate(strangerOffers, { port: env.signal.port, code });
      await host.waitForFunction(() => Object.keys(window.__offers).some((id) => id.startsWith('intruso')));

      // Every half-made connection goes, and the library's map with it.
      await host.waitForFunction(() => Object.keys(mp.conns).length === 0, null, { timeout: 30000 });
      assert.deepEqual(await peerMap(host), {});
      assert.equal(await keptForNobody(host), 0);
      assert.deepEqual(await host.evaluate(() => [mp.role, $('mpStatus').textContent]), ['host', created]);

      guest = await roomPage(env);
      const id = await joinRoom(guest, code, 'Ana');
      await guest.evaluate(() => window.__tramo.setBlock(50, 20, 50, 'glass'));
      await waitBlock(host, [50, 20, 50], 'glass');
      assert.deepEqual(await peerMap(host), { [id]: 1 });
      assert.equal(await host.evaluate(() => window.__livePCs), 1, 'one peer connection: the guest\'s');
      await assertNoErrors(assert, host, guest);
    } finally {
      await closePages(host, guest);
    }
  });

  test('with the signalling server gone the room plays on and says so; once it is back the room takes new guests', async () => {
    const own = await startSignalling();
    const local = { ...env, signal: own };
    const host = await roomPage(local);
    const ana = await roomPage(local);
    const bia = await roomPage(local);
    let cris;
    try {
      const code = await createRoom(host, 'Dona');
      await joinRoom(ana, code, 'Ana');
      await joinRoom(bia, code, 'Bia');

      own.stop();
      await waitStatus(host, '📡 Sem contato com o servidor das salas: quem já está na sala continua jogando, mas ninguém novo consegue entrar agora. Tentando de novo…');
      await ana.evaluate(() => window.__tramo.setBlock(50, 20, 50, 'glass'));
      await waitBlock(bia, [50, 20, 50], 'glass');
      await host.evaluate(() => window.__tramo.setBlock(51, 20, 50, 'stone'));
      await waitBlock(ana, [51, 20, 50], 'stone');
      for (const p of [ana, bia]) assert.equal(await p.evaluate(() => mp.role), 'guest');

      const back = await startSignalling({ port: own.port });
      try {
        await waitStatus(host, `✅ O servidor das salas voltou! Passe o código ${code} para o seu amigo entrar.`);
        cris = await roomPage(local);
        await joinRoom(cris, code, 'Cris');
        await bia.evaluate(() => window.__tramo.setBlock(52, 20, 50, 'sand'));
        await waitBlock(cris, [52, 20, 50], 'sand');
        // The guests' own peers found their way back too.
        for (const p of [ana, bia]) await p.waitForFunction(() => !mp.peer.disconnected);
        assert.equal(await worldPrint(cris), await worldPrint(host));
        await assertNoErrors(assert, host, ana, bia, cris);
      } finally {
        back.stop();
      }
    } finally {
      await closePages(host, ana, bia, cris);
    }
  });

  test('a guest listens to nothing but the welcome: what comes before it changes nothing, stored or shown', async () => {
    const own = { '30,15,30': 'stone' };
    const impostor = await roomPage(env);
    const guest = await roomPage(env, { edits: own });
    try {
      await impostor.evaluate(falseHost, 'ZZZZZZ');
      const print = await worldPrint(guest);
      await recordMessages(guest);
      await guest.fill('#mpCode', 'ZZZZZZ');
      await guest.click('#mpJoin');
      await guest.waitForFunction(() => window.__got.length === 2005);
      // Nothing changed, so nothing waits to be saved over the own world.
      assert.deepEqual(await guest.evaluate(() => ({
        edits: JSON.stringify(edits), toSave: editsSaver.due, remotes: Object.keys(remotes).length,
        sky: effMods.sky, myId: mp.myId, status: $('mpStatus').textContent,
      })), { edits: JSON.stringify(own), toSave: false, remotes: 0, sky: null, myId: '', status: '⏳ Conectado! Recebendo o mundo da sala…' });
      assert.equal(await worldPrint(guest), print);

      // Once welcomed, it follows the room, in the order the room sent.
      await impostor.evaluate(() => {
        const c = window.__falseHost.conn;
        c.send({ t: 'welcome', id: c.peer, color: 1, edits: { '40,16,40': 'brick' }, world: null, host: null, players: [] });
        c.send({ t: 'block', x: 40, y: 16, z: 40, type: 'sand' });
      });
      await waitBlock(guest, [40, 16, 40], 'sand');
      assert.equal(await guest.evaluate(() => getBlock(30, 15, 30)), null, 'the world is the room\'s');
      await guest.reload();
      assert.equal(await guest.evaluate(() => hasKeptGame() && getBlock(40, 16, 40)), 'sand',
        'the own game kept aside, the room\'s world played on');
      await assertNoErrors(assert, impostor);
    } finally {
      await closePages(impostor, guest);
    }
  });

  test('repeat connections from one peer id are refused before they cost the host a peer connection; the first stays the member', () =>
    inRoom(env, { guests: ['Ana', 'Bia'], host: { initScript: countPeerConnections } }, async ({ host, guests: [ana, bia], code, ids: [anaId] }) => {
      await host.evaluate(watchHostPeer);
      await recordMessages(ana);
      await ana.evaluate((code) => {
        window.__extra = [];
        for (let i = 0; i < 150; i++) {
          const c = mp.peer.connect('tramontilia-' + code.toLowerCase(), { reliable: true });
          c.on('open', () => c.send({ t: 'hello', name: 'Ana de novo' }));
          window.__extra.push(c);
        }
      }, code);
      await host.waitForFunction((id) => window.__offers[id] === 150, anaId);
      assert.deepEqual(await host.evaluate(() => [Object.keys(mp.conns).length, window.__livePCs]), [2, 2]);
      assert.equal((await peerMap(host))[anaId], 1);
      assert.equal(await keptForNobody(host), 0, 'nor their ICE candidates');

      // Ana is still Ana, everywhere, with one welcome.
      await ana.evaluate(() => window.__tramo.setBlock(50, 20, 50, 'glass'));
      await waitBlock(bia, [50, 20, 50], 'glass');
      assert.equal(await ana.evaluate(() => window.__got.filter((m) => m && m.t === 'welcome').length), 0);
      assert.equal(await host.evaluate(() => $('mpPlayers').textContent), '👥 Na sala: Dona, Ana, Bia');
      await ana.evaluate(() => { for (const c of window.__extra) c.close(); });
      await assertNoErrors(assert, host, ana, bia);
    }));

  test('a full room tells a joining friend so', async () => {
    const host = await roomPage(env);
    const bots = await roomPage(env);
    const friend = await roomPage(env);
    try {
      const code = await createRoom(host, 'Dona');
      await bots.evaluate(startBots, { code, n: 64, every: 1000 });
      await host.waitForFunction(() => Object.keys(remotes).length === 64, null, { timeout: 60000 });
      await friend.fill('#mpCode', code);
      await friend.click('#mpJoin');
      await friend.waitForFunction(() => !mp.role && !mp.connecting);
      assert.equal(await status(friend), '🚪 A sala está cheia! Espere alguém sair e tente de novo.');
      await host.waitForFunction(() => Object.keys(mp.conns).length === 64);
      assert.equal(await host.evaluate(() => Object.keys(remotes).length), 64);
      await assertNoErrors(assert, host, friend);
    } finally {
      await bots.evaluate(() => { for (const b of window.__bots) b.peer.destroy(); }).catch(() => {});
      await closePages(host, bots, friend);
    }
  });
});
