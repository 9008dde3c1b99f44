// World generation: terrain, lake, ores and rock variants, surface patches
// and plants, the starting house, the ocarina pedestal and the trees.
// Every varied choice comes from hash2/hash3 of coordinates, never from a
// random source, so every page and every peer builds the same world.

import { clamp, hash2, hash3 } from '../base/base.js';
import { runAtOnce } from '../base/slices.js';
import { TYPE_ID, ID_TYPE } from './catalogue.js';
import { markAllChunksDirty } from './chunks.js';
import { clearEdits, loadEditsSteps } from './edits.js';
import { D, W, H, newWorld, WATER_TOP, setBlockRaw, groundHeight, idx, inWorld } from './voxels.js';

const houseBase = 6;                       // ground surface of the house plateau
export const HOUSE = { x0: 10, z0: 10, x1: 15, z1: 15 };   // the corner posts of the walls
const PLATEAU = { x0: 8, z0: 8, x1: 23, z1: 23 };   // flat ground for the house and the pedestal
export const SPAWN_POINT = { x: 12.5, z: 18.5 };  // in front of the door; also the compass's house point
const PEDESTAL = { x: 20, z: 21 };
const PEDESTAL_PATH = [[17, 17], [18, 18], [19, 19], [19, 20]];  // from the house to the pedestal
export const OCARINA_FLOAT = 2.55;                // the instrument's height above the pedestal's ground
const LAKE = { x: 35, z: 35, radius: 10, beach: 11.5, deep: 4.5, treeFree: 12 };
const BEACH_TOP = 6;                       // the beach ring is never higher
const START_AREA = 52;                     // no biome patches inside x, z < 52
const PATCH = 18;                          // side of the cells that share one pond or surface-patch roll
const PATCHES_Z = Math.ceil(D / PATCH);
const PATCH_CELLS = Math.ceil(W / PATCH) * PATCHES_Z;
const MAX_TREES = 220;
const TREE_TRIES = 3000;
const TREE_REGION = 24;                    // side of the regions that share one tree species
const TREES_PER_STEP = 20;                 // trees planted between two places to pause

// Set by buildHouse and buildPedestal: the furniture, where the player
// starts and respawns, and where the instrument floats.
export let tablePos = null;
export let chestPos = null;
export let bedPos = null;
export let spawnPos = null;
export let ocarinaPos = null;

// Stone below the dirt, first match wins: minerals by r = hash3(x, y, z).
// A row matches when over < r, from <= r < to and y <= maxY.
const MINERALS = [
  { block: 'coal', over: 0.965, from: 0, to: 2, maxY: H },
  { block: 'ironore', over: 0.945, from: 0, to: 2, maxY: 6 },
  { block: 'quartzore', over: 0.925, from: 0, to: 2, maxY: 5 },
  { block: 'gold', over: -1, from: 0, to: 0.012, maxY: 3 },
  { block: 'emeraldore', over: -1, from: 0.006, to: 0.010, maxY: 5 },
  { block: 'redstoneore', over: -1, from: 0.010, to: 0.022, maxY: 4 },
  { block: 'lapisore', over: -1, from: 0.022, to: 0.030, maxY: 6 },
  { block: 'copperore', over: -1, from: 0.030, to: 0.042, maxY: 8 },
];

// Most r fall between the rare rows' ranges and the lowest 'over': r values
// from low up to (not including) high can match no row, so most stone cells
// skip the rows.
const MINERAL_GAP = mineralGap();

function mineralGap() {
  let low = 0, high = 1;
  for (const m of MINERALS) {
    if (m.to >= 1) high = Math.min(high, Math.max(m.over, m.from));
    else low = Math.max(low, m.to);
  }
  return { low, high };
}

