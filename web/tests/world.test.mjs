// The world on the served page: its generated grid equals the one of the
// rules as written and the one node builds (world.rules.test.mjs holds the
// rules themselves), saved edits and the chunk window.
/* global terrainHeight -- helpers the test puts into the page */
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame as withGamePage, eachEngine, LIGHT_2D } from './harness.mjs';
import { WRITTEN_HEIGHT } from './world-fixtures.mjs';

const env = useGame(test);
const EDITS_KEY = 'tramontilia-edits-v1';

function withGame(fn, { query = LIGHT_2D, initScript, engine } = {}) {
  return withGamePage(env, { query, engine, initScripts: initScript ? [initScript] : [] }, fn);
}

test('the fast paths of generation give the world of the rules as written', async () => {
  await withGame(async (page) => {
    const diff = await page.evaluate(() => {
      buildWorld(true);
      const fast = world.slice();
      // Stone by the rule table in its written order, heights by the formula per column.
      window.stoneAt = (x, y, z) => {
        const r = hash3(x, y, z);
        let b = 'stone';
        if (r > 0.965) b = 'coal';
        else if (r > 0.945 && y <= 6) b = 'ironore';
        else if (r > 0.925 && y <= 5) b = 'quartzore';
        else if (r < 0.012 && y <= 3) b = 'gold';
        else if (r >= 0.006 && r < 0.010 && y <= 5) b = 'emeraldore';
        else if (r >= 0.010 && r < 0.022 && y <= 4) b = 'redstoneore';
        else if (r >= 0.022 && r < 0.030 && y <= 6) b = 'lapisore';
        else if (r >= 0.030 && r < 0.042 && y <= 8) b = 'copperore';
        else if (y <= 3 && hash3(0.31 * x, y, 0.31 * z) > 0.72) b = 'deepslate';
        else if (hash3(0.13 * x, 1, 0.13 * z) > 0.86) b = 'granite';
        else if (hash3(0.17 * x, 2, 0.17 * z) > 0.88) b = 'diorite';
        else if (hash3(0.19 * x, 3, 0.19 * z) > 0.88) b = 'andesite';
        else if (hash3(0.23 * x, 4, 0.23 * z) > 0.93) b = 'tuff';
        else if (y <= 4 && hash3(0.29 * x, 5, 0.29 * z) > 0.96) b = 'amethyst';
        else if (y <= 5 && hash3(0.37 * x, 6, 0.37 * z) > 0.965) b = 'calcite';
        return TYPE_ID[b];
      };
      window.terrainHeightMap = () => {
        const m = new Uint8Array(W * D);
        for (let x = 0; x < W; x++) for (let z = 0; z < D; z++) m[z * W + x] = terrainHeight(x, z);
        return m;
      };
      buildWorld(true);
      let n = 0;
      for (let i = 0; i < world.length; i++) if (world[i] !== fast[i]) n++;
      return n;
    });
    assert.equal(diff, 0);
  }, { initScript: WRITTEN_HEIGHT });
});

eachEngine(test, 'two builds of the world are byte-identical, and a new game resets every record', async (engine) => {
  await withGame(async (page) => {
    const r = await page.evaluate(() => {
      buildWorld();
      const first = world.slice();
      buildWorld();
      let diff = 0;
      for (let i = 0; i < world.length; i++) if (world[i] !== first[i]) diff++;
      let fingerprint = 2166136261;
      for (let i = 0; i < first.length; i++) fingerprint = Math.imul(fingerprint ^ first[i], 16777619) >>> 0;
      inv.apple = 40; chest.tnt = 0; needs.health = 1; player.x = 150; equipped.helmet = true; toolDur.pick = 3;
      resetGame();
      return {
        diff, fingerprint, distinct: new Set(first).size,
        invKinds: Object.keys(inv).length,
        invNonZero: Object.entries(inv).filter(([, n]) => n !== 0),
        chestMatches: CHEST_ORDER.every((k, i) => Object.keys(chest)[i] === k) && Object.keys(chest).length === 42,
        chestSome: [chest.diamondblock, chest.plank, chest.sword],
        needs, equipped, toolDur, tools, stats: Object.keys(stats).length,
        player: [player.x, player.y, player.z, player.yaw, player.oxygen, player.size],
        camera: [camYaw, camPitch], center: loadedChunk,
        animals: animals.map((a) => [a.kind, Math.hypot(a.x - 35, a.z - 35) > 11, a.y === groundHeight(a.x, a.z)]),
      };
    });
    assert.equal(r.diff, 0);
    // Peers generate the world themselves and exchange only edits: any change
    // to generation changes this FNV-1a of the grid and splits old and new
    // pages. world.rules.test.mjs finds the same value for the grid node builds.
    assert.equal(r.fingerprint, 3449508964);
    assert.ok(r.distinct > 30, 'the grid holds the generated variety');
    assert.equal(r.invKinds, 189);
    assert.deepEqual(r.invNonZero, [['apple', 2], ['bread', 1]]);
    assert.equal(r.chestMatches, true);
    assert.deepEqual(r.chestSome, [1, 16, 1]);
    assert.deepEqual(r.needs, { health: 10, hunger: 100, thirst: 100, energy: 100 });
    assert.deepEqual(r.equipped, {});
    assert.deepEqual(r.toolDur, { pick: 60, axe: 60, shovel: 60, sword: 60 });
    assert.deepEqual(r.tools, { pick: 0, axe: 0, shovel: 0, sword: 0 });
    assert.equal(r.stats, 9);
    assert.deepEqual(r.player, [12.5, 6, 18.5, 1.21, 100, 1]);
    assert.deepEqual(r.camera, [1.21, 0.12]);
    assert.deepEqual(r.center, { cx: 0, cz: 1 });
    assert.deepEqual(r.animals.map((a) => a[0]), ['pig', 'chicken', 'sheep', 'pig', 'chicken']);
    assert.ok(r.animals.every((a) => a[1] && a[2]), JSON.stringify(r.animals));
  }, { engine });
});

