// The world: hashes, catalogue, generation invariants, saved edits and the
// chunk window, checked on the served page.
/* global terrainHeight -- helpers the test puts into the page */
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame as withGamePage, eachEngine, LIGHT_2D } from './harness.mjs';

const env = useGame(test);
const EDITS_KEY = 'tramontilia-edits-v1';

function withGame(fn, { query = LIGHT_2D, initScript, engine } = {}) {
  return withGamePage(env, { query, engine, initScripts: initScript ? [initScript] : [] }, fn);
}

// The height of one column by the terrain rules as written, for checking the
// page's height map, which is built from tables.
function defineWrittenHeight() {
  window.terrainHeight = (x, z) => {
    const dist = Math.sqrt((x - 35) * (x - 35) + (z - 35) * (z - 35));
    let h = 6 + Math.round(Math.sin(0.16 * x) * 1.1 + Math.cos(0.14 * z) * 1.1 + hash2(x >> 2, z >> 2) * 1.6 - 0.8);
    if (dist < 10) h = Math.min(h, Math.round(1 + 0.42 * dist));
    if (x >= 8 && x <= 23 && z >= 8 && z <= 23) h = 6;
    if (dist >= 10 && dist < 11.5) h = Math.min(h, 6);
    if (x > 48 || z > 48) {
      h += Math.round(Math.sin(0.045 * x + 0.03 * z) * 1.6 + Math.cos(0.05 * z) * 1.2);
      if (hash2(Math.floor(x / 18), Math.floor(z / 18)) > 0.82) h = Math.min(h, 3);
    }
    if (dist < 4.5) h = 1;
    return Math.min(12, Math.max(1, h));
  };
}

test('hash2 and hash3 give the exact double-precision values every peer relies on', async () => {
  await withGame(async (page) => {
    const got = await page.evaluate(() => [
      hash2(0, 0), hash2(1, 2), hash2(-7.5, 11.25), hash2(191, 191), hash2(3.7 * 17, 11.3),
      hash3(3, 4, 5), hash3(0.31 * 100, 2, 0.31 * 50), hash3(-1, 0, 1), hash3(191, 21, 191),
    ]);
    assert.deepEqual(got, [
      0, 0.48287847430947295, 0.27921886437252397, 0.76368458947035833, 0.10345741746459680,
      0.82025561291811755, 0.92451750671170885, 0.28552839094481897, 0.14218898824765347,
    ]);
  });
});