// Rock variants in broad blobs: hash3 of scaled coordinates with a fixed
// second argument, so all but deepslate are the same down a whole column.
const ROCK_VARIANTS = [
  { block: 'granite', scale: 0.13, seed: 1, above: 0.86, maxY: H },
  { block: 'diorite', scale: 0.17, seed: 2, above: 0.88, maxY: H },
  { block: 'andesite', scale: 0.19, seed: 3, above: 0.88, maxY: H },
  { block: 'tuff', scale: 0.23, seed: 4, above: 0.93, maxY: H },
  { block: 'amethyst', scale: 0.29, seed: 5, above: 0.96, maxY: 4 },
  { block: 'calcite', scale: 0.37, seed: 6, above: 0.965, maxY: 5 },
];

// One species per TREE_REGION x TREE_REGION region.
const TREE_SPECIES = [
  ['log', 'leaves'], ['sprucelog', 'spruceleaves'], ['birchlog', 'birchleaves'],
  ['junglelog', 'jungleleaves'], ['acacialog', 'acacialeaves'], ['darkoaklog', 'darkoakleaves'],
  ['cherrylog', 'cherryleaves'], ['mangrovelog', 'mangroveleaves'],
];
const TREE_GROUND = { grass: 1, snow: 1, podzol: 1, mycelium: 1 };

// Whether column (x, z) lies in the box widened by margin on every side.
export function insideBox(box, x, z, margin) {
  return x >= box.x0 - margin && x <= box.x1 + margin && z >= box.z0 - margin && z <= box.z1 + margin;
}

// sqrt is correctly rounded everywhere, unlike Math.hypot: the same world on every browser.
export function lakeDistance(x, z) {
  const dx = x - LAKE.x, dz = z - LAKE.z;
  return Math.sqrt(dx * dx + dz * dz);
}

// The height from its wave and hash terms, which the height map takes from
// tables: each depends on x or z alone, or on a coarse cell.
function shapeTerrain(x, z, waveX, waveZ, bump, hillZ, pond) {
  let h = 6 + Math.round(waveX + waveZ + bump - 0.8);
  const dist = lakeDistance(x, z);
  if (dist < LAKE.radius) h = Math.min(h, Math.round(1 + 0.42 * dist));
  if (insideBox(PLATEAU, x, z, 0)) h = houseBase;
  if (dist >= LAKE.radius && dist < LAKE.beach) h = Math.min(h, BEACH_TOP);
  if (x > 48 || z > 48) {
    h += Math.round(Math.sin(0.045 * x + 0.03 * z) * 1.6 + hillZ);
    if (pond > 0.82) h = Math.min(h, 3);
  }
  if (dist < LAKE.deep) h = 1;
  return clamp(h, 1, 12);
}

// Heights never change, so they are worked out once per page and reused by
// both passes of every new world.
let terrainHeights = null;

function terrainHeightMap() {
  if (!terrainHeights) runAtOnce(heightMapSteps());
  return terrainHeights;
}

// The height map worked out a row at a time.
function* heightMapSteps() {
  const waveX = [], waveZ = [], hillZ = [];
  const bump = new Float64Array((W >> 2) * (D >> 2)).fill(NaN);
  const pond = new Float64Array(PATCH_CELLS).fill(NaN);
  for (let x = 0; x < W; x++) waveX[x] = Math.sin(0.16 * x) * 1.1;
  for (let z = 0; z < D; z++) { waveZ[z] = Math.cos(0.14 * z) * 1.1; hillZ[z] = Math.cos(0.05 * z) * 1.2; }
  const heights = new Uint8Array(W * D);
  for (let x = 0; x < W; x++) {
    yield;
    for (let z = 0; z < D; z++) {
      const b = (x >> 2) * (D >> 2) + (z >> 2), p = Math.floor(x / PATCH) * PATCHES_Z + Math.floor(z / PATCH);
      if (Number.isNaN(bump[b])) bump[b] = hash2(x >> 2, z >> 2) * 1.6;
      if (Number.isNaN(pond[p])) pond[p] = hash2(Math.floor(x / PATCH), Math.floor(z / PATCH));
      heights[z * W + x] = shapeTerrain(x, z, waveX[x], waveZ[z], bump[b], hillZ[z], pond[p]);
    }
  }
  terrainHeights = heights;
}

