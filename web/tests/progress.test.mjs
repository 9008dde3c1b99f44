// The player's progress beside the world: kept across reloads (also when it
// changed just before the page went), checked field by field when read,
// and cleared by a new game.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame as withGameIn, eachEngine } from './harness.mjs';
import { changeEverything, PROGRESS_KEY } from './progress-fixtures.mjs';

const env = useGame(test);
const withGame = (fn, options = {}) => withGameIn(env, options, fn);

eachEngine(test, 'a reload puts back everything the player had, even what changed just before the page went', async (engine) => {
  await withGame(async (page) => {
    // Only leaving the page can write it: the poll and any pending write stop
    // before anything changes.
    await page.evaluate(() => { clearInterval(pollTimer); cancelSave(progressSaver); });
    const before = await page.evaluate(changeEverything);
    const unwritten = await page.evaluate((key) => {
      const stored = localStorage.getItem(key);
      return stored === null || JSON.parse(stored).day !== 4;
    }, PROGRESS_KEY);
    assert.equal(unwritten, true);
    await page.reload();
    const after = await page.evaluate(() => ({
      progress: collectProgress(),
      cam: camYaw,
      glass: getBlock(70, 12, 31),
      hud: [$('clockDay').textContent, $('clockHour').textContent, $('modeBadge').textContent, $('quest').textContent],
      buttons: [$('linkBtn').classList.contains('show'), $('linkBtn').textContent],
      chunk: [loadedChunk.cx, loadedChunk.cz],
    }));
    assert.deepEqual(after.progress, before);
    assert.equal(after.cam, -2.5, 'the camera looks the way the player faced');
    assert.equal(after.glass, 'glass');
    assert.deepEqual(after.hud, ['DIA 4', '21:30 🌙', '🎨 Criativo',
      '⭐ 2 · Missão: aperte CRAFT e faça tábuas e gravetos (0/2)']);
    assert.deepEqual(after.buttons, [true, '🎵 Virar o Link']);
    assert.deepEqual(after.chunk, [4, 1], 'the chunk window is around the player');
  }, { engine, play: true });
});

// Each case: stored progress and the fields that differ from a new game's.
const DAMAGED = [
  ['not JSON at all', '{"inv":', {}],
  ['a list', '[1, 2]', {}],
  ['a text', '"progresso"', {}],
  ['counts below zero, with a fraction, as a text, past the bound', { inv: { apple: -1, bread: 1.5, diamond: '5', stone: 1e6, dirt: 999999, wood: 3 } },
    { 'inv.dirt': 999999, 'inv.wood': 3 }],
  ['kinds the backpack does not know', '{"inv":{"unobtanium":5,"__proto__":{"apple":9},"wood":2}}', { 'inv.wood': 2 }],
  ['a tool past the best one; a tool counts in the backpack only while owned', { tools: { pick: 6, axe: 2, sword: -1 }, inv: { pick: 0, axe: 0, shovel: 1 } },
    { 'tools.axe': 2, 'inv.axe': 1 }],
  ['a spent or impossible wear', { toolDur: { pick: 0, axe: 241, shovel: 240, sword: '60' } }, { 'toolDur.shovel': 240 }],
  ['armour worn by a text', { equipped: { helmet: 'yes', boots: true, crown: true } }, { 'equipped.boots': true }],
  ['markup in the hand', { selected: '<img src=x onerror=alert(1)>' }, {}],
  ['a kind in the hand', { selected: 'glowstone' }, { selected: 'glowstone' }],
  ['stars and quests outside the nine', { stars: 10, questIndex: -1 }, {}],
  ['counters', { stats: { wood: 3.5, gold: 7, ocarina: 2, placed: null } }, { 'stats.gold': 7 }],
  ['day and hour outside the clock', { day: 0, hour: 24 }, {}],
  ['a day and an hour', { day: 12, hour: 23.75 }, { day: 12, hour: 23.75 }],
  ['needs out of range or of the wrong type', { needs: { health: 11, hunger: -0.5, thirst: '50', energy: 12.5 } }, { 'needs.energy': 12.5 }],
  ['health with a fraction', { needs: { health: 3.5, hunger: 0 } }, { 'needs.hunger': 0 }],
  ['a mode that every object has', { mode: 'constructor' }, {}],
  ['a mode', { mode: 'spectator' }, { mode: 'spectator' }],
  ['the Link without the instrument', { ocarina: { taken: false, link: true } }, {}],
  ['the instrument taken as a text', { ocarina: { taken: 'true' } }, {}],
  ['the instrument taken, the Link left', { ocarina: { taken: true, link: false } }, { 'ocarina.taken': true }],
  ['chest counts of the wrong type', { chest: { diamondblock: 'all', tnt: 0, apple: 2 } }, { 'chest.tnt': 0, 'chest.apple': 2 }],
  ['a place past the east edge', { place: { x: 192.5, y: 8, z: 10, yaw: 1 } }, {}],
  ['a place below the world', { place: { x: 10, y: -1, z: 10 } }, {}],
  ['a place written as texts', { place: { x: '30', y: '9', z: '40' } }, {}],
  ['a place with a heading of the wrong type', { place: { x: 30.5, y: 9, z: 40.5, yaw: '1' } }, { 'place.x': 30.5, 'place.y': 9, 'place.z': 40.5 }],
  ['a heading far around', { place: { x: 0, y: 30, z: 191.5, yaw: 6 * Math.PI + 1 } }, { 'place.x': 0, 'place.y': 30, 'place.z': 191.5, 'place.yaw': 1 }],
  ['one bad field keeps the good ones', { day: 5, hour: 'noon', stars: 3, questIndex: 3 }, { day: 5, stars: 3, questIndex: 3 }],
];

