// A game in a file: saved from the menu, opened in the same or the other
// browser engine after a confirmation; files that are no game, damaged,
// newer or too big are refused with nothing changed; hostile contents are
// checked like stored data and never reach the page as markup.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, openGame, ENGINES, assertNoPageErrors } from './harness.mjs';
import { changeEverything, PROGRESS_KEY } from './progress-fixtures.mjs';
import { worldPrint } from './room-fixtures.mjs';

const env = useGame(test);

const MSG = {
  notGame: '😅 Esse arquivo não é um jogo salvo do Tramontília. Escolha um arquivo .tramontilia!',
  damaged: '😢 Esse jogo salvo está quebrado: o arquivo foi cortado ou mexido. Tente outra cópia!',
  newer: '😅 Esse jogo foi salvo numa versão mais nova do Tramontília. Atualize o jogo para abrir!',
  tooBig: '😅 Esse arquivo é grande demais para ser um jogo do Tramontília!',
};

// What a game is, as far as the file carries it.
function gameState() {
  return {
    progress: collectProgress(),
    edits: Object.keys(edits).length,
    mods: activeMods().map((m) => [m.name, m.jump, !!m.custom]),
  };
}

async function saveFromMenu(page) {
  await page.click('#menuBtn');
  return page.download('#saveGameBtn');
}

// Through the menu as a player would; resolves once the question or a
// refusal is up.
async function chooseGameFile(page, file) {
  await page.evaluate(() => { $('toast').textContent = ''; });
  await page.click('#menuBtn');
  await page.chooseFile('#gameFile', file);
  await page.waitForFunction(() => confirmOpen || $('toast').textContent !== '');
}

const gameFile = (fields) => ({ name: 'Jogo.tramontilia', bytes: Buffer.from(JSON.stringify({ format: 'tramontilia-jogo', version: 1, ...fields })) });

const ORDERS = ENGINES.flatMap((from) => ENGINES.map((to) => [from, to]));
for (const [from, to] of ORDERS) {
  const name = from === to
    ? `a game saved to a file opens again with the same world, progress and mods${from === 'chromium' ? '' : ` (${from})`}`
    : `a game saved to a file in ${from} opens in ${to} with the same world, progress and mods`;
  test(name, async () => {
    const saver = await openGame(env, { engine: from, play: true });
    let opener = null;
    try {
      const saved = await saver.evaluate(() => {
        installModsFromData([{ name: 'Pulo do Vale', emoji: '🐸', jump: 2.5 }]);
        setModActive('superpulo', true);
        setModActive(VOXEL_MOD_ID, false);
        saveMods();
        applyModEffects(true);
        return null;
      }).then(() => saver.evaluate(changeEverything)).then(() => saver.evaluate(gameState));
      const print = await worldPrint(saver);
      const file = await saveFromMenu(saver);
      assert.match(file.name, /^Tramontilia-\d{4}-\d\d-\d\d\.tramontilia$/);
      assert.match(await saver.evaluate(() => $('toast').textContent), /^💾 Jogo salvo no arquivo Tramontilia-/);
      const head = JSON.parse(file.bytes.toString('utf8'));
      assert.deepEqual([head.format, head.version, Object.keys(head)], ['tramontilia-jogo', 1, ['format', 'version', 'edits', 'progress', 'mods']]);

      opener = await openGame(env, { engine: to, play: true });
      await opener.evaluate(() => { setBlock(20, 15, 20, 'stone'); setPaused(true); });
      await chooseGameFile(opener, file);
      assert.equal(await opener.text('#confirmText'),
        '📂 Abrir o jogo do arquivo "' + file.name + '"? O jogo de agora (o mundo, a mochila, as estrelas e o dia) vai ser trocado por ele.');
      await opener.click('#confirmYes');
      await opener.waitForFunction(() => $('toast').textContent.startsWith('📂 Jogo aberto do arquivo!'));
      assert.equal(await opener.text('#toast'), '📂 Jogo aberto do arquivo! Dia 4 · ⭐ 2. Bom jogo!');
      assert.deepEqual(await opener.evaluate(gameState), saved);
      assert.equal(await worldPrint(opener), print);
      assert.equal(await opener.evaluate(() => getBlock(20, 15, 20)), null, 'the world before is gone');
      // Stored at once: a reload keeps the opened game.
      await opener.reload();
      await opener.evaluate(() => setPaused(true));
      assert.deepEqual(await opener.evaluate(gameState), saved);
      assertNoPageErrors(saver);
      assertNoPageErrors(opener);
    } finally {
      await saver.close();
      if (opener) await opener.close();
    }
  });
}

// Stored keys and the world, to see that a refused file changed nothing.
const untouched = (page) => page.evaluate(async (key) => ({
  progress: localStorage.getItem(key), edits: localStorage.getItem('tramontilia-edits-v1'),
  mods: localStorage.getItem('tramontilia-mods-v1'), state: JSON.stringify(collectProgress()), count: Object.keys(edits).length,
}), PROGRESS_KEY);