// A new grid and an empty edits map, filled; then the saved edits unless
// skipSavedEdits (a guest joining a room takes the host's edits instead).
export function buildWorld(skipSavedEdits) {
  runAtOnce(buildWorldSteps(skipSavedEdits));
}

// buildWorld as a sequence that may pause at each yield (a row of columns,
// the house, a batch of trees): the start of the page runs it in slices.
export function* buildWorldSteps(skipSavedEdits) {
  const grid = newWorld();
  clearEdits();
  if (!terrainHeights) yield* heightMapSteps();
  const heights = terrainHeightMap();
  // Row by row along x: neighbouring columns share the grid's cache lines.
  const rock = new Int16Array(ROCK_CACHE);
  for (let z = 0; z < D; z++) {
    for (let x = 0; x < W; x++) buildColumn(grid, x, z, heights[z * W + x], rock);
    yield;
  }
  const patchCells = new Float64Array(PATCH_CELLS).fill(NaN);
  for (let z = 0; z < D; z++) {
    for (let x = 0; x < W; x++) decorateColumn(grid, x, z, heights[z * W + x], patchCells);
    yield;
  }
  buildHouse();
  buildPedestal();
  yield* plantTrees(grid);
  if (!skipSavedEdits) yield* loadEditsSteps();
  markAllChunksDirty();
}

const LAYER = W * D;
// The ids generation writes, looked up once: a key lookup per cell costs more.
const GEN_ID = {};
for (const key of ['bedrock', 'sand', 'grass', 'dirt', 'stone', 'water', 'deepslate', 'snow', 'ice', 'redsand',
  'podzol', 'mycelium', 'gravel', 'clay', 'flower', 'redmushroom', 'brownmushroom', 'pumpkin']) GEN_ID[key] = TYPE_ID[key];
for (const m of MINERALS) m.id = TYPE_ID[m.block];
for (const v of ROCK_VARIANTS) v.id = TYPE_ID[v.block];

// Heights where the same variants apply share a class, and so one answer per
// column: most stone cells then skip the variant rows.
const ROCK_CLASS = rockClasses();
const ROCK_CACHE = ROCK_VARIANTS.length + Math.max(...ROCK_CLASS) + 1;

function rockClasses() {
  const classes = new Map(), out = new Int8Array(H);
  for (let y = 0; y < H; y++) {
    const key = ROCK_VARIANTS.map((v) => (y <= v.maxY ? 1 : 0)).join('');
    if (!classes.has(key)) classes.set(key, classes.size);
    out[y] = classes.get(key);
  }
  return out;
}

// One column of h cells (written straight into the grid: this runs for
// every cell of the world), then water up to the lake level.
// From the bottom: bedrock, stone, up to two cells of dirt (or sand), and
// the top cell of grass (or sand); heights are at least 1.
function buildColumn(grid, x, z, h, rock) {
  const sandy = h <= BEACH_TOP && lakeDistance(x, z) < LAKE.beach;
  const base = z * W + x;
  for (let i = 0; i < rock.length; i++) rock[i] = -1;
  grid[base] = GEN_ID.bedrock;
  const soilFrom = Math.max(1, h - 3);
  for (let y = 1; y < soilFrom; y++) grid[base + y * LAYER] = stoneAt(x, y, z, rock);
  const soil = sandy ? GEN_ID.sand : GEN_ID.dirt;
  for (let y = soilFrom; y < h - 1; y++) grid[base + y * LAYER] = soil;
  if (h > 1) grid[base + (h - 1) * LAYER] = h <= WATER_TOP || sandy ? GEN_ID.sand : GEN_ID.grass;
  for (let y = h; y < WATER_TOP; y++) grid[base + y * LAYER] = GEN_ID.water;
}

// The block id of a stone cell. rock caches, for the column, each variant's
// test and the answer for each height class (-1 not yet known): neither
// depends on the height itself.
function stoneAt(x, y, z, rock) {
  const r = hash3(x, y, z);
  if (r < MINERAL_GAP.low || r >= MINERAL_GAP.high) {
    for (let i = 0; i < MINERALS.length; i++) {
      const m = MINERALS[i];
      if (r > m.over && r >= m.from && r < m.to && y <= m.maxY) return m.id;
    }
  }
  if (y <= 3 && hash3(0.31 * x, y, 0.31 * z) > 0.72) return GEN_ID.deepslate;
  const c = ROCK_VARIANTS.length + ROCK_CLASS[y];
  if (rock[c] < 0) rock[c] = rockVariant(x, y, z, rock);
  return rock[c];
}