test('damaged stored progress gives a new game\'s value for each bad field and keeps the rest', async () => {
  await withGame(async (page) => {
    const got = await page.evaluate((cases) => {
      const fresh = JSON.stringify(collectProgress());
      const base = normalizeProgress(null);
      const set = (rec, path, v) => { const [a, b] = path.split('.'); if (b) rec[a][b] = v; else rec[a] = v; };
      return {
        freshIsNewGame: JSON.stringify(base) === fresh,
        cases: cases.map(([name, stored, changed]) => {
          const raw = typeof stored === 'string' ? parseOrNull(stored) : stored;
          const want = JSON.parse(JSON.stringify(base));
          for (const path of Object.keys(changed)) set(want, path, changed[path]);
          const have = normalizeProgress(raw);
          have.place.yaw = Math.round(have.place.yaw * 1e9) / 1e9;
          return [name, JSON.stringify(have) === JSON.stringify(want) ? 'ok' : JSON.stringify(have)];
        }),
      };
    }, DAMAGED);
    assert.equal(got.freshIsNewGame, true, 'the values taken for bad fields are a new game\'s');
    assert.deepEqual(got.cases, DAMAGED.map(([name]) => [name, 'ok']));
  });
});

// Stored before the page's own script runs, once.
function storeProgress([key, text]) {
  if (sessionStorage.getItem('progress-stored')) return;
  sessionStorage.setItem('progress-stored', '1');
  localStorage.setItem(key, text);
}

test('a stored record with bad fields starts the game with the good ones, on top of a column it would stand inside', async () => {
  const stored = JSON.stringify({
    day: 5, hour: 'noon', inv: { diamond: 3, apple: -2 }, needs: { health: 4, hunger: 'x' }, mode: 'adventure',
    place: { x: 30.5, y: 2, z: 60.5, yaw: 0.5 },
  });
  await withGame(async (page) => {
    const got = await page.evaluate(() => ({
      day, hour, diamond: inv.diamond, apple: inv.apple, health: needs.health, hunger: needs.hunger, gameMode,
      feet: [player.x, player.y, player.z], ground: groundHeight(30.5, 60.5), solid: collidesAt(player.x, player.y, player.z),
    }));
    assert.deepEqual(got, {
      day: 5, hour: 8, diamond: 3, apple: 2, health: 4, hunger: 100, gameMode: 'adventure',
      feet: [30.5, got.ground, 60.5], ground: got.ground, solid: false,
    });
    assert.ok(got.ground > 2);
  }, { initScripts: [[storeProgress, [PROGRESS_KEY, stored]]] });
  // Damaged beyond reading: a new game, and the page runs on.
  await withGame(async (page) => {
    assert.equal(await page.evaluate(() => JSON.stringify(collectProgress()) === JSON.stringify(normalizeProgress(null))), true);
  }, { initScripts: [[storeProgress, [PROGRESS_KEY, '{"day":5,"inv":{']]] });
});

