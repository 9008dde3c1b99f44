// Making and joining rooms between real pages over loopback WebRTC: peers
// of two engines, a taken room id, a join that fails or gets no welcome,
// and a page without PeerJS. The rest of the rooms is in rooms.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, ENGINES } from './harness.mjs';
import {
  useRooms, roomPage, closePages, createRoom, joinRoom, worldPrint, assertNoErrors, pointPeerAt,
} from './room-fixtures.mjs';

const env = useRooms(test);

const NO_PEERJS = '😢 A sala online precisa de internet e não carregou agora. Tente de novo daqui a pouco!';

const blockAt = (page, x, y, z) => page.evaluate(([x, y, z]) => getBlock(x, y, z), [x, y, z]);
const waitBlock = (page, [x, y, z], type) =>
  page.waitForFunction(([x, y, z, type]) => getBlock(x, y, z) === type, [x, y, z, type]);
const status = (page) => page.evaluate(() => $('mpStatus').textContent);

// Peers of two engines generate the world each on their own and exchange
// only edits: the same grid, and an edit made on either side on the other.
for (const [hostEngine, guestEngine] of ENGINES.flatMap((a) => ENGINES.filter((b) => b !== a).map((b) => [a, b]))) {
  test(`a ${hostEngine} host and a ${guestEngine} guest share one world and each other's block edits`, async () => {
    const open = (engine) => openGame(env, { engine, initScripts: [[pointPeerAt, env.signal.port]] });
    const host = await open(hostEngine);
    let guest;
    try {
      guest = await open(guestEngine);
      const code = await createRoom(host, 'Dona');
      await joinRoom(guest, code, 'Ana');
      assert.equal(await worldPrint(guest), await worldPrint(host));
      await guest.evaluate(() => window.__tramo.setBlock(50, 20, 50, 'glass'));
      await waitBlock(host, [50, 20, 50], 'glass');
      await host.evaluate(() => window.__tramo.setBlock(50, 20, 50, null));
      await waitBlock(guest, [50, 20, 50], null);
      await assertNoErrors(assert, host, guest);
    } finally {
      await host.close();
      if (guest) await guest.close();
    }
  });
}

test('a taken room id makes the creator retry with a new code, four attempts in all; a short code never reaches the server', async () => {
  const first = await roomPage(env);
  const second = await roomPage(env);
  const third = await roomPage(env);
  try {
    // Every code drawn is "AAAAAA" until the page says otherwise.
    const sameCode = (times) => { const draw = drawRoomCode; let n = 0; window.drawRoomCode = () => (n++ < times ? 'AAAAAA' : draw()); };
    await first.evaluate(sameCode, 1);
    assert.equal(await createRoom(first, 'Dona'), 'AAAAAA');
    assert.deepEqual(await first.evaluate(() => ({
      status: $('mpStatus').textContent, toast: $('toast').textContent, players: $('mpPlayers').textContent,
      big: $('mpCodeBig').textContent, locked: ['mpCreate', 'mpJoin', 'mpCode'].every((id) => $(id).disabled),
      shown: ['mpRoom', 'mpLeave'].every((id) => !$(id).classList.contains('hidden')),
    })), {
      status: '✅ Sala criada! Passe o código AAAAAA para o seu amigo entrar.', toast: '🌐 Sala AAAAAA criada! Passe o código para o amigo!',
      players: '👥 Na sala: Dona', big: 'AAAAAA', locked: true, shown: true,
    });

    await second.evaluate(sameCode, 1);
    const code = await createRoom(second, 'Outra');
    assert.match(code, /^[A-HJKMNP-Z2-9]{6}$/);
    assert.notEqual(code, 'AAAAAA');
    assert.deepEqual(await second.evaluate(() => [mp.createTries, window.__peersMade]), [2, 2]);

    await third.evaluate(sameCode, 99);
    await third.click('#mpCreate');
    await third.waitForFunction(() => $('mpStatus').textContent.startsWith('😢'));
    assert.equal(await status(third), '😢 Não consegui criar a sala agora. Confira a internet e tente de novo!');
    assert.deepEqual(await third.evaluate(() => [mp.role, mp.connecting, window.__peersMade, $('mpCreate').disabled]),
      [null, false, 4, false]);

    await third.fill('#mpCode', 'ab3');
    await third.click('#mpJoin');
    assert.equal(await status(third), '✏️ Escreva o código da sala do seu amigo!');
    assert.equal(await third.evaluate(() => window.__peersMade), 4);
    await assertNoErrors(assert, first, second, third);
  } finally {
    await closePages(first, second, third);
  }
});