// The first variant whose blob covers the column and whose maxY allows y, else stone.
function rockVariant(x, y, z, rock) {
  for (let i = 0; i < ROCK_VARIANTS.length; i++) {
    const v = ROCK_VARIANTS[i];
    if (y > v.maxY) continue;
    if (rock[i] < 0) rock[i] = hash3(v.scale * x, v.seed, v.scale * z) > v.above ? 1 : 0;
    if (rock[i]) return v.id;
  }
  return GEN_ID.stone;
}

// Surface patches on grass tops and the odd plant above them.
// patchCells caches the patch value of each PATCH x PATCH cell (NaN: not yet known).
function decorateColumn(grid, x, z, hh, patchCells) {
  const top = z * W + x + (hh - 1) * LAYER;
  if (grid[top] !== GEN_ID.grass) return;
  let bp = 0.5;
  if (x >= START_AREA || z >= START_AREA) {
    const cell = Math.floor(x / PATCH) * PATCHES_Z + Math.floor(z / PATCH);
    if (Number.isNaN(patchCells[cell])) patchCells[cell] = hash2(3.3 * Math.floor(x / PATCH), 7.1 * Math.floor(z / PATCH));
    bp = patchCells[cell];
  }
  grid[top] = surfacePatch(x, z, bp);
  const plant = plantAt(x, z);
  if (plant && hh < H && grid[top + LAYER] === 0) grid[top + LAYER] = plant;
}

// The id of a grass top's block.
function surfacePatch(x, z, bp) {
  if (x > 145 && z < 60 && bp > 0.35) return hash2(x, z) > 0.25 ? GEN_ID.snow : GEN_ID.ice;
  if (x < 55 && z > 140 && bp > 0.4) return GEN_ID.redsand;
  if (bp > 0.93) return GEN_ID.podzol;
  if (bp < 0.045) return GEN_ID.mycelium;
  if (hash2(1.7 * x, 1.3 * z) > 0.985) return GEN_ID.gravel;
  if (hash2(2.3 * x, 1.9 * z) > 0.99) return GEN_ID.clay;
  return GEN_ID.grass;
}

// The id of the plant above a grass top; 0 for none.
function plantAt(x, z) {
  if (hash2(5.1 * x, 4.3 * z) > 0.992) return GEN_ID.flower;
  if (hash2(4.7 * x, 5.9 * z) > 0.994) return hash2(x, z) > 0.5 ? GEN_ID.redmushroom : GEN_ID.brownmushroom;
  if (hash2(6.3 * x, 3.7 * z) > 0.996) return GEN_ID.pumpkin;
  return 0;
}

// The little plank house on the plateau, door to the south.
function buildHouse() {
  const { x0, z0, x1, z1 } = HOUSE, base = houseBase;
  for (let x = x0; x <= x1; x++) for (let z = z0; z <= z1; z++) setBlockRaw(x, base - 1, z, 'plank');
  for (let y = base; y <= base + 2; y++) {
    for (let x = x0; x <= x1; x++) { setBlockRaw(x, y, z0, 'plank'); setBlockRaw(x, y, z1, 'plank'); }
    for (let z = z0; z <= z1; z++) { setBlockRaw(x0, y, z, 'plank'); setBlockRaw(x1, y, z, 'plank'); }
    for (const [x, z] of [[x0, z0], [x0, z1], [x1, z0], [x1, z1]]) setBlockRaw(x, y, z, 'log');
  }
  const openings = [[12, 6, 15], [12, 7, 15], [13, 7, 15], [10, 7, 12], [15, 7, 13], [12, 7, 10]];
  for (const [x, y, z] of openings) setBlockRaw(x, y, z, null);
  for (let x = x0 - 1; x <= x1 + 1; x++) for (let z = z0 - 1; z <= z1 + 1; z++) setBlockRaw(x, base + 3, z, 'plank');
  for (let x = x0; x <= x1; x++) for (let z = z0; z <= z1; z++) setBlockRaw(x, base + 4, z, 'log');
  tablePos = { x: 11, y: base, z: 11 };
  chestPos = { x: 14, y: base, z: 11 };
  bedPos = { x: 14, y: base, z: 14 };
  setBlockRaw(tablePos.x, tablePos.y, tablePos.z, 'table');
  setBlockRaw(chestPos.x, chestPos.y, chestPos.z, 'chest');
  setBlockRaw(bedPos.x, bedPos.y, bedPos.z, 'bed');
  setBlockRaw(11, base, 14, 'torch');
  spawnPos = { x: SPAWN_POINT.x, y: base, z: SPAWN_POINT.z };
}

