// Rooms on a signalling server of the players' choice (`?sinal=`), with
// the CDN out of reach and no stand-in for the library: the pages take it
// from the game's host and meet on the local server through a counter of
// its connections; a page without the choice, or with a bad one, never
// contacts it; a failing server or link says what to try.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { openGame, eachEngine } from './harness.mjs';
import { useRooms, closePages, createRoom, joinRoom, worldPrint, assertNoErrors } from './room-fixtures.mjs';

const env = useRooms(test);
const ROOM_VIEW = { width: 480, height: 320 };
const CREATE_FAILED = '😢 Não consegui criar a sala agora. Confira a internet e tente de novo!';

// Passes every connection on to the signalling server and counts them.
function countingRelay(port) {
  const relay = { port: 0, connections: 0 };
  const server = net.createServer((client) => {
    relay.connections++;
    const upstream = net.connect(port, '127.0.0.1');
    const end = () => { client.destroy(); upstream.destroy(); };
    for (const s of [client, upstream]) { s.on('error', end); s.on('close', end); }
    client.pipe(upstream).pipe(client);
  });
  relay.stop = () => server.close();
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => { relay.port = server.address().port; resolve(relay); }));
}

// A port nothing listens on.
function closedPort() {
  return new Promise((resolve) => {
    const srv = net.createServer().listen(0, '127.0.0.1', () => { const { port } = srv.address(); srv.close(() => resolve(port)); });
  });
}

// Made once the file's signalling server runs (its own hook may not have run yet).
let relayMade = null;
function theRelay() {
  relayMade ||= countingRelay(env.signal.port);
  return relayMade;
}
test.after(async () => { if (relayMade) (await relayMade).stop(); });

// The CDN fails as offline; the host's copy of the library is real.
function sinalPage(sinal, options = {}) {
  const query = '?leve2d=1' + (sinal === null ? '' : '&sinal=' + encodeURIComponent(sinal));
  return openGame(env, { query, viewport: ROOM_VIEW, peerjs: 'host', ...options });
}

const libraryLoaded = (page) => page.waitForFunction(() => typeof window.Peer === 'function');
const status = (page) => page.evaluate(() => $('mpStatus').textContent);
const serverLine = (page) => page.evaluate(() => ($('mpServer').classList.contains('hidden') ? null : $('mpServer').textContent));
const waitBlock = (page, [x, y, z], type) =>
  page.waitForFunction(([x, y, z, type]) => getBlock(x, y, z) === type, [x, y, z, type]);

// Records what every Peer is made with, then lets the library make it.
function recordPeers() {
  const P = window.Peer;
  window.__peerArgs = [];
  window.Peer = class extends P {
    constructor(...args) {
      window.__peerArgs.push(JSON.parse(JSON.stringify(args)));
      super(...args);
    }
  };
}

