// Dead connections in a room, between real pages over loopback WebRTC: a
// tab that crashes or closes gives no "close", and a member may never show
// itself as a player. Each is noticed within 15 s, so the cases wait side by
// side; quiet real players stay, and so does a host in a hidden tab, which
// keeps up with its room. The rest of an unlucky network is in
// rooms-network.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES } from './harness.mjs';
import {
  useRooms, roomPage, closePages, createRoom, joinRoom, assertNoErrors, crashPage, startBots, hideFirefoxPage, inRoom,
} from './room-fixtures.mjs';

const env = useRooms(test);

const NOTICED_WITHIN_MS = 15000;
const LOST = '📡 A conexão com a sala caiu. Toque em ▶ Entrar na sala para voltar!';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Resolves with how long, from now, until fn(arg) holds on the page.
async function timeUntil(page, fn, arg) {
  const start = Date.now();
  await page.waitForFunction(fn, arg, { timeout: 60000 });
  return Date.now() - start;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Neither figure (nor name tag) nor name on the players line.
const gone = ([key, name]) => !(key in remotes) && !$('mpPlayers').textContent.includes(name);

// In a guest: when each block change arrived, by its x.
function noteBlockArrivals() {
  window.__arrived = {};
  const receive = guestReceive;
  window.guestReceive = (raw) => {
    if (raw && raw.t === 'block') window.__arrived[raw.x] = performance.timeOrigin + performance.now();
    receive(raw);
  };
}

const RELAYED_BLOCKS = 10;

test.describe('dead connections, silent members and a host away', { concurrency: true }, () => {
  test('a guest whose tab crashed is dropped by the host within 15 s, and the others hear it', () =>
    inRoom(env, { guests: ['Ana', 'Bia'] }, async ({ host, guests: [ana, bia], ids: [anaId] }) => {
      await crashPage(ana);
      const took = await timeUntil(host, (id) => !(id in remotes), anaId);
      assert.ok(took < NOTICED_WITHIN_MS, `${took} ms`);
      await bia.waitForFunction((id) => !(id in remotes), anaId);
      assert.deepEqual(await host.evaluate(() => [$('toast').textContent, $('mpPlayers').textContent, Object.keys(mp.conns).length]),
        ['👋 Ana saiu da sala.', '👥 Na sala: Dona, Bia', 1]);
      assert.equal(await host.evaluate((id) => mp.peer._connections.has(id), anaId), false);
      await assertNoErrors(assert, host, bia);
    }));

  test('a guest whose host crashed learns it within 15 s, keeps the code to join again with one press, and its own game kept', async () => {
    const host = await roomPage(env);
    const guest = await roomPage(env, { edits: { '30,15,30': 'stone' } });
    try {
      const code = await createRoom(host, 'Dona');
      await joinRoom(guest, code.toLowerCase(), 'Ana');
      await crashPage(host);
      const took = await timeUntil(guest, () => !mp.role);
      assert.ok(took < NOTICED_WITHIN_MS, `${took} ms`);
      assert.deepEqual(await guest.evaluate(() => ({
        status: $('mpStatus').textContent, toast: $('toast').textContent, remotes: Object.keys(remotes).length,
        kept: hasKeptGame(), join: $('mpJoin').disabled,
      })), {
        status: LOST, toast: '📡 A conexão com a sala caiu. Para voltar: ☰ MENU → 🌐 SALA → ▶ Entrar na sala.',
        remotes: 0, kept: true, join: false,
      });
      await guest.click('#mpJoin');
      assert.equal(await guest.evaluate(() => $('mpStatus').textContent), `🌐 Entrando na sala ${code}…`);
      await assertNoErrors(assert, guest);
    } finally {
      await closePages(host, guest);
    }
  });

  test('members that never show themselves are dropped; quiet real players and an older page that showed itself stay', async () => {
    const host = await roomPage(env);
    const quiet = await roomPage(env);
    const bots = await roomPage(env);
    try {
      const code = await createRoom(host, 'Dona');
      // A real guest on the start screen sends no positions of play.
      const quietId = await joinRoom(quiet, code, 'Quieta');
      await bots.evaluate(startBots, { code, n: 12, silent: true });
      await bots.evaluate(startBots, { code, n: 4, silent: true, keepAlive: false });
      await host.waitForFunction(() => Object.keys(remotes).length === 17);
      // An older page plays for a moment, then pauses: its connection lives.
      await bots.evaluate(startBots, { code, n: 1, every: 200, keepAlive: false });
      await bots.waitForFunction(() => window.__bots[16].timer);
      await host.waitForFunction(() => Object.keys(remotes).some((k) => remotes[k].name === 'Robo0' && remotes[k].x === 20));
      await bots.evaluate(() => clearInterval(window.__bots[16].timer));
      const olderId = await bots.evaluate(() => window.__bots[16].peer.id);

      const took = await timeUntil(host, () => Object.keys(remotes).length === 2);
      assert.ok(took < NOTICED_WITHIN_MS, `${took} ms`);
      assert.deepEqual(Object.keys(await host.evaluate(() => remotes)).sort(), [quietId, olderId].sort());
      await quiet.waitForFunction(() => Object.keys(remotes).length === 2);
      assert.equal(await host.evaluate(() => mp.peer._connections.size), 2);
      // Still there a while later.
      await sleep(3000);
      assert.equal(await host.evaluate((id) => id in remotes, quietId), true);
      assert.equal(await quiet.evaluate(() => mp.role), 'guest');
      await assertNoErrors(assert, host, quiet);
    } finally {
      await bots.evaluate(() => { for (const b of window.__bots) b.peer.destroy(); }).catch(() => {});
      await closePages(host, quiet, bots);
    }
  });

  if (ENGINES.includes('firefox')) {
    test('a Chromium guest closing its tab under a Firefox host is gone from every page within 15 s, its peer connection closed before ICE fails (firefox)', () =>
      inRoom(env, { guests: ['Ana', 'Bia'], host: { engine: 'firefox' } }, async ({ host, guests: [ana, bia], ids: [anaId] }) => {
        await host.evaluate((id) => { window.__anaPC = mp.conns[id].peerConnection; }, anaId);
        await ana.close();
        const took = await timeUntil(bia, gone, [anaId, 'Ana']);
        assert.ok(took < NOTICED_WITHIN_MS, `${took} ms`);
        assert.equal(await host.evaluate(gone, [anaId, 'Ana']), true);
        // Closed, it never reaches the engine's own "ICE failed" some 30 s
        // after the close, which Firefox raises as a page error.
        assert.deepEqual(await host.evaluate(() => [window.__anaPC.signalingState, window.__anaPC.iceConnectionState]), ['closed', 'closed']);
        await assertNoErrors(assert, host, bia);
      }));

    test('a Firefox host in a hidden tab keeps up with 22 players: blocks relayed within about a second, its inbox bounded, shown as away (firefox)', () =>
      inRoom(env, { guests: ['Ana', 'Bia'], host: { engine: 'firefox' } }, async ({ host, guests: [ana, bia], code }) => {
        const bots = await roomPage(env);
        try {
          await bots.evaluate(startBots, { code, n: 20 });
          await host.waitForFunction(() => Object.keys(remotes).length === 22, null, { timeout: 60000 });
          await bia.evaluate(noteBlockArrivals);
          const show = await hideFirefoxPage(host);
          const relays = [], queued = [];
          try {
            await bia.waitForFunction(() => remotes.host.away === true);
            for (let i = 0; i < RELAYED_BLOCKS; i++) {
              const sentAt = await ana.evaluate((x) => { window.__tramo.setBlock(x, 20, 60, 'glass'); return performance.timeOrigin + performance.now(); }, 60 + i);
              await bia.waitForFunction((x) => window.__arrived[x], 60 + i);
              relays.push(await bia.evaluate((x) => window.__arrived[x], 60 + i) - sentAt);
              queued.push(await host.evaluate(() => inbox.length - inboxHead));
              await sleep(500);
            }
            assert.equal(await host.evaluate(() => document.hidden), true);
          } finally {
            await show();
          }
          const summary = JSON.stringify({ relays: relays.map(Math.round), queued });
          // A hidden tab wakes about once a second, later on a busy machine;
          // a host that fell behind relayed later and later (26 s within a
          // minute) while its inbox grew by a hundred messages a second.
          assert.ok(median(relays) < 2000 && Math.max(...relays) < 8000, summary);
          assert.ok(Math.max(...queued) < 1500, summary);
          await bia.waitForFunction(() => remotes.host.away === false);
          await assertNoErrors(assert, host, ana, bia);
        } finally {
          await bots.evaluate(() => { for (const b of window.__bots) b.peer.destroy(); }).catch(() => {});
          await closePages(bots);
        }
      }));
  }
});
