// One game, one tab: a second tab of the same browser never writes over the
// first one's saves. It says so and plays unsaved, or asks for the game:
// the first tab then saves, lets go and says so. Rooms in either tab change
// nothing of that.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  useRooms, roomPage, closePages, createRoom, joinRoom, worldPrint, assertNoErrors,
} from './room-fixtures.mjs';
import { storedWorlds } from './stored-fixtures.mjs';

const env = useRooms(test);
const TEXT = {
  ask: '🗂️ O jogo já está aberto em outra aba. Trazer o jogo para esta aba? A outra aba salva tudo e para de salvar. Ou jogue aqui sem salvar: nada do que fizer nesta aba fica guardado.',
  note: '🗂️ Esta aba não salva: o jogo está aberto em outra aba. Para salvar aqui: 🗂️ Jogar nesta aba.',
  gone: '🗂️ O jogo passou para outra aba: o que fizer aqui não fica mais salvo. Para trazê-lo de volta: ☰ MENU → 🗂️ Jogar nesta aba.',
  here: '🗂️ O jogo agora é desta aba: tudo o que fizer aqui fica salvo!',
};

// What the browser stores of the game, as one text.
const stored = async (page) => JSON.stringify({
  world: await page.evaluate(storedWorlds), progress: await page.evaluate(() => localStorage.getItem('tramontilia-progresso-v1')),
});
const blocks = (page, cells) => page.evaluate((cs) => cs.map(([x, y, z]) => getBlock(x, y, z)), cells);
const saved = (page) => page.evaluate(() => { flushAllSaves(); return worldWritesDone(); });
// A while of play with saving due: the savers have had their turn.
const playAWhile = (page) => page.evaluate(() => new Promise((ok) => setTimeout(ok, 4 * SAVE_EVERY_MS)));

// The second tab opens on the question; it plays here without saving.
async function secondTab(first) {
  const tab = await first.openTab();
  await tab.waitForFunction(() => confirmOpen);
  assert.deepEqual(await tab.evaluate(() => [$('confirmText').textContent, $('confirmYes').textContent, $('confirmNo').textContent]),
    [TEXT.ask, '🗂️ Jogar nesta aba', '▶ Jogar sem salvar']);
  await tab.click('#confirmNo');
  return tab;
}

test('a second tab plays without saving, its reloads change nothing stored, and it takes the game over only when the first lets go', async () => {
  const first = await roomPage(env);
  let second;
  try {
    await first.evaluate(() => { setBlock(30, 15, 30, 'glass'); giveItem('coal', 4); });
    await saved(first);
    second = await secondTab(first);
    await second.click('#playBtn');
    await second.click('#menuBtn');
    assert.deepEqual(await second.evaluate(() => [$('saveNote').textContent, $('takeGameBtn').classList.contains('hidden')]), [TEXT.note, false]);
    await second.evaluate(() => closeAllPanels());
    assert.deepEqual(await blocks(second, [[30, 15, 30]]), ['glass'], 'it shows the stored game');

    // The second tab plays; the first one's saves go on alone.
    const before = await stored(first);
    await second.evaluate(() => { setBlock(31, 15, 30, 'brick'); giveItem('diamond', 9); restartWorld(); setBlock(35, 15, 30, 'sand'); });
    await playAWhile(second);
    assert.equal(await stored(first), before);
    await first.evaluate(() => setBlock(32, 15, 30, 'gold'));
    await saved(first);
    await second.reload();
    await second.waitForFunction(() => confirmOpen);
    await second.click('#confirmNo');
    assert.deepEqual(await blocks(second, [[30, 15, 30], [31, 15, 30], [32, 15, 30], [35, 15, 30]]), ['glass', null, 'gold', null]);
    await first.reload();
    assert.deepEqual(await first.evaluate(() => [confirmOpen, inv.coal, inv.diamond]), [false, 4, 0]);
    assert.deepEqual(await blocks(first, [[30, 15, 30], [31, 15, 30], [32, 15, 30]]), ['glass', null, 'gold']);

    // The second tab asks: the first saves what it had not yet, lets go, says so.
    await first.evaluate(() => { setBlock(33, 15, 30, 'brick'); cancelSave(editsSaver, true); giveItem('emerald', 2); });
    await second.click('#playBtn');
    await second.click('#menuBtn');
    await second.click('#takeGameBtn');
    await second.waitForFunction((t) => $('toast').textContent === t, TEXT.here);
    await first.waitForFunction((t) => $('toast').textContent === t, TEXT.gone);
    assert.deepEqual(await blocks(second, [[32, 15, 30], [33, 15, 30]]), ['gold', 'brick']);
    assert.deepEqual(await second.evaluate(() => [inv.coal, inv.emerald]), [4, 2]);
    // From here on the second tab's game is the stored one, the first's is not.
    await first.evaluate(() => setBlock(34, 15, 30, 'glass'));
    await second.evaluate(() => setBlock(36, 15, 30, 'glass'));
    await playAWhile(first);
    await saved(second);
    await first.reload();
    await first.waitForFunction(() => confirmOpen);
    await first.click('#confirmNo');
    assert.deepEqual(await blocks(first, [[33, 15, 30], [34, 15, 30], [36, 15, 30]]), ['brick', null, 'glass']);
    await assertNoErrors(assert, first, second);
  } finally {
    await closePages(second, first);
  }
});

