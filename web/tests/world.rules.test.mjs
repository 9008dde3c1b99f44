// The world's rules in node, from the modules themselves: hashes, the
// catalogue, the cell store and the generated world.
import test from 'node:test';
import assert from 'node:assert/strict';
import { hash2, hash3 } from '../base/base.js';
import { terrainHeight } from './world-fixtures.mjs';
import {
  ITEM_LABEL, ITEM_ICON, ITEM_COLOR, TYPE_ID, ID_TYPE, SOLID, HP, DROP, PLACE_TYPE, TRANSPARENT, INV_ORDER,
} from '../world/catalogue.js';
import { itemName, FOOD, ARMOR, CHEST_ORDER } from '../world/items.js';
import { buildWorld, tablePos, chestPos, bedPos, spawnPos, ocarinaPos } from '../world/generation.js';
import {
  W, D, H, WATER_TOP, world, idx, getBlock, setBlockRaw, isSolidAt, groundHeight, waterDepthAt, waterSurfaceAt,
} from '../world/voxels.js';
import { toolDur, equipped } from '../play/inventory.js';

// FNV-1a of the whole grid.
function fingerprint(grid) {
  let h = 2166136261;
  for (let i = 0; i < grid.length; i++) h = Math.imul(h ^ grid[i], 16777619) >>> 0;
  return h;
}

test('hash2 and hash3 give the exact double-precision values every peer relies on', () => {
  const got = [
    hash2(0, 0), hash2(1, 2), hash2(-7.5, 11.25), hash2(191, 191), hash2(3.7 * 17, 11.3),
    hash3(3, 4, 5), hash3(0.31 * 100, 2, 0.31 * 50), hash3(-1, 0, 1), hash3(191, 21, 191),
  ];
  assert.deepEqual(got, [
    0, 0.48287847430947295, 0.27921886437252397, 0.76368458947035833, 0.10345741746459680,
    0.82025561291811755, 0.92451750671170885, 0.28552839094481897, 0.14218898824765347,
  ]);
});

test('the catalogue holds its derived tables, ids and names', () => {
  const c = {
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
  };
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
  assert.deepEqual(toolDur, { pick: 60, axe: 60, shovel: 60, sword: 60 });
  assert.deepEqual(equipped, {});
});

test('the cell store answers inside, outside and at the edges of the world', () => {
  buildWorld(true);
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
  assert.deepEqual(out.idx, [0, 811007, 811008]);
  assert.deepEqual(out.outside, [null, null, null, null, null]);
  assert.deepEqual(out.solid, [true, true, false, true, true]);
  assert.deepEqual(out.column, [1, 4, 4.88]);
  assert.deepEqual(out.unknown, [null, null]);
  assert.equal(out.gap, 4);
  assert.deepEqual(out.empty, [1, 0, 0]);
  assert.deepEqual(out.clamped, [true, true]);
});

// The page's world test compares its grid with this same value: peers
// generate the world themselves and exchange only edits, so any change to
// generation changes this FNV-1a of the grid and splits old and new pages.
test('two builds of the world are byte-identical and have the fingerprint every peer shares', () => {
  buildWorld(true);
  const first = world.slice();
  buildWorld(true);
  let diff = 0;
  for (let i = 0; i < world.length; i++) if (world[i] !== first[i]) diff++;
  assert.equal(diff, 0);
  assert.equal(fingerprint(first), 3449508964);
  assert.ok(new Set(first).size > 30, 'the grid holds the generated variety');
});

// The page's fast-path test proves the grid built from the height table
// equals the one built from terrainHeight per column.
test('the generated world keeps its landmarks and rules', () => {
  buildWorld(true);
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
  assert.deepEqual(bad, {});
  // Every ore and rock variant occurs, none above its layer; no diamond ore is generated.
  const { diamondore, ...limits } = maxY;
  assert.deepEqual(Object.keys(highest).sort(), Object.keys(limits).sort());
  for (const [b, y] of Object.entries(highest)) assert.ok(y <= limits[b], `${b} at y ${y}`);
  assert.ok(trees > 100 && trees <= 220, `trees: ${trees}`);
  assert.deepEqual(cells.map(([x, y, z]) => getBlock(x, y, z)), [null, null, null, 'table', 'chest', 'bed', 'torch',
    'brick', 'brick', 'plank', 'log', 'plank', 'log', null]);
  assert.deepEqual({ tablePos, chestPos, bedPos, spawnPos, ocarinaPos }, {
    tablePos: { x: 11, y: 6, z: 11 }, chestPos: { x: 14, y: 6, z: 11 }, bedPos: { x: 14, y: 6, z: 14 },
    spawnPos: { x: 12.5, y: 6, z: 18.5 }, ocarinaPos: { x: 20.5, y: 8.55, z: 21.5 },
  });
  assert.deepEqual([[17, 17], [18, 18], [19, 19], [19, 20]].map(([x, z]) => getBlock(x, groundHeight(x, z) - 1, z)),
    ['path', 'path', 'path', 'path']);
});