test('the catalogue holds its derived tables, ids and names', async () => {
  await withGame(async (page) => {
    const c = await page.evaluate(() => ({
      names: [['coal', 3], ['gold', 5], ['dirt', 2], ['apple', 2], ['apple', 1], ['table', 2],
        ['bricks', 1], ['sprucelog', 2], ['apple', 0], ['apple', undefined], ['apple', 'x']].map(([k, n]) => itemName(k, n)),
      plurals: ['blueglass', 'wool', 'darkoaklog', 'redwool', 'pinkglass', 'boots', 'darkoakplanks', 'waterbucket',
        'lapis', 'sugarcane', 'flower', 'coral', 'bread', 'chestplate', 'brownmushroom', 'grayconcrete', 'soulsand', 'glass']
        .map((k) => itemName(k, 3)),
      // no name of several words is pluralised by an "s" at its end
      sWords: Object.keys(ITEM_LABEL).filter((k) => /[\s-]/.test(ITEM_LABEL[k]) && itemName(k, 2) === ITEM_LABEL[k] + 's'),
      ids: ['grass', 'quartzore', 'sprucelog', 'lava'].map((k) => TYPE_ID[k]),
      id0: ID_TYPE[0], idCount: ID_TYPE.length,
      solid: ['lava', 'tallgrass', 'flower', 'water', 'torch', 'bedrock'].map((k) => SOLID[k] || 0),
      hp: ['obsidian', 'goldblock', 'snowblock', 'granite', 'deepslatebricks', 'bambooblock', 'lapisore', 'stone'].map((k) => HP[k]),
      hpNone: ['water', 'bedrock'].map((k) => k in HP),
      drop: ['lapisore', 'copperore', 'sprucelog', 'log', 'bricks'].map((k) => DROP[k]),
      dropNone: ['leaves', 'brick', 'water', 'bedrock'].map((k) => k in DROP),
      place: ['brick', 'wood', 'lava'].map((k) => PLACE_TYPE[k]),
      placeNone: ['stick', 'apple', 'pick'].map((k) => k in PLACE_TYPE),
      transparent: Object.keys(TRANSPARENT).sort(),
      transparentSolid: Object.keys(TRANSPARENT).every((k) => SOLID[k] === 1),
      inv: [INV_ORDER.length, new Set(INV_ORDER).size, INV_ORDER.slice(0, 3), INV_ORDER[15], INV_ORDER.at(-1)],
      colours: INV_ORDER.filter((k) => !/^#[0-9a-f]{6}$/.test(ITEM_COLOR[k])),
      unlabelled: INV_ORDER.filter((k) => !ITEM_LABEL[k] || !ITEM_ICON[k]),
      chest: [CHEST_ORDER.length, CHEST_ORDER[0], CHEST_ORDER.at(-1)],
      food: FOOD.cake, armor: ARMOR.chestplate,
      toolDur, equipped,
    }));
    assert.deepEqual(c.names, ['carvões', 'ouro', 'terra', 'maçãs', 'maçã', 'mesas de craft',
      'bricks', 'troncos de pinheiro', 'maçã', 'maçã', 'maçã']);
    assert.deepEqual(c.plurals, ['vidros azuis', 'lãs coloridas', 'troncos escuros', 'lãs vermelhas',
      'vidros rosa', 'botas de armadura', 'tábuas escuras', 'baldes de água', 'lápis-lazúli', 'canas-de-açúcar', 'flores',
      'corais', 'pães', 'peitorais', 'cogumelos marrons', 'concretos cinza', 'areias das almas', 'vidros']);
    assert.deepEqual(c.sWords, []);
    assert.deepEqual(c.ids, [1, 31, 32, 163]);
    assert.equal(c.id0, null);
    assert.equal(c.idCount, 164);
    assert.deepEqual(c.solid, [1, 1, 1, 0, 0, 1]);
    assert.deepEqual(c.hp, [9, 6, 6, 3, 9, 6, 6, 4]);
    assert.deepEqual(c.hpNone, [false, false]);
    assert.deepEqual(c.drop, ['lapis', 'copper', 'sprucelog', 'wood', 'brick']);
    assert.deepEqual(c.dropNone, [false, false, false, false]);
    assert.deepEqual(c.place, ['bricks', 'log', 'lava']);
    assert.deepEqual(c.placeNone, [false, false, false]);
    assert.deepEqual(c.transparent, ['acacialeaves', 'birchleaves', 'blueglass', 'cherryleaves', 'cyanglass',
      'darkoakleaves', 'glass', 'greenglass', 'ice', 'jungleleaves', 'leaves', 'mangroveleaves', 'orangeglass',
      'packedice', 'pinkglass', 'purpleglass', 'redglass', 'spruceleaves', 'yellowglass']);
    assert.equal(c.transparentSolid, true);
    assert.deepEqual(c.inv, [189, 189, ['wood', 'plank', 'stick'], 'grass', 'lava']);
    assert.deepEqual(c.colours, []);
    assert.deepEqual(c.unlabelled, []);
    assert.deepEqual(c.chest, [42, 'diamondblock', 'sword']);
    assert.equal(c.food, 80);
    assert.equal(c.armor, 2);
    assert.deepEqual(c.toolDur, { pick: 60, axe: 60, shovel: 60, sword: 60 });
    assert.deepEqual(c.equipped, {});
  });
});

test('the cell store answers inside, outside and at the edges of the world', async () => {
  await withGame(async (page) => {
    const r = await page.evaluate(() => {
      const out = {
        idx: [idx(0, 0, 0), idx(191, 21, 191), world.length],
        outside: [getBlock(-1, 3, 3), getBlock(3, 22, 3), getBlock(192, 3, 3), getBlock(3, 3, -1), getBlock(5, 20, 5)],
        solid: [isSolidAt(-1, 30, 5), isSolidAt(5, -1, 5), isSolidAt(5, 22, 5), isSolidAt(192, 3, 3), isSolidAt(5, 0, 5)],
      };
      // A hand-made column: bedrock, water in y 1-4, nothing above.
      for (let y = 0; y < H; y++) setBlockRaw(100, y, 100, null);
      setBlockRaw(100, 0, 100, 'bedrock');
      for (let y = 1; y <= 4; y++) setBlockRaw(100, y, 100, 'water');
      setBlockRaw(101, 3, 100, 'no-such-block');
      setBlockRaw(101, 4, 100, 'constructor');
      out.column = [groundHeight(100.7, 100.2), waterDepthAt(100.5, 100.5), waterSurfaceAt(100, 100)];
      out.unknown = [getBlock(101, 3, 100), getBlock(101, 4, 100)];
      // A gap of air inside the water counts into the depth.
      setBlockRaw(100, 2, 100, null);
      out.gap = waterDepthAt(100, 100);
      for (let y = 0; y < H; y++) setBlockRaw(100, y, 100, null);
      out.empty = [groundHeight(100, 100), waterDepthAt(100, 100), waterSurfaceAt(100, 100)];
      // Fractional and outside positions are floored and clamped to the edge column.
      out.clamped = [groundHeight(-5, 3) === groundHeight(0, 3), groundHeight(400, 3.9) === groundHeight(191, 3)];
      return out;
    });
    assert.deepEqual(r.idx, [0, 811007, 811008]);
    assert.deepEqual(r.outside, [null, null, null, null, null]);
    assert.deepEqual(r.solid, [true, true, false, true, true]);
    assert.deepEqual(r.column, [1, 4, 4.88]);
    assert.deepEqual(r.unknown, [null, null]);
    assert.equal(r.gap, 4);
    assert.deepEqual(r.empty, [1, 0, 0]);
    assert.deepEqual(r.clamped, [true, true]);
  });
});

test('the generated world keeps its landmarks and rules', async () => {
  await withGame(async (page) => {
    const v = await page.evaluate(() => {
      const bad = {};
      const note = (what, x, z) => { (bad[what] ||= []).length < 5 && bad[what].push([x, z]); };
      const logs = new Set(['log', 'sprucelog', 'birchlog', 'junglelog', 'acacialog', 'darkoaklog', 'cherrylog', 'mangrovelog']);
      const ground = new Set(['grass', 'snow', 'podzol', 'mycelium']);
      const patches = new Set(['snow', 'ice', 'redsand', 'podzol', 'mycelium']);
      const maxY = { gold: 3, deepslate: 3, amethyst: 4, redstoneore: 4, emeraldore: 5, quartzore: 5,
        calcite: 5, ironore: 6, lapisore: 6, copperore: 8, diamondore: -1 };
      const highest = {};
      let trees = 0;
      for (let x = 0; x < W; x++) {
        for (let z = 0; z < D; z++) {
          const h = terrainHeight(x, z);
          const dist = Math.hypot(x - 35, z - 35);
          if (h < 1 || h > 12) note('height', x, z);
          if (terrainHeightMap()[z * W + x] !== h) note('height map', x, z);
          if (getBlock(x, 0, z) !== 'bedrock') note('bedrock', x, z);
          if (dist < 4.5 && (h !== 1 || [1, 2, 3, 4].some((y) => getBlock(x, y, z) !== 'water'))) note('deep lake', x, z);
          if (dist >= 4.5 && dist < 10 && getBlock(x, h - 1, z) !== 'sand') note('lake sand', x, z);
          if (dist >= 10 && dist < 11.5 && (h > 6 || [1, 2, 3].some((d) => h - d >= 1 && getBlock(x, h - d, z) !== 'sand'))) note('beach', x, z);
          if (x >= 8 && x <= 23 && z >= 8 && z <= 23 && h !== 6) note('plateau', x, z);
          for (let y = h; y < WATER_TOP; y++) if (getBlock(x, y, z) !== 'water') note('flooded', x, z);
          if (x < 52 && z < 52) for (let y = 0; y < H; y++) if (patches.has(getBlock(x, y, z))) note('start patch', x, z);
          for (let y = 0; y < H; y++) {
            const b = getBlock(x, y, z);
            if (b in maxY) highest[b] = Math.max(highest[b] ?? -1, y);
          }
          for (let y = 1; y < H; y++) {
            if (!logs.has(getBlock(x, y, z)) || !ground.has(getBlock(x, y - 1, z))) continue;
            trees++;
            if (x >= 7 && x <= 24 && z >= 7 && z <= 24) note('tree in house area', x, z);
            if (dist < 12) note('tree in lake', x, z);
          }
        }
      }
      const cells = [[12, 6, 15], [12, 7, 15], [13, 7, 15], [11, 6, 11], [14, 6, 11], [14, 6, 14], [11, 6, 14],
        [20, 6, 21], [20, 7, 21], [12, 5, 12], [10, 7, 10], [9, 9, 9], [12, 10, 12], [12, 7, 12]];
      return {
        bad, trees, highest, maxY,
        cells: cells.map(([x, y, z]) => getBlock(x, y, z)),
        places: { tablePos, chestPos, bedPos, spawnPos, ocarinaPos },
        path: [[17, 17], [18, 18], [19, 19], [19, 20]].map(([x, z]) => getBlock(x, groundHeight(x, z) - 1, z)),
      };
    });
    assert.deepEqual(v.bad, {});
    // Every ore and rock variant occurs, none above its layer; no diamond ore is generated.
    const { diamondore, ...limits } = v.maxY;
    assert.deepEqual(Object.keys(v.highest).sort(), Object.keys(limits).sort());
    for (const [b, y] of Object.entries(v.highest)) assert.ok(y <= limits[b], `${b} at y ${y}`);
    assert.ok(v.trees > 100 && v.trees <= 220, `trees: ${v.trees}`);
    assert.deepEqual(v.cells, [null, null, null, 'table', 'chest', 'bed', 'torch',
      'brick', 'brick', 'plank', 'log', 'plank', 'log', null]);
    assert.deepEqual(v.places, {
      tablePos: { x: 11, y: 6, z: 11 }, chestPos: { x: 14, y: 6, z: 11 }, bedPos: { x: 14, y: 6, z: 14 },
      spawnPos: { x: 12.5, y: 6, z: 18.5 }, ocarinaPos: { x: 20.5, y: 8.55, z: 21.5 },
    });
    assert.deepEqual(v.path, ['path', 'path', 'path', 'path']);
  }, { initScript: defineWrittenHeight });
});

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
  }, { initScript: defineWrittenHeight });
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
    // to generation changes this FNV-1a of the grid and splits old and new pages.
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