// The ocarina's brick pedestal and a path to it from the house.
function buildPedestal() {
  const { x, z } = PEDESTAL;
  const gy = groundHeight(x, z);
  setBlockRaw(x, gy, z, 'brick');
  setBlockRaw(x, gy + 1, z, 'brick');
  ocarinaPos = { x: x + 0.5, y: gy + OCARINA_FLOAT, z: z + 0.5 };
  for (const [px, pz] of PEDESTAL_PATH) setBlockRaw(px, groundHeight(px, pz) - 1, pz, 'path');
}

// Up to MAX_TREES trees at hashed spots, away from the house and the lake.
// Cells are read and written by id in the new grid.
function* plantTrees(grid) {
  const ground = new Uint8Array(ID_TYPE.length);
  for (const k in TREE_GROUND) ground[TYPE_ID[k]] = 1;
  let placed = 0;
  for (let tries = 1; placed < MAX_TREES && tries <= TREE_TRIES; tries++) {
    const x = 2 + Math.floor(hash2(3.7 * tries, 11.3) * 188);
    const z = 2 + Math.floor(hash2(7.9, 5.1 * tries) * 188);
    if (insideBox(PLATEAU, x, z, 1)) continue;
    if (lakeDistance(x, z) < LAKE.treeFree) continue;
    const gy = groundHeight(x, z);
    if (!ground[grid[idx(x, gy - 1, z)]]) continue;
    buildTree(grid, x, gy, z);
    placed++;
    if (placed % TREES_PER_STEP === 0) yield;
  }
}

// Writes cell (x, y, z) unless it lies outside the world (setBlockRaw by id).
function putCell(grid, x, y, z, id) {
  if (inWorld(x, y, z)) grid[idx(x, y, z)] = id;
}

function buildTree(grid, x, gy, z) {
  const trunk = 5 + Math.floor(hash2(x, z) * 2);
  const region = hash2(9.1 * Math.floor(x / TREE_REGION), 4.7 * Math.floor(z / TREE_REGION));
  const [logKey, leavesKey] = TREE_SPECIES[Math.floor(region * TREE_SPECIES.length)];
  const log = TYPE_ID[logKey], leaves = TYPE_ID[leavesKey];
  for (let i = 0; i < trunk; i++) putCell(grid, x, gy + i, z, log);
  for (let dy = trunk - 2; dy <= trunk + 1; dy++) {
    const r = dy < trunk ? 2 : 1;
    for (let dx = -r; dx <= r; dx++) {
      for (let dz = -r; dz <= r; dz++) {
        if (dy < trunk && dx === 0 && dz === 0) continue;
        if (Math.abs(dx) === r && Math.abs(dz) === r && hash3(x + dx, gy + dy, z + dz) < 0.85) continue;
        if (r === 2 && Math.abs(dx) + Math.abs(dz) > 3) continue;
        if (inWorld(x + dx, gy + dy, z + dz) && grid[idx(x + dx, gy + dy, z + dz)] === 0) putCell(grid, x + dx, gy + dy, z + dz, leaves);
      }
    }
  }
  putCell(grid, x, gy + trunk + 1, z, leaves);
}