// The guest in either engine; Firefox also tells its console of the CDN's
// refused copy, which the page tests see among the page's errors.
eachEngine(test, 'a host and a guest on ?sinal= take the library from the host, meet through the buttons and see each other\'s blocks', async (engine) => {
  const relay = await theRelay();
  const sinal = `127.0.0.1:${relay.port}`;
  const before = relay.connections;
  const host = await sinalPage(sinal);
  const guest = await sinalPage(sinal, { engine });
  try {
    for (const p of [host, guest]) {
      assert.equal(await serverLine(p), `🛰️ Servidor: ${sinal}`);
      await libraryLoaded(p);
      assert.ok(p.requests.includes(env.url + 'peerjs@1.5.4/dist/peerjs.min.js'), 'the library came from the host');
    }
    const code = await createRoom(host, 'Dona');
    await joinRoom(guest, code, 'Ana');
    assert.ok(relay.connections > before, 'the pages met on the chosen server');
    assert.deepEqual(await guest.evaluate(() => {
      const o = mp.peer.options;
      return [o.host, o.port, o.path, o.secure, o.config.iceServers];
    }), ['127.0.0.1', relay.port, '/', false, []]);
    assert.equal(await worldPrint(guest), await worldPrint(host));

    await guest.evaluate(() => window.__tramo.setBlock(50, 20, 50, 'glass'));
    await waitBlock(host, [50, 20, 50], 'glass');
    await host.evaluate(() => window.__tramo.setBlock(51, 20, 50, 'stone'));
    await waitBlock(guest, [51, 20, 50], 'stone');
    assert.equal(await serverLine(guest), `🛰️ Servidor: ${sinal}`, 'the line stays in the room');
    const cdn = await guest.evaluate(() => $('peerjsTag').src);
    guest.errors = guest.errors.filter((e) => !String(e).includes(cdn));
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});

// Without a choice, or with a refused one that even names the relay's
// port, a room is made as always: one id, no options, the public service.
test('without sinal, or with a bad one, rooms use the public service and never contact the chosen server', async () => {
  const relay = await theRelay();
  const bad = `127.0.0.1:${relay.port}/sala?x`;
  const cases = [
    [null, null],
    ['192.168.0.10', '⚠️ O servidor sinal=192.168.0.10 não serve: falta a porta, depois de dois-pontos. Escreva como sinal=192.168.0.10:9000. As salas usam o serviço público.'],
    [bad, `⚠️ O servidor sinal=${bad} não serve: o caminho depois da porta só leva letras, números e . _ ~ - /. Escreva como sinal=192.168.0.10:9000. As salas usam o serviço público.`],
  ];
  const before = relay.connections;
  await Promise.all(cases.map(async ([sinal, line]) => {
    const page = await sinalPage(sinal);
    try {
      assert.equal(await serverLine(page), line);
      await libraryLoaded(page);
      await page.evaluate(recordPeers);
      await page.click('#mpCreate');
      // The public service is out of reach here.
      await page.waitForFunction((text) => $('mpStatus').textContent === text, CREATE_FAILED);
      const args = await page.evaluate(() => window.__peerArgs);
      assert.equal(args.length, 1);
      assert.equal(args[0].length, 1, 'an id and no options');
      assert.match(args[0][0], /^tramontilia-[a-z2-9]{6}$/);
      await assertNoErrors(assert, page);
    } finally {
      await page.close();
    }
  }));
  assert.equal(relay.connections, before);
});

// The time-out of a join that never connected, kept for the test to fire.
function holdJoinTimeout() {
  const set = window.setTimeout;
  window.setTimeout = function (fn, ms, ...args) {
    if (ms !== 12000) return set.call(window, fn, ms, ...args);
    window.__expireJoin = fn;
    return 0;
  };
}

test('a server that does not answer, a room it does not hold and a link that never opens each say what to try', async () => {
  const relay = await theRelay();
  const port = await closedPort();
  const down = `127.0.0.1:${port}`, up = `127.0.0.1:${relay.port}`;
  const notAnswering = `😢 O servidor de salas ${down} não respondeu. Confira se ele está ligado (npx peer --port ${port}) e se este computador está na mesma rede que ele.`;
  const cases = [
    ['creating on a server that is down', down, (page) => page.click('#mpCreate'), notAnswering],
    ['joining on a server that is down', down, (page) => joinOnly(page, 'ABCDEF'), notAnswering],
    ['joining a room the server does not hold', up, (page) => joinOnly(page, 'ZZZZZZ'),
      `😢 Não achei essa sala no servidor ${up}. Confira o código e se o seu amigo abriu o jogo com ?sinal=${up} também.`],
    ['joining a room whose host never answers the link', up, async (page) => {
      const host = await sinalPage(up);
      try {
        await libraryLoaded(host);
        const code = await createRoom(host, 'Dona');
        // The host's browser takes the offer and never answers it.
        await host.evaluate(() => { RTCPeerConnection.prototype.setRemoteDescription = () => new Promise(() => {}); });
        await joinOnly(page, code);
        await page.waitForFunction(() => typeof window.__expireJoin === 'function' && mp.peer && mp.peer.open);
        assert.equal(await status(page), `🌐 Entrando na sala ${code}…`);
        await page.evaluate(() => window.__expireJoin());
      } finally {
        await host.close();
      }
    }, '😢 O servidor achou a sala, mas a conexão com o seu amigo não abriu. Confira se vocês estão na mesma rede (o mesmo Wi-Fi ou cabo) e se o firewall deixa o navegador conectar.'],
  ];
  await Promise.all(cases.map(async ([what, sinal, act, expected]) => {
    const page = await sinalPage(sinal, { initScripts: [holdJoinTimeout] });
    try {
      await libraryLoaded(page);
      await act(page);
      await page.waitForFunction(() => $('mpStatus').textContent.startsWith('😢'));
      assert.equal(await status(page), expected, what);
      assert.deepEqual(await page.evaluate(() => [mp.role, $('mpCreate').disabled, $('mpJoin').disabled]), [null, false, false], what);
      await assertNoErrors(assert, page);
    } finally {
      await page.close();
    }
  }));
});

async function joinOnly(page, code) {
  await page.fill('#mpCode', code);
  await page.click('#mpJoin');
}
