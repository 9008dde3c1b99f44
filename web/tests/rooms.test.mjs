// Online rooms between real pages: separate browser contexts talking over
// loopback WebRTC through a local PeerJS signalling server. Making and
// joining rooms, and peers of two engines, are in joining.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  useRooms, roomPage, closePages, createRoom, joinRoom, recordMessages, worldPrint, assertNoErrors,
} from './room-fixtures.mjs';
import { UNPACKABLE_POS, BAD_POS, BAD_BLOCKS } from './room-cases.mjs';

const env = useRooms(test);

const CLOSED = '😢 A sala fechou (o dono saiu). Crie outra sala!';

// n saved edits on one layer high above the ground (air there, so a
// removal is as valid as a block), plus entries no page may apply.
function manyEdits(n) {
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  const map = {};
  for (let i = 0; i < n; i++) map[`${40 + (i % 100)},16,${40 + Math.floor(i / 100)}`] = kinds[i % kinds.length];
  Object.assign(map, { '192,10,10': 'stone', '1.5,10,10': 'stone', '20,18,20': 'unobtanium' });
  return map;
}

const blockAt = (page, x, y, z) => page.evaluate(([x, y, z]) => getBlock(x, y, z), [x, y, z]);
const waitBlock = (page, [x, y, z], type) =>
  page.waitForFunction(([x, y, z, type]) => getBlock(x, y, z) === type, [x, y, z, type]);
const remotesOf = (page) => page.evaluate(() => JSON.parse(JSON.stringify(remotes)));
const got = (page, kind) => page.evaluate((kind) => window.__got.filter((m) => m && m.t === kind), kind);
const status = (page) => page.evaluate(() => $('mpStatus').textContent);