test('progress is written a moment after a change, not again while nothing changes, and never over the stored one before start-up read it', async () => {
  await withGame(async (page) => {
    const r = await page.evaluate(async (key) => {
      const set = Storage.prototype.setItem;
      let writes = 0;
      Storage.prototype.setItem = function (k, v) { if (k === key) writes++; return set.call(this, k, v); };
      const wait = (ms) => new Promise((ok) => setTimeout(ok, ms));
      giveItem('emerald', 2);
      const atOnce = (localStorage.getItem(key) || '').includes('"emerald":2');
      while (!(localStorage.getItem(key) || '').includes('"emerald":2')) await wait(20);
      const afterChange = writes;
      await wait(4 * SAVE_EVERY_MS);
      Storage.prototype.setItem = set;
      return { atOnce, afterChange, idle: writes - afterChange };
    }, PROGRESS_KEY);
    assert.deepEqual(r, { atOnce: false, afterChange: 1, idle: 0 });
    // A record is written only once start-up has read the stored one.
    const early = await page.evaluate((key) => {
      progressRestored = false;
      giveItem('emerald', 1);
      const before = localStorage.getItem(key);
      flushAllSaves();
      progressRestored = true;
      return localStorage.getItem(key) === before;
    }, PROGRESS_KEY);
    assert.equal(early, true);
  }, { play: false });
});

test('a new game from the start screen asks first; "Não" keeps everything, the file button saves it, "Sim" starts afresh; the game mode stays', async () => {
  await withGame(async (page) => {
    await page.evaluate(changeEverything);
    await page.evaluate(() => setPaused(false));
    await page.waitForFunction((key) => (localStorage.getItem(key) || '').includes('"diamond":7'), PROGRESS_KEY);
    const kept = await page.evaluate(() => JSON.stringify({ edits, progress: collectProgress() }));
    const question = () => page.evaluate(() => ({
      open: confirmOpen, text: $('confirmText').textContent,
      buttons: ['confirmYes', 'confirmExtra', 'confirmNo'].map((id) => ($(id).classList.contains('hidden') ? '' : $(id).textContent)),
    }));
    await page.click('#restartBtn');
    assert.deepEqual(await question(), {
      open: true, text: 'Começar do zero? Você perde o mundo, a mochila e as estrelas deste jogo.',
      buttons: ['Sim', '💾 Salvar jogo em arquivo', 'Não'],
    });
    // The file holds the whole game, and the question stays up.
    const file = await page.download('#confirmExtra');
    assert.match(file.name, /^Tramontilia-\d{4}-\d\d-\d\d\.tramontilia$/);
    const saved = JSON.parse(file.bytes.toString('utf8'));
    assert.equal(JSON.stringify({ edits: saved.edits, progress: saved.progress }), kept);
    assert.equal((await question()).open, true);
    await page.click('#confirmNo');
    assert.equal(await page.evaluate(() => JSON.stringify({ edits, progress: collectProgress() })), kept, '"Não" changes nothing');
    // Another question afterwards has its own buttons again.
    await page.evaluate(() => askConfirm('?', '✅ Sim', () => {}));
    assert.deepEqual((await question()).buttons, ['✅ Sim', '', '✖ Cancelar']);
    await page.evaluate(() => closeAllPanels());

    await page.click('#restartBtn');
    await page.click('#confirmYes');
    // The stored record goes at once; the fresh game's is written soon after.
    await page.waitForFunction((key) => !(localStorage.getItem(key) || '').includes('"diamond":7'), PROGRESS_KEY);
    const fresh = () => JSON.stringify(collectProgress()) === JSON.stringify(normalizeProgress({ mode: 'creative', selected: 'stone' }))
      && Object.keys(edits).length === 0;
    assert.equal(await page.evaluate(fresh), true);
    await page.waitForFunction(() => localStorage.getItem(EDITS_KEY) === null);
    await page.reload();
    assert.equal(await page.evaluate(fresh), true);
  });
});
