// Any world is kept: past what local storage holds the edits go to the
// browser's database, and come back whole after a reload; a browser that
// refuses to store the game says so, and what it stored before stays as it
// was.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame as withGameIn, eachEngine } from './harness.mjs';
import { worldPrint } from './room-fixtures.mjs';
import { fillWorld, storedChars, SAVE_TROUBLE } from './stored-fixtures.mjs';

const env = useGame(test);
const withGame = (fn, options = {}) => withGameIn(env, options, fn);

eachEngine(test, '300,000 edits and then every cell of the world edited are kept over reloads', async (engine) => {
  await withGame(async (page) => {
    for (const n of [300000, 811008]) {
      await page.evaluate(fillWorld, n);
      const print = await worldPrint(page);
      assert.equal(await page.evaluate(() => saveEditsNow()), true);
      const local = await page.evaluate(storedChars);
      assert.ok(local < 300 * 1024, `local storage keeps little of it: ${local} characters`);
      await page.reload();
      assert.equal(await page.evaluate(() => window.__tramo.state().edits), n);
      assert.equal(await worldPrint(page), print);
    }
    // A change after the reload is kept too, also one just before the page goes.
    await page.evaluate(() => { setBlock(5, 21, 5, 'gold'); flushEdits(); setBlock(6, 21, 5, 'glass'); cancelSave(editsSaver, true); });
    await page.reload();
    assert.deepEqual(await page.evaluate(() => [getBlock(5, 21, 5), getBlock(6, 21, 5), window.__tramo.state().edits]), ['gold', 'glass', 811008]);
    assert.equal(await page.evaluate(() => $('toast').textContent.includes(SAVE_TROUBLE_TEXT)), false);
  }, { engine });
});

// Before the page's scripts: local storage takes nothing, the database
// does not open.
function refuseStorage() {
  Storage.prototype.setItem = function () { throw new DOMException('cheio', 'QuotaExceededError'); };
  IDBFactory.prototype.open = function () { throw new DOMException('proibido', 'SecurityError'); };
}

test('a browser that refuses every write says so within seconds, at most once a minute, and the menu says the game is not kept', async () => {
  await withGame(async (page) => {
    const told = () => page.evaluate((text) => $('toast').textContent === text && $('toast').classList.contains('show'), SAVE_TROUBLE);
    await page.evaluate(() => setBlock(30, 15, 30, 'glass'));
    await page.waitForFunction((text) => $('toast').textContent === text, SAVE_TROUBLE, { timeout: 5000 });
    await page.click('#menuBtn');
    assert.equal(await page.text('#saveNote'),
      '⚠️ O jogo não está sendo salvo: o navegador não deixa guardar (armazenamento cheio ou bloqueado). Use 💾 Salvar jogo em arquivo.');
    assert.equal(await page.evaluate(() => $('saveNote').classList.contains('hidden')), false);
    await page.evaluate(() => closeAllPanels());
    // More failures within the minute: not told again.
    await page.evaluate(() => { toast('outra coisa'); setBlock(31, 15, 30, 'glass'); });
    await page.waitForFunction(() => !editsSaver.due);
    assert.equal(await told(), false);
    // A minute later, still failing: told again.
    await page.evaluate(() => {
      const now = performance.now.bind(performance);
      performance.now = () => now() + 61000;
      setBlock(32, 15, 30, 'glass');
    });
    await page.waitForFunction((text) => $('toast').textContent === text, SAVE_TROUBLE);
  }, { play: true, initScripts: [refuseStorage] });
});

// In the page: the database's put fails after n puts, until put back.
function breakPutsAfter(n) {
  const put = IDBObjectStore.prototype.put;
  let left = n;
  IDBObjectStore.prototype.put = function (...a) {
    if (left-- <= 0) throw new DOMException('cheio', 'QuotaExceededError');
    return put.apply(this, a);
  };
  Storage.prototype.setItem = function () { throw new DOMException('cheio', 'QuotaExceededError'); };
}

test('a write the browser stops halfway stores nothing of it: the world stored before comes back whole', async () => {
  await withGame(async (page) => {
    await page.evaluate(fillWorld, 60000);
    assert.equal(await page.evaluate(() => saveEditsNow()), true);
    const print = await worldPrint(page);
    // Changes in many chunks; local storage refuses them and the database
    // stops after a few of its records.
    await page.evaluate(breakPutsAfter, 3);
    const ok = await page.evaluate(() => {
      for (let x = 0; x < 192; x += 8) setBlock(x, 20, 100, 'gold');
      return saveEditsNow();
    });
    assert.equal(ok, false);
    await page.waitForFunction((text) => $('toast').textContent === text, SAVE_TROUBLE);
    await page.reload();
    assert.equal(await worldPrint(page), print);
    assert.equal(await page.evaluate(() => window.__tramo.state().edits), 60000);
  });
});

// Before the page's scripts: the browser's answers to the storage requests, counted.
function countPersistRequests() {
  window.__persist = 0;
  navigator.storage.persisted = () => Promise.resolve(false);
  navigator.storage.persist = () => { window.__persist++; return Promise.resolve(true); };
}

test('the play button asks the browser, once a visit, to keep the game\'s storage', async () => {
  await withGame(async (page) => {
    assert.equal(await page.evaluate(() => window.__persist), 0, 'not before the player plays');
    await page.click('#playBtn');
    await page.waitForFunction(() => window.__persist === 1);
    await page.click('#menuBtn');
    await page.click('#helpBtn');
    await page.click('#playBtn');
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 50)));
    assert.equal(await page.evaluate(() => window.__persist), 1);
  }, { initScripts: [countPersistRequests] });
});