// The page's 12 s join time-outs are kept for the test to fire by hand.
function holdJoinTimeouts() {
  const set = window.setTimeout, clear = window.clearTimeout;
  const held = window.__joinTimeouts = [];
  window.setTimeout = function (fn, ms, ...args) {
    if (ms !== 12000) return set.call(window, fn, ms, ...args);
    held.push({ fn, live: true });
    return -held.length;
  };
  window.clearTimeout = function (id) {
    if (typeof id === 'number' && id < 0) { if (held[-id - 1]) held[-id - 1].live = false; return; }
    clear.call(window, id);
  };
  window.__expireJoin = (i) => { const t = held[i]; if (t.live) { t.live = false; t.fn(); } };
}

test('a failed join leaves no time-out behind; a join that gets no welcome gives up after its own 12 s', async () => {
  const host = await roomPage(env);
  const guest = await roomPage(env, { initScript: holdJoinTimeouts });
  try {
    const code = await createRoom(host, 'Dona');
    // The host hears the guest but never answers.
    await host.evaluate(() => {
      const receive = hostReceive;
      window.hostReceive = (id, raw) => { if (!(raw && raw.t === 'hello')) receive(id, raw); };
    });
    await guest.fill('#mpCode', 'ZZZZZZ');
    await guest.click('#mpJoin');
    await guest.waitForFunction(() => $('mpStatus').textContent.startsWith('😢'));
    assert.equal(await status(guest), '😢 Não consegui entrar na sala. Confira o código e a internet!');
    assert.equal(await guest.evaluate(() => window.__joinTimeouts.length), 1);

    await guest.fill('#mpCode', code);
    await guest.click('#mpJoin');
    await guest.waitForFunction(() => $('mpStatus').textContent === '⏳ Conectado! Recebendo o mundo da sala…');
    await guest.evaluate(() => window.__expireJoin(0));
    assert.deepEqual(await guest.evaluate(() => [mp.role, $('mpStatus').textContent]),
      ['guest', '⏳ Conectado! Recebendo o mundo da sala…']);
    await guest.evaluate(() => window.__expireJoin(1));
    assert.deepEqual(await guest.evaluate(() => [mp.role, $('mpStatus').textContent, $('mpJoin').disabled]),
      [null, '😢 Não achei essa sala. Confira o código e se o seu amigo criou a sala!', false]);
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});

test('without PeerJS the room buttons say so and the rest of the game plays on', async () => {
  const page = await roomPage(env, { withoutPeerJS: true });
  try {
    assert.equal(await page.evaluate(() => typeof window.Peer), 'undefined');
    await page.click('#mpCreate');
    assert.equal(await status(page), NO_PEERJS);
    await page.fill('#mpCode', 'ABCDEF');
    await page.click('#mpJoin');
    assert.equal(await status(page), NO_PEERJS);
    assert.equal(await page.evaluate(() => window.__peersMade), 0);

    await page.click('#playBtn');
    await page.click('#menuBtn');
    await page.click('#mpBtn');
    assert.equal(await page.evaluate(() => $('overlay').classList.contains('hidden')), false);
    assert.equal(await page.evaluate(() => $('toast').textContent), '🌐 Sala online: crie ou entre com o código do amigo!');
    await page.evaluate(() => window.__tramo.setBlock(80, 20, 80, 'glass'));
    assert.equal(await blockAt(page, 80, 20, 80), 'glass');
    await assertNoErrors(assert, page);
  } finally {
    await closePages(page);
  }
});