eachEngine(test, 'setBlock records, marks the chunk that shows the cell and is saved soon after; an edit just before a reload is kept', async (engine) => {
  await withGame(async (page) => {
    const r = await page.evaluate((key) => {
      const sent = [];
      setLocalBlockHook((...a) => sent.push(a));
      for (const e of Object.values(loadedChunks)) e.dirty = false;
      meshDirty = false;
      setBlock(24, 8, 24, 'glowstone');
      const dirty = Object.values(loadedChunks).filter((e) => e.dirty).map((e) => chunkKey(e.cx, e.cz)).sort();
      const marked = meshDirty;
      setBlock(13, 6, 13, null, true);
      setBlock(-1, 8, 24, 'stone');
      setBlock(3, 22, 3, 'stone');
      return { dirty, marked, sent, edits: { ...edits }, savedAtOnce: localStorage.getItem(key) };
    }, EDITS_KEY);
    assert.deepEqual(r.dirty, ['1,1']);
    assert.equal(r.marked, true);
    assert.deepEqual(r.sent, [[24, 8, 24, 'glowstone']], 'remote and outside edits are not sent');
    assert.deepEqual(r.edits, { '24,8,24': 'glowstone', '13,6,13': '' });
    assert.equal(r.savedAtOnce, null, 'not written within the change itself');
    await page.waitForFunction((key) => localStorage.getItem(key) !== null, EDITS_KEY);
    assert.deepEqual(await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), EDITS_KEY), r.edits);

    // A burst of changes is written once, whole.
    const writes = await page.evaluate(async (key) => {
      const set = Storage.prototype.setItem;
      let n = 0;
      Storage.prototype.setItem = function (k, v) { if (k === key) n++; return set.call(this, k, v); };
      for (let i = 0; i < 500; i++) setBlock(40 + (i % 50), 15, 40 + Math.floor(i / 50), 'glass');
      while (Object.keys(JSON.parse(localStorage.getItem(key))).length < 502) await new Promise((ok) => setTimeout(ok, 20));
      Storage.prototype.setItem = set;
      return n;
    }, EDITS_KEY);
    assert.equal(writes, 1);

    // Closed, the page writes what is pending at once: here only leaving
    // the page can write it, its timer stopped.
    const pending = await page.evaluate((key) => {
      setBlock(25, 8, 25, 'brick');
      cancelSave(editsSaver, true);
      return !localStorage.getItem(key).includes('"25,8,25"');
    }, EDITS_KEY);
    assert.equal(pending, true);
    await page.reload();
    const after = await page.evaluate(() => [getBlock(24, 8, 24), getBlock(13, 6, 13), getBlock(25, 8, 25), window.__tramo.state().edits]);
    assert.deepEqual(after, ['glowstone', null, 'brick', 503]);
  }, { engine });
});

// Fresh generated grid compared with the loaded one, cell by cell.
const DIFF_FROM_GENERATED = () => {
  const loaded = world.slice();
  buildWorld(true);
  const diff = [];
  for (let i = 0; i < world.length; i++) if (world[i] !== loaded[i]) diff.push(i);
  return diff;
};

for (const [name, initScript] of [
  ['corrupt JSON', `localStorage.setItem('${EDITS_KEY}', '{"1,2,3":"stone",');`],
  ['stored text that is not an object', `localStorage.setItem('${EDITS_KEY}', 'null');`],
  ['storage that throws', `for (const m of ['getItem', 'setItem', 'removeItem']) Storage.prototype[m] = () => { throw new Error('storage off'); };`],
]) {
  test(`${name} leaves the generated world and raises nothing`, async () => {
    await withGame(async (page) => {
      const diff = await page.evaluate(DIFF_FROM_GENERATED);
      assert.deepEqual(diff, []);
      // Play goes on unsaved.
      const placed = await page.evaluate(() => { setBlock(30, 9, 30, 'stone'); return [getBlock(30, 9, 30), edits['30,9,30']]; });
      assert.deepEqual(placed, ['stone', 'stone']);
    }, { initScript });
  });
}

