// Rooms never cost a guest its own game: kept aside before the guest says
// hello (its world stays where it is stored, once), kept through reloads
// and later rooms, and brought back whole by "🏠 Voltar ao meu mundo" once
// outside the room; where it cannot be kept the host never hears of the
// guest. Older copies kept whole in local storage still come back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  useRooms, roomPage, closePages, createRoom, joinRoom, worldPrint, assertNoErrors, recordMessages,
} from './room-fixtures.mjs';
import { changeEverything, PROGRESS_KEY } from './progress-fixtures.mjs';
import { fillWorld, storedChars, storedWorlds } from './stored-fixtures.mjs';

const env = useRooms(test);
const KEPT_KEY = 'tramontilia-guardado-v1';
const OWN_EDITS = { '30,15,30': 'stone', '31,15,30': 'glass', '12,6,15': 'plank' };

// The guest's whole game, as far as the room could touch it (members in
// cell order: a world put back from its records has them so).
const ownGame = (page) => page.evaluate(() => JSON.stringify({
  edits: Object.fromEntries(Object.entries(edits).sort(([a], [b]) => (a < b ? -1 : 1))), progress: collectProgress(),
}));
const homeShown = (page) => page.evaluate(() => !$('homeBtn').classList.contains('hidden'));

async function leave(page) {
  await page.click('#mpLeave');
  await page.waitForFunction(() => !mp.role);
}

// Home through the menu, after the question; resolves with the toast.
async function goHomeFromMenu(page) {
  await page.evaluate(() => { $('toast').textContent = ''; });
  await page.click('#menuBtn');
  await page.click('#homeBtn');
  assert.equal(await page.text('#confirmText'),
    '🏠 Voltar ao seu mundo? Você volta com o mundo, a mochila, as estrelas e o dia de quando entrou na sala; o que fez no mundo da sala fica para trás.');
  await page.click('#confirmYes');
  await page.waitForFunction(() => $('toast').textContent !== '');
  return page.text('#toast');
}