test('a guest takes over the host world with its 5,000 edits, and block edits reach every other page once', async () => {
  const host = await roomPage(env, { edits: manyEdits(5000) });
  const ana = await roomPage(env, { edits: { '30,15,30': 'stone', '41,16,40': 'brick' } });
  const bia = await roomPage(env);
  try {
    assert.equal(await blockAt(ana, 30, 15, 30), 'stone');
    const code = await createRoom(host, 'Dona');
    await joinRoom(ana, code.toLowerCase(), 'Ana');

    // The whole world is the host's: its edits in, the guest's own gone.
    assert.equal(await worldPrint(ana), await worldPrint(host));
    assert.equal(await ana.evaluate(() => Object.keys(edits).length), 5000);
    assert.equal(await host.evaluate(() => Object.keys(edits).length), 5003);
    assert.equal(await blockAt(ana, 30, 15, 30), null);
    assert.equal(await blockAt(ana, 41, 16, 40), 'glass');
    assert.equal(await status(ana), `✅ Você entrou na sala ${code}! Jogando junto 🎉`);
    assert.equal(await ana.evaluate(() => $('toast').textContent), '🌐 Você entrou na sala! O mundo é o do seu amigo.');

    // The third player hears of the others from the host's welcome.
    const anaId = await ana.evaluate(() => mp.myId);
    await ana.evaluate(() => { window.__tramo.setPos(40.5, 9, 41.5); mpSendAll(mpMyState()); });
    await host.waitForFunction((id) => remotes[id] && remotes[id].x === 40.5, anaId);
    const biaId = await joinRoom(bia, code, 'Bia');
    const seen = await remotesOf(bia);
    assert.deepEqual(Object.keys(seen).sort(), [anaId, 'host'].sort());
    assert.deepEqual([seen.host.name, seen.host.color], ['Dona', 0]);
    assert.deepEqual([seen[anaId].name, seen[anaId].color, seen[anaId].x, seen[anaId].z], ['Ana', 1, 40.5, 41.5]);
    assert.equal(await bia.evaluate(() => mp.myColor), 2);
    await ana.waitForFunction((id) => remotes[id] && remotes[id].name === 'Bia', biaId);
    assert.equal(await ana.evaluate(() => $('toast').textContent), '👋 Bia entrou na sala!');
    assert.equal(await host.evaluate(() => $('toast').textContent), '👋 Bia entrou na sala!');
    assert.equal(await host.evaluate(() => $('mpPlayers').textContent), '👥 Na sala: Dona, Ana, Bia');

    for (const p of [host, ana, bia]) await recordMessages(p);
    await ana.evaluate(() => window.__tramo.setBlock(50, 20, 50, 'glass'));
    await waitBlock(host, [50, 20, 50], 'glass');
    await waitBlock(bia, [50, 20, 50], 'glass');
    await host.evaluate(() => window.__tramo.setBlock(51, 20, 50, 'stone'));
    await bia.evaluate(() => window.__tramo.setBlock(50, 20, 50, null));
    for (const p of [host, ana]) await waitBlock(p, [50, 20, 50], null);
    await waitBlock(ana, [51, 20, 50], 'stone');
    await waitBlock(bia, [51, 20, 50], 'stone');
    // Nobody hears its own change back; relayed copies name their author.
    const plain = (ms) => ms.map(({ x, type, id }) => ({ x, type, id }));
    assert.deepEqual(plain(await got(ana, 'block')), [{ x: 51, type: 'stone', id: undefined }, { x: 50, type: '', id: biaId }]);
    assert.deepEqual(plain(await got(bia, 'block')), [{ x: 50, type: 'glass', id: anaId }, { x: 51, type: 'stone', id: undefined }]);
    assert.deepEqual(plain(await got(host, 'block')), [{ x: 50, type: 'glass', id: undefined }, { x: 50, type: '', id: undefined }]);

    // The guest's store now holds the room's world, written a moment after the last change.
    await ana.waitForFunction(() => (localStorage.getItem(EDITS_KEY) || '').includes('"51,20,50"'));
    const stored = await ana.evaluate(() => JSON.parse(localStorage.getItem(EDITS_KEY)));
    assert.equal(Object.keys(stored).length, 5002);
    assert.equal(stored['30,15,30'], undefined);

    // A new world on the host is the host's alone.
    await host.evaluate(() => restartWorld());
    assert.equal(await blockAt(host, 51, 20, 50), null);
    assert.equal(await blockAt(ana, 51, 20, 50), 'stone');
    assert.equal(await host.evaluate(() => mp.role), 'host');
    await assertNoErrors(assert, host, ana, bia);
  } finally {
    await closePages(host, ana, bia);
  }
});

const MALFORMED = [null, 7, 'oi', [], {}, { t: 'zzz' }, { t: 5 },
  { t: 'welcome', id: 'x', edits: { '60,20,60': 'stone' } }, { t: 'join', id: 'intruso', name: 'X' },
  { t: 'mods', world: { sky: '#000000' } }];