test('saved members are applied in order; odd ones change no cell', async () => {
  const saved = {
    '36,9,36': 'glass', '36,9,36 ': 'dirt', '35,2,35': '', '36,3,36': 'no-such-block',
    '1,2': 'stone', '1,2,3,4': 'stone', '-1,3,3': 'glass', '500,3,3': 'glass',
    '1,0.5,0': 'stone', ',,': 'stone', '33,9,33': 7, '34,9,34': 'cobble', '34,9,34 ': 'sand',
  };
  const initScript = `localStorage.setItem('${EDITS_KEY}', ${JSON.stringify(JSON.stringify(saved))});`;
  await withGame(async (page) => {
    const r = await page.evaluate(() => ({
      cells: [[36, 9, 36], [35, 2, 35], [36, 3, 36], [34, 9, 34], [33, 9, 33]].map(([x, y, z]) => getBlock(x, y, z)),
      keys: Object.keys(edits).sort(),
    }));
    assert.deepEqual(r.cells, ['glass', null, null, 'cobble', null]);
    // Outside or malformed cells are kept (and so saved and sent on) but touch nothing.
    assert.deepEqual(r.keys, [',,', '-1,3,3', '1,0.5,0', '34,9,34', '34,9,34 ', '35,2,35', '36,3,36',
      '36,9,36', '36,9,36 ', '500,3,3']);
    assert.equal((await page.evaluate(DIFF_FROM_GENERATED)).length, 4);
  }, { initScript });
});

test('the chunk window slides inward at the edges and swaps only what leaves', async () => {
  await withGame(async (page) => {
    const r = await page.evaluate(() => {
      const keys = () => Object.keys(loadedChunks).sort();
      const move = (x, z) => { player.x = x; player.z = z; return updateLoadedChunk(false); };
      const out = {};
      move(3, 3);
      out.corner = keys();
      move(185, 90);
      out.edge = [keys(), $('chunkTag').textContent, loadedCount];
      out.outside = [move(-40, 500), loadedChunk, keys()];
      // Within one chunk nothing changes.
      move(100, 100);
      out.inside = move(110, 110);
      // Crossing away from the edge: three leave; the others keep entry and state.
      const before = { ...loadedChunks };
      before['6,6'].dirty = false;
      move(117, 100);
      out.cross = {
        gone: Object.keys(before).filter((k) => !loadedChunks[k]).sort(),
        came: keys().filter((k) => !before[k]),
        kept: loadedChunks['6,6'] === before['6,6'] && loadedChunks['6,6'].dirty === false,
      };
      const before2 = { ...loadedChunks };
      move(133, 117);
      out.diagonal = Object.keys(before2).filter((k) => !loadedChunks[k]).length;
      // Between columns 0 and 1 the window stays, but the move still counts.
      move(8, 40);
      const same = keys();
      meshDirty = false;
      out.border = [move(20, 40), keys().join() === same.join(), meshDirty, $('chunkTag').textContent];
      // A change marks the chunks whose meshes read the cell: inside a chunk
      // its own, on an edge the side neighbour too, at a corner also the diagonal.
      out.marked = [[24, 40], [16, 40], [16, 47]].map(([x, z]) => {
        for (const e of Object.values(loadedChunks)) e.dirty = false;
        markChunkDirty(x, z);
        return Object.values(loadedChunks).filter((e) => e.dirty).map((e) => chunkKey(e.cx, e.cz)).sort();
      });
      out.inLoaded = [inLoadedChunk(47, 47), inLoadedChunk(48, 47), inLoadedChunk(-3, 20)];
      window.__tramo.teleport(185, 90);
      out.teleport = [window.__tramo.state().center, player.y === groundHeight(185, 90)];
      return out;
    });
    const grid = (xs, zs) => xs.flatMap((x) => zs.map((z) => `${x},${z}`)).sort();
    assert.deepEqual(r.corner, grid([0, 1, 2], [0, 1, 2]));
    assert.deepEqual(r.edge, [grid([9, 10, 11], [4, 5, 6]), '🧩 Chunk 11,5 · 9 chunks', 9]);
    assert.deepEqual(r.outside, [true, { cx: 0, cz: 11 }, grid([0, 1, 2], [9, 10, 11])]);
    assert.equal(r.inside, false);
    assert.deepEqual(r.cross, { gone: ['5,5', '5,6', '5,7'], came: ['8,5', '8,6', '8,7'], kept: true });
    assert.equal(r.diagonal, 5);
    assert.deepEqual(r.border, [true, true, true, '🧩 Chunk 1,2 · 9 chunks']);
    assert.deepEqual(r.marked, [['1,2'], ['0,2', '1,2'], ['0,2', '0,3', '1,2', '1,3']]);
    assert.deepEqual(r.inLoaded, [true, false, true]);
    assert.deepEqual(r.teleport, [{ cx: 11, cz: 5 }, true]);
  });
});