test('files that are no game, damaged, newer or too big are refused with a clear message and nothing changes', async () => {
  const page = await openGame(env, { play: true });
  try {
    await page.evaluate(() => { giveItem('emerald', 4); setBlock(22, 15, 22, 'glass'); setPaused(true); flushAllSaves(); });
    const saved = await page.evaluate(() => gameFileText());
    const before = await untouched(page);
    const print = await worldPrint(page);
    const cases = [
      ['too big', { name: 'Grande.tramontilia', bytes: Buffer.alloc(32 * 1024 * 1024 + 1, 0x20) }, MSG.tooBig],
      ['a picture', { name: 'foto.tramontilia', bytes: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0xff, 0xfe, 0x00]) }, MSG.notGame],
      ['a mod archive', { name: 'Mod.mcpack', bytes: Buffer.from('PK\u0003\u0004manifest.json') }, MSG.notGame],
      ['another program\'s JSON', { name: 'x.tramontilia', bytes: Buffer.from('{"format":"outro-jogo","version":1,"edits":{}}') }, MSG.notGame],
      ['a game cut in the middle', { name: 'Cortado.tramontilia', bytes: Buffer.from(saved.slice(0, Math.floor(saved.length / 2))) }, MSG.damaged],
      ['a game without its world', gameFile({ progress: {} }), MSG.damaged],
      ['a world given as a list', gameFile({ edits: [], progress: {} }), MSG.damaged],
      ['a version that is a text', gameFile({ version: '1', edits: {}, progress: {} }), MSG.damaged],
      ['a newer version', gameFile({ version: 2, edits: {}, progress: {} }), MSG.newer],
    ];
    for (const [what, file, message] of cases) {
      await chooseGameFile(page, file);
      const r = await page.evaluate(() => ({ toast: $('toast').textContent, asking: confirmOpen }));
      assert.deepEqual(r, { toast: message, asking: false }, what);
      assert.deepEqual(await untouched(page), before, what);
    }
    assert.equal(await worldPrint(page), print);

    // A real game: saying no (or Esc) changes nothing either.
    const other = gameFile({ edits: { '23,15,23': 'stone' }, progress: { day: 9 } });
    await chooseGameFile(page, other);
    await page.click('#confirmNo');
    await chooseGameFile(page, other);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => confirmOpen || day === 9 || getBlock(23, 15, 23) !== null), false);
    assert.deepEqual(await untouched(page), before);
    assertNoPageErrors(page);
  } finally {
    await page.close();
  }
});

test('a hostile game file is checked as stored data is: wrong types give a new game\'s values, markup stays text', async () => {
  const page = await openGame(env, { play: true });
  try {
    const markup = '<img src=x onerror="window.__pwned=1">';
    const file = gameFile({
      edits: { '24,15,24': 'glass', '25,15,25': '<b>', '1,2': 'stone', '500,1,1': 'stone', '26,15,26': 7 },
      progress: {
        inv: { apple: 'many', diamond: 1e12, wood: 5 }, tools: 'all', needs: [], day: -3, hour: '12', selected: markup,
        mode: '__proto__', ocarina: { taken: 1 }, chest: null, place: { x: 1e300, y: 5, z: 5 }, stars: 2.5,
      },
      mods: {
        active: ['custom-hostil', ...Array(1e6).fill('x')],
        custom: [{ id: 'custom-hostil', name: markup, emoji: '<b>', author: 'a\u202eb', desc: markup, jump: '9', sky: 'red' }],
      },
    });
    assert.ok(file.bytes.length > 4e6 && file.bytes.length < 32 * 1024 * 1024);
    await page.evaluate(() => setPaused(true));
    await chooseGameFile(page, file);
    await page.click('#confirmYes');
    await page.waitForFunction(() => $('toast').textContent.startsWith('📂 Jogo aberto do arquivo!'));
    const r = await page.evaluate((m) => {
      const fresh = normalizeProgress({});
      const have = collectProgress();
      openMods();
      const card = [...document.querySelectorAll('#modsGrid .mod-card')].find((c) => c.textContent.includes(m));
      return {
        progress: JSON.stringify(have) === JSON.stringify(Object.assign(fresh, { inv: Object.assign(fresh.inv, { wood: 5 }) })),
        blocks: [getBlock(24, 15, 24), getBlock(25, 15, 25), getBlock(26, 15, 26)],
        kept: Object.keys(edits).sort(),
        mod: activeMods().filter((x) => x.custom).map((x) => [x.name, x.emoji, x.author, x.jump, x.sky]),
        shownAsText: !!card && !card.querySelector('img'),
        chips: [$('modChips').textContent, $('modChips').title],
        pwned: !!window.__pwned,
      };
    }, markup);
    assert.equal(r.progress, true, 'every bad field is a new game\'s, the good count kept');
    assert.deepEqual(r.blocks, ['glass', null, null]);
    // As stored edits are: malformed or outside cells change nothing but are kept.
    assert.deepEqual(r.kept, ['24,15,24', '25,15,25', '500,1,1']);
    assert.deepEqual(r.mod, [[markup.slice(0, 28), '🧩', 'ab', 4, null]]);
    assert.equal(r.shownAsText, true);
    assert.deepEqual(r.chips, ['🧩', markup.slice(0, 28)]);
    assert.equal(r.pwned, false);
    assertNoPageErrors(page);
  } finally {
    await page.close();
  }
});