test('the host relays with the sender\'s own id; invalid and malformed messages change nothing', async () => {
  const host = await roomPage(env, { query: '' });
  const ana = await roomPage(env);
  const bia = await roomPage(env);
  try {
    const code = await createRoom(host, 'Dona');
    const anaId = await joinRoom(ana, code, 'Ana');
    const biaId = await joinRoom(bia, code, '<i>Cris</i>');
    // No keep-alives here: every position a page hears is one the test sent.
    for (const p of [host, ana, bia]) await p.evaluate(() => { window.sendKeepAlive = () => {}; });
    for (const p of [host, ana, bia]) await recordMessages(p);
    const send = (fromPage, msgs) => fromPage.evaluate((msgs) => { for (const m of msgs) mp.hostConn.send(m); }, msgs);
    const good = await ana.evaluate(() => Object.assign(mpMyState(), { x: 33.5, z: 34.5, name: 'Ana de Tal Nome Comprido' }));

    // A position claiming another guest's id is stored and relayed as the sender's.
    await send(ana, [Object.assign({}, good, { id: biaId })]);
    await host.waitForFunction((id) => remotes[id].x === 33.5, anaId);
    await bia.waitForFunction((id) => remotes[id] && remotes[id].x === 33.5, anaId);
    assert.equal((await remotesOf(host))[biaId].x, 12.5);
    assert.equal((await remotesOf(host))[anaId].name, 'Ana de Tal Nom');
    assert.deepEqual((await got(bia, 'pos')).filter((m) => m.x === 33.5).map((m) => m.id), [anaId]);

    // Bad positions, bad blocks and messages of no use are all dropped; a
    // good block after them shows they were read.
    const before = { host: await remotesOf(host), bia: await remotesOf(bia), edits: await host.evaluate(() => Object.keys(edits).length) };
    const cell = [60, 20, 60];
    const was = await blockAt(host, ...cell);
    const badPos = BAD_POS.map(([, change]) => Object.assign({}, good, { x: 70.5 }, change));
    await host.evaluate(([id, msgs]) => { for (const m of msgs) hostReceive(id, m); },
      [anaId, UNPACKABLE_POS.map(([, change]) => Object.assign({}, good, change))]);
    await send(ana, [...badPos, ...BAD_BLOCKS.map((b) => Object.assign({ t: 'block' }, b)), ...MALFORMED,
      { t: 'block', x: 61, y: 20, z: 60, type: 'glass' }]);
    await waitBlock(host, [61, 20, 60], 'glass');
    await waitBlock(bia, [61, 20, 60], 'glass');
    assert.deepEqual(await remotesOf(host), before.host);
    assert.deepEqual(await remotesOf(bia), before.bia);
    assert.equal(await blockAt(host, ...cell), was);
    assert.equal(await blockAt(bia, ...cell), was);
    assert.equal(await host.evaluate(() => Object.keys(edits).length), before.edits + 1);
    assert.deepEqual((await got(bia, 'pos')).filter((m) => m.x !== 33.5).length, 0, 'no bad position was relayed');
    assert.deepEqual(await bia.evaluate(() => window.__got.filter((m) => m && m.t === 'block').length), 1);
    assert.equal(await host.evaluate(() => effMods.sky), null);

    // And the other way: bad messages from the host change nothing on a guest.
    const guestBefore = await remotesOf(ana);
    await host.evaluate((id) => {
      const conn = mp.conns[id];
      for (const m of [null, { t: 'pos', x: NaN, y: 1, z: 1 }, { t: 'block', x: 192, y: 1, z: 1, type: 'stone' },
        { t: 'welcome', id: 5 }, { t: 'join' }, { t: 'bye', id: 5 }, { t: 'mods', world: 'rosa' }, 'oi']) conn.send(m);
      window.__tramo.setBlock(62, 20, 60, 'sand');
    }, anaId);
    await waitBlock(ana, [62, 20, 60], 'sand');
    assert.deepEqual(await remotesOf(ana), guestBefore);
    assert.equal(await ana.evaluate(() => effMods.sky), null);

    // Peer names enter the page as text only.
    assert.equal(await host.evaluate(() => $('mpPlayers').textContent), '👥 Na sala: Dona, Ana, <i>Cris</i>');
    assert.equal(await host.evaluate(() => document.querySelectorAll('#mpBox i, #nameTags i').length), 0);
    await host.waitForFunction(() => [...$('nameTags').children].some((el) => el.textContent === '<i>Cris</i>'));

    // A goodbye claiming another's id takes its sender out, nobody else.
    await send(ana, [{ t: 'bye', id: biaId }]);
    await bia.waitForFunction((id) => !(id in remotes), anaId);
    assert.equal(await bia.evaluate(() => $('toast').textContent), '👋 Ana de Tal Nom saiu da sala.');
    assert.deepEqual(Object.keys(await remotesOf(host)), [biaId]);
    assert.equal(await bia.evaluate(() => mp.role), 'guest');
    await assertNoErrors(assert, host, ana, bia);
  } finally {
    await closePages(host, ana, bia);
  }
});