test('a guest keeps its own world and progress aside while in rooms and brings them back exactly', async () => {
  const host = await roomPage(env, { edits: { '50,16,50': 'brick', '30,15,30': 'sand' } });
  const guest = await roomPage(env, { edits: OWN_EDITS });
  try {
    await guest.evaluate(changeEverything);
    const own = await ownGame(guest);
    const ownEdits = JSON.parse(own).edits;
    const ownPrint = await worldPrint(guest);
    assert.equal(await homeShown(guest), false, 'nothing is kept before a room');

    const code = await createRoom(host, 'Dona');
    await joinRoom(guest, code, 'Ana');
    assert.equal(await worldPrint(guest), await worldPrint(host), 'in the room the world is the host\'s');
    const inRoom = await guest.evaluate(() => ({ home: !$('homeBtn').classList.contains('hidden'), progress: JSON.stringify(collectProgress()) }));
    assert.equal(inRoom.home, false, 'no way home from inside the room');
    assert.equal(inRoom.progress, JSON.stringify(JSON.parse(own).progress),
      'backpack, needs and stars stay the guest\'s own in the room');

    // The room's world is everyone's: no game file replaces it, on either side.
    const file = { name: 'Meu.tramontilia', bytes: Buffer.from(await guest.evaluate(() => gameFileText())) };
    for (const page of [guest, host]) {
      const print = await worldPrint(page);
      await page.evaluate(() => { $('toast').textContent = ''; });
      await page.chooseFile('#gameFile', file);
      await page.waitForFunction(() => $('toast').textContent !== '');
      assert.deepEqual(await page.evaluate(() => [$('toast').textContent, confirmOpen]),
        ['🌐 Saia da sala antes de abrir um jogo de arquivo: o mundo da sala é de todos!', false]);
      assert.equal(await worldPrint(page), print);
    }

    // Building in the room: the room's world is what the guest now stores,
    // and the own world is stored once, beside it, with the progress of
    // when the guest joined.
    await guest.evaluate(() => { window.__tramo.setBlock(51, 20, 50, 'glass'); giveItem('gold', 3); });
    await host.waitForFunction(() => getBlock(51, 20, 50) === 'glass');
    await guest.waitForFunction(() => (localStorage.getItem(EDITS_KEY) || '').includes('"51,20,50"'));
    const stored = await guest.evaluate(storedWorlds);
    assert.equal(stored.local['30,15,30'], 'sand', 'the local edits are the room\'s');
    assert.equal(Object.keys(stored.slots).length, 1, 'one world in the database: the own one');
    assert.deepEqual(stored.slots[stored.pointer.guardado.mundo], ownEdits);
    assert.deepEqual(stored.pointer.guardado.progresso, JSON.parse(own).progress);
    assert.equal(await guest.evaluate((key) => localStorage.getItem(key), KEPT_KEY), null, 'no copy of it in local storage');

    await leave(guest);
    assert.equal(await guest.text('#toast'), '🚪 Você saiu da sala. Seu mundo ficou guardado: ☰ MENU → 🏠 Voltar ao meu mundo.');
    assert.equal(await homeShown(guest), true);
    assert.equal(await guest.evaluate(() => getBlock(51, 20, 50)), 'glass', 'the guest plays on in the room\'s world');

    // A second room finds the own game kept and leaves it so; so does a reload.
    await joinRoom(guest, code, 'Ana');
    await leave(guest);
    await guest.reload();
    assert.equal(await homeShown(guest), true);
    assert.equal(await guest.evaluate(() => [getBlock(51, 20, 50), inv.gold]).then(String), 'glass,3');

    // Home, through the menu, after a question.
    await guest.click('#playBtn');
    await guest.evaluate(() => setPaused(true));
    assert.equal(await goHomeFromMenu(guest), '🏠 De volta ao seu mundo! Tudo como você deixou.');
    assert.equal(await homeShown(guest), false);
    assert.equal(await ownGame(guest), own);
    assert.equal(await worldPrint(guest), ownPrint);
    const home = await guest.evaluate(storedWorlds);
    assert.equal(home.pointer.guardado, null);
    assert.deepEqual(Object.keys(home.slots), [home.pointer.mundo], 'the room\'s copy is gone');
    // Stored again as the game: a reload keeps it.
    await guest.reload();
    await guest.evaluate(() => setPaused(true));
    assert.equal(await worldPrint(guest), ownPrint);
    assert.deepEqual(await guest.evaluate(() => edits), ownEdits);
    assert.equal(await guest.evaluate((key) => localStorage.getItem(key), PROGRESS_KEY), JSON.stringify(JSON.parse(own).progress));
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});

test('a guest with a big world of its own joins a big room, plays, leaves and reloads with nothing lost', async () => {
  const host = await roomPage(env);
  const guest = await roomPage(env);
  try {
    await host.evaluate(fillWorld, [200000, 1]);
    await guest.evaluate(fillWorld, 110000);
    await guest.evaluate(() => { giveItem('coal', 4); flushAllSaves(); return saveEditsNow(); });
    const own = await ownGame(guest);
    const ownPrint = await worldPrint(guest);
    const code = await createRoom(host, 'Dona');
    await joinRoom(guest, code, 'Ana');
    assert.equal(await worldPrint(guest), await worldPrint(host));
    // Two blocks in the room, one after leaving it.
    await guest.evaluate(() => { window.__tramo.setBlock(60, 21, 60, 'gold'); window.__tramo.setBlock(61, 21, 60, 'gold'); });
    await host.waitForFunction(() => getBlock(61, 21, 60) === 'gold');
    await leave(guest);
    await guest.evaluate(() => window.__tramo.setBlock(62, 21, 60, 'gold'));
    const roomCopy = await worldPrint(guest);
    assert.ok(await guest.evaluate(storedChars) < 600 * 1024, 'local storage keeps little of either world');
    await guest.reload();
    assert.deepEqual(await guest.evaluate(() => [60, 61, 62].map((x) => getBlock(x, 21, 60))), ['gold', 'gold', 'gold']);
    assert.equal(await worldPrint(guest), roomCopy);
    assert.equal(await guest.evaluate(() => window.__tramo.state().edits), 200003);
    await guest.click('#playBtn');
    await guest.evaluate(() => setPaused(true));
    assert.equal(await goHomeFromMenu(guest), '🏠 De volta ao seu mundo! Tudo como você deixou.');
    assert.equal(await ownGame(guest), own);
    await guest.reload();
    assert.equal(await worldPrint(guest), ownPrint);
    assert.equal(await guest.evaluate(() => [window.__tramo.state().edits, inv.coal]).then(String), '110000,4');
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});

// Before the page's scripts: the database does not open and, with
// `refuseCopy`, local storage refuses the kept copy.
function noDatabase(refuseCopy) {
  IDBFactory.prototype.open = function () { throw new DOMException('proibido', 'SecurityError'); };
  if (!refuseCopy) return;
  const set = Storage.prototype.setItem;
  Storage.prototype.setItem = function (k, v) {
    if (k === 'tramontilia-guardado-v1') throw new DOMException('cheio', 'QuotaExceededError');
    return set.call(this, k, v);
  };
}

test('a guest whose own game cannot be kept anywhere stays out before saying hello, so the room never announces it', async () => {
  const host = await roomPage(env, { edits: { '50,16,50': 'brick' } });
  const guest = await roomPage(env, { edits: OWN_EDITS, initScript: noDatabase, initArg: true });
  try {
    const print = await worldPrint(guest);
    const stored = await guest.evaluate(() => localStorage.getItem(EDITS_KEY));
    const code = await createRoom(host, 'Dona');
    await recordMessages(host);
    await host.evaluate(() => { $('toast').textContent = ''; });
    await guest.fill('#mpName', 'Ana');
    await guest.fill('#mpCode', code);
    await guest.click('#mpJoin');
    await guest.waitForFunction(() => $('mpStatus').textContent.startsWith('😢 Não coube o seu mundo'));
    assert.equal(await guest.text('#mpStatus'),
      '😢 Não coube o seu mundo no navegador para guardar antes de entrar na sala. Salve seu jogo em arquivo (☰ MENU) e tente de novo!');
    assert.equal(await guest.evaluate(() => mp.role), null);
    assert.equal(await worldPrint(guest), print);
    assert.equal(await guest.evaluate(() => localStorage.getItem(EDITS_KEY)), stored);
    assert.deepEqual(await host.evaluate(() => [window.__got.length, Object.keys(remotes).length, $('toast').textContent]), [0, 0, '']);
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});

test('without the database the own game is copied to local storage before hello, and its edits are not kept twice', async () => {
  const host = await roomPage(env, { edits: { '50,16,50': 'brick' } });
  const guest = await roomPage(env, { edits: OWN_EDITS, initScript: noDatabase, initArg: false });
  try {
    await guest.evaluate(() => { giveItem('coal', 4); flushAllSaves(); });
    const own = await ownGame(guest);
    const code = await createRoom(host, 'Dona');
    await joinRoom(guest, code, 'Ana');
    const kept = await guest.evaluate(() => [localStorage.getItem('tramontilia-guardado-v1'), JSON.parse(localStorage.getItem(EDITS_KEY))]);
    assert.deepEqual(JSON.parse(kept[0]).edits, JSON.parse(own).edits);
    assert.equal((kept[1] || {})['30,15,30'], undefined, 'the own edits are in the copy alone');
    await guest.waitForFunction(() => localStorage.getItem(EDITS_KEY) === '{"50,16,50":"brick"}');
    await guest.evaluate(() => window.__tramo.setBlock(51, 20, 50, 'glass'));
    await guest.waitForFunction(() => (localStorage.getItem(EDITS_KEY) || '').includes('"51,20,50"'));
    await leave(guest);
    await guest.click('#playBtn');
    await guest.evaluate(() => setPaused(true));
    assert.equal(await goHomeFromMenu(guest), '🏠 De volta ao seu mundo! Tudo como você deixou.');
    assert.equal(await ownGame(guest), own);
    assert.deepEqual(await guest.evaluate(() => [localStorage.getItem('tramontilia-guardado-v1'), JSON.parse(localStorage.getItem(EDITS_KEY))]),
      [null, OWN_EDITS]);
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});

// An older version's saves: the world and progress of a room's copy, and
// the own game kept whole under KEPT_KEY.
function storeOldSaves([world, progress, kept]) {
  if (sessionStorage.getItem('old-saves')) return;
  sessionStorage.setItem('old-saves', '1');
  localStorage.setItem('tramontilia-edits-v1', world);
  localStorage.setItem('tramontilia-progresso-v1', progress);
  localStorage.setItem('tramontilia-guardado-v1', kept);
}

test('an older version\'s saves load as they are, its kept game comes home and only then is its copy let go', async () => {
  const keptGame = { edits: { '40,15,40': 'glowstone' }, progress: { day: 7, hour: 12, inv: { diamond: 2 }, stars: 1, questIndex: 1 } };
  const old = [JSON.stringify({ '41,15,41': 'glass' }), JSON.stringify({ day: 3, hour: 9, inv: { emerald: 5 } }), JSON.stringify(keptGame)];
  const page = await roomPage(env, { initScript: storeOldSaves, initArg: old });
  try {
    assert.deepEqual(await page.evaluate(() => [getBlock(41, 15, 41), getBlock(40, 15, 40), day, inv.emerald]), ['glass', null, 3, 5]);
    assert.equal(await homeShown(page), true);
    await page.click('#playBtn');
    await page.evaluate(() => setPaused(true));
    assert.equal(await goHomeFromMenu(page), '🏠 De volta ao seu mundo! Tudo como você deixou.');
    assert.deepEqual(await page.evaluate(() => [getBlock(41, 15, 41), getBlock(40, 15, 40), day, inv.diamond, stars]), [null, 'glowstone', 7, 2, 1]);
    assert.equal(await page.evaluate(() => localStorage.getItem('tramontilia-guardado-v1')), null);
    await page.reload();
    assert.deepEqual(await page.evaluate(() => [getBlock(40, 15, 40), day, window.__tramo.state().edits]), ['glowstone', 7, 1]);
    assert.equal(await homeShown(page), false);
    await assertNoErrors(assert, page);
  } finally {
    await page.close();
  }
});
