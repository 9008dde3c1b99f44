// Rooms never cost a guest its own game: kept aside before the room's world
// replaces it, kept through reloads and later rooms, and brought back whole
// by "🏠 Voltar ao meu mundo" once outside the room.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useRooms, roomPage, closePages, createRoom, joinRoom, worldPrint, assertNoErrors } from './room-fixtures.mjs';
import { changeEverything, PROGRESS_KEY } from './progress-fixtures.mjs';

const env = useRooms(test);
const KEPT_KEY = 'tramontilia-guardado-v1';
const OWN_EDITS = { '30,15,30': 'stone', '31,15,30': 'glass', '12,6,15': 'plank' };

// The guest's whole game, as far as the room could touch it.
const ownGame = (page) => page.evaluate(() => JSON.stringify({ edits, progress: collectProgress() }));
const homeShown = (page) => page.evaluate(() => !$('homeBtn').classList.contains('hidden'));

async function leave(page) {
  await page.click('#mpLeave');
  await page.waitForFunction(() => !mp.role);
}

test('a guest keeps its own world and progress aside while in rooms and brings them back exactly', async () => {
  const host = await roomPage(env, { edits: { '50,16,50': 'brick', '30,15,30': 'sand' } });
  const guest = await roomPage(env, { edits: OWN_EDITS });
  try {
    await guest.evaluate(changeEverything);
    const own = await ownGame(guest);
    const ownPrint = await worldPrint(guest);
    assert.equal(await homeShown(guest), false, 'nothing is kept before a room');

    const code = await createRoom(host, 'Dona');
    await joinRoom(guest, code, 'Ana');
    assert.equal(await worldPrint(guest), await worldPrint(host), 'in the room the world is the host\'s');
    const inRoom = await guest.evaluate((key) => ({
      kept: localStorage.getItem(key), home: !$('homeBtn').classList.contains('hidden'),
      progress: JSON.stringify(collectProgress()),
    }), KEPT_KEY);
    assert.equal(inRoom.kept, own, 'the own game is kept aside before the welcome replaced it');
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

    // Building in the room: the room's world is what the guest now stores.
    await guest.evaluate(() => { window.__tramo.setBlock(51, 20, 50, 'glass'); giveItem('gold', 3); });
    await host.waitForFunction(() => getBlock(51, 20, 50) === 'glass');
    await guest.waitForFunction(() => (localStorage.getItem(EDITS_KEY) || '').includes('"51,20,50"'));
    await leave(guest);
    assert.equal(await guest.text('#toast'), '🚪 Você saiu da sala. Seu mundo ficou guardado: ☰ MENU → 🏠 Voltar ao meu mundo.');
    assert.equal(await homeShown(guest), true);
    assert.equal(await guest.evaluate(() => getBlock(51, 20, 50)), 'glass', 'the guest plays on in the room\'s world');

    // A second room finds the own game kept and leaves it so; so does a reload.
    await joinRoom(guest, code, 'Ana');
    await leave(guest);
    await guest.reload();
    assert.equal(await guest.evaluate((key) => localStorage.getItem(key), KEPT_KEY), own);
    assert.equal(await homeShown(guest), true);
    assert.equal(await guest.evaluate(() => [getBlock(51, 20, 50), inv.gold]).then(String), 'glass,3');

    // Home, through the menu, after a question.
    await guest.click('#playBtn');
    await guest.evaluate(() => setPaused(true));
    await guest.click('#menuBtn');
    await guest.click('#homeBtn');
    assert.equal(await guest.text('#confirmText'),
      '🏠 Voltar ao seu mundo? Você volta com o mundo, a mochila, as estrelas e o dia de quando entrou na sala; o que fez no mundo da sala fica para trás.');
    await guest.click('#confirmYes');
    assert.equal(await guest.text('#toast'), '🏠 De volta ao seu mundo! Tudo como você deixou.');
    const back = await guest.evaluate((key) => ({ kept: localStorage.getItem(key), home: !$('homeBtn').classList.contains('hidden') }), KEPT_KEY);
    assert.deepEqual(back, { kept: null, home: false });
    assert.equal(await ownGame(guest), own);
    assert.equal(await worldPrint(guest), ownPrint);
    // Stored again as the game: a reload keeps it.
    await guest.reload();
    await guest.evaluate(() => setPaused(true));
    assert.equal(await worldPrint(guest), ownPrint);
    assert.equal(await guest.evaluate(() => JSON.stringify(edits)), JSON.stringify(JSON.parse(own).edits));
    assert.equal(await guest.evaluate((key) => localStorage.getItem(key), PROGRESS_KEY), JSON.stringify(JSON.parse(own).progress));
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});

// Storage too full for the kept copy: writing to the kept key fails.
function fullStorage(key) {
  const set = Storage.prototype.setItem;
  Storage.prototype.setItem = function (k, v) {
    if (k === key) throw new DOMException('full', 'QuotaExceededError');
    return set.call(this, k, v);
  };
}

test('a guest whose own game cannot be kept aside stays out of the room with its world as it was', async () => {
  const host = await roomPage(env, { edits: { '50,16,50': 'brick' } });
  const guest = await roomPage(env, { edits: OWN_EDITS, initScript: fullStorage, initArg: KEPT_KEY });
  try {
    const print = await worldPrint(guest);
    const stored = await guest.evaluate(() => localStorage.getItem(EDITS_KEY));
    const code = await createRoom(host, 'Dona');
    await guest.fill('#mpName', 'Ana');
    await guest.fill('#mpCode', code);
    await guest.click('#mpJoin');
    await guest.waitForFunction(() => $('mpStatus').textContent.startsWith('😢 Não coube o seu mundo'));
    assert.equal(await guest.text('#mpStatus'),
      '😢 Não coube o seu mundo no navegador para guardar antes de entrar na sala. Salve seu jogo em arquivo (☰ MENU) e tente de novo!');
    assert.equal(await guest.evaluate(() => mp.role), null);
    assert.equal(await worldPrint(guest), print);
    assert.equal(await guest.evaluate(() => localStorage.getItem(EDITS_KEY)), stored);
    await assertNoErrors(assert, host, guest);
  } finally {
    await closePages(host, guest);
  }
});