test('a guest leaving is announced to the others; the host leaving closes the room for every guest', async () => {
  const host = await roomPage(env);
  const ana = await roomPage(env);
  const bia = await roomPage(env);
  try {
    const code = await createRoom(host, 'Dona');
    const anaId = await joinRoom(ana, code, 'Ana');
    await joinRoom(bia, code, 'Bia');
    await host.click('#mpCopy');
    assert.equal(await status(host), `📋 Código ${code} copiado! Mande para o seu amigo.`);

    await ana.evaluate(() => window.__tramo.setBlock(70, 20, 70, 'glass'));
    await waitBlock(host, [70, 20, 70], 'glass');
    const world = await worldPrint(ana);
    await ana.click('#mpLeave');
    assert.equal(await status(ana), '🚪 Você saiu da sala.');
    // A guest's own world waits, kept aside, for it to come back.
    assert.equal(await ana.evaluate(() => $('toast').textContent), '🚪 Você saiu da sala. Seu mundo ficou guardado: ☰ MENU → 🏠 Voltar ao meu mundo.');
    await host.waitForFunction((id) => !(id in remotes), anaId);
    await bia.waitForFunction((id) => !(id in remotes), anaId);
    assert.equal(await host.evaluate(() => $('toast').textContent), '👋 Ana saiu da sala.');
    assert.equal(await worldPrint(ana), world, 'the room\'s world stays with the guest');

    await host.click('#mpLeave');
    await bia.waitForFunction((text) => $('mpStatus').textContent === text, CLOSED);
    for (const p of [host, ana, bia]) {
      const state = await p.evaluate(() => ({
        role: mp.role, remotes: Object.keys(remotes).length, players: $('mpPlayers').textContent,
        locked: ['mpCreate', 'mpJoin', 'mpCode'].some((id) => $(id).disabled),
        shown: ['mpRoom', 'mpLeave'].some((id) => !$(id).classList.contains('hidden')),
      }));
      assert.deepEqual(state, { role: null, remotes: 0, players: '', locked: false, shown: false });
    }
    await assertNoErrors(assert, host, ana, bia);
  } finally {
    await closePages(host, ana, bia);
  }
});

test('the host\'s world mods reach its guests, follow the host\'s switches and end with the room', async () => {
  const host = await roomPage(env);
  const guest = await roomPage(env);
  try {
    await host.evaluate(() => toggleMod('doces'));
    await guest.evaluate(() => { toggleMod('superpulo'); toggleMod('noiteeterna'); });
    const code = await createRoom(host, 'Dona');
    await joinRoom(guest, code, 'Ana');
    const effects = () => guest.evaluate(() => ({ sky: effMods.sky, blocks: effMods.blocks, daylock: effMods.daylock, apples: effMods.apples, jump: effMods.jump }));
    assert.deepEqual(await effects(), { sky: '#ffd6ec', blocks: 'candy', daylock: null, apples: false, jump: 2.2 });

    await host.evaluate(() => toggleMod('chuva'));
    assert.equal(await host.evaluate(() => $('toast').textContent), '🧩 🍎 Chuva de Maçãs ligado para a sala toda!');
    await guest.waitForFunction(() => effMods.apples === true);
    assert.equal(await guest.evaluate(() => $('toast').textContent), '🧩 Os mods do mundo da sala foram atualizados!');
    await host.evaluate(() => toggleMod('doces'));
    await guest.waitForFunction(() => effMods.sky === null);
    assert.deepEqual(await effects(), { sky: null, blocks: null, daylock: null, apples: true, jump: 2.2 });

    await guest.click('#mpLeave');
    assert.deepEqual(await effects(), { sky: null, blocks: null, daylock: 'night', apples: false, jump: 2.2 });
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});