test('two tabs in rooms of their own, or one in a room and one alone, never put one tab\'s world in the other\'s saves', async () => {
  const hostA = await roomPage(env, { edits: { '50,16,50': 'brick' } });
  const hostB = await roomPage(env, { edits: { '52,16,50': 'sand' } });
  const first = await roomPage(env);
  let second;
  try {
    const codeA = await createRoom(hostA, 'Ana');
    const codeB = await createRoom(hostB, 'Bia');
    await first.evaluate(() => { setBlock(30, 15, 30, 'glass'); giveItem('coal', 4); });
    await saved(first);
    const own = await first.evaluate(() => JSON.stringify({ edits, progress: collectProgress() }));
    second = await secondTab(first);

    // One tab in a stranger's room, the other alone.
    await joinRoom(second, codeA, 'Estranho');
    await second.evaluate(() => window.__tramo.setBlock(51, 20, 50, 'gold'));
    await first.evaluate(() => setBlock(31, 15, 30, 'glass'));
    await saved(first);
    await playAWhile(second);
    await first.reload();
    assert.deepEqual(await blocks(first, [[30, 15, 30], [31, 15, 30], [50, 16, 50], [51, 20, 50]]), ['glass', 'glass', null, null]);
    assert.equal(await first.evaluate(() => $('homeBtn').classList.contains('hidden')), true, 'no other world is offered');
    await second.click('#mpLeave');

    // Both in rooms of their own.
    await joinRoom(first, codeB, 'Eu');
    await joinRoom(second, codeA, 'Estranho');
    await first.evaluate(() => window.__tramo.setBlock(53, 20, 50, 'gold'));
    await second.evaluate(() => window.__tramo.setBlock(54, 20, 50, 'gold'));
    await hostB.waitForFunction(() => getBlock(53, 20, 50) === 'gold');
    await saved(first);
    await playAWhile(second);
    const roomB = await worldPrint(first);
    await first.reload();
    assert.equal(await worldPrint(first), roomB, 'the first tab plays on in its own room\'s world');
    await second.reload();
    await second.waitForFunction(() => confirmOpen);
    await second.click('#confirmNo');
    assert.equal(await worldPrint(second), roomB, 'the second tab shows what the first one stored');
    // The first tab's own game is kept, whole.
    await first.click('#playBtn');
    await first.evaluate(() => setPaused(true));
    await first.click('#menuBtn');
    await first.click('#homeBtn');
    await first.click('#confirmYes');
    await first.waitForFunction(() => $('toast').textContent.startsWith('🏠 De volta'));
    const back = await first.evaluate(() => JSON.parse(JSON.stringify({ edits, progress: collectProgress() })));
    assert.deepEqual(back.edits, { ...JSON.parse(own).edits, '31,15,30': 'glass' });
    assert.equal(back.progress.inv.coal, 4);
    await assertNoErrors(assert, hostA, hostB, first, second);
  } finally {
    await closePages(second, first, hostA, hostB);
  }
});
