// The voxel store: one flat byte grid of block ids for the whole world, the
// cell access functions and the terrain questions physics, creatures,
// camera and renderer ask. The tracked change, setBlock, is in edits.js.

import { clamp } from '../base/base.js';
import { ID_TYPE, SOLID, TYPE_ID } from './catalogue.js';

export const W = 192;          // blocks along x (east)
export const D = 192;          // blocks along z (south)
export const H = 22;           // blocks along y (up)
export const WATER_TOP = 5;    // generated water fills the cells below this height
export const WATER_SURFACE = 0.88; // drawn water surface, 0.12 under the top of its cell

// 1 for the ids of solid blocks: the terrain questions read cells by id.
export const SOLID_ID = new Uint8Array(ID_TYPE.length);
ID_TYPE.forEach((key, id) => { if (key && SOLID[key] === 1) SOLID_ID[id] = 1; });

// Cleared for every new world (newWorld).
export const world = new Uint8Array(W * D * H);

// x fastest, then z, then y: each horizontal layer is one contiguous run.
export function idx(x, y, z) { return (y * D + z) * W + x; }

// The grid zeroed for a new world. Generation fills it column by column
// through the returned array: that runs for every cell. Cleared in place,
// not allocated afresh: a fresh array's pages are mapped on first touch,
// which cost more than filling the whole world.
export function newWorld() {
  world.fill(0);
  return world;
}

export function inWorld(x, y, z) {
  return x >= 0 && x < W && y >= 0 && y < H && z >= 0 && z < D;
}

// The block key in a cell; null for air and for anything outside the world.
export function getBlock(x, y, z) {
  if (!inWorld(x, y, z)) return null;
  return ID_TYPE[world[idx(x, y, z)]];
}

// Writes a cell and nothing else: generation and saved or received edits.
// An unknown key is written as air.
export function setBlockRaw(x, y, z, type) {
  if (!inWorld(x, y, z)) return;
  world[idx(x, y, z)] = type && Object.hasOwn(TYPE_ID, type) ? TYPE_ID[type] : 0;
}

export function cellKey(x, y, z) { return x + ',' + y + ',' + z; }

// Below the world is solid, around it an invisible wall, above it open sky.
export function isSolidAt(x, y, z) {
  if (y < 0) return true;
  if (x < 0 || x >= W || z < 0 || z >= D) return true;
  if (y >= H) return false;
  return SOLID_ID[world[idx(x, y, z)]] === 1;
}

// Height of the top surface of the highest solid block; 1 for a column without one.
export function groundHeight(x, z) {
  const cx = columnX(x), cz = columnZ(z);
  for (let y = H - 1; y >= 0; y--) {
    if (SOLID_ID[world[idx(cx, y, cz)]] === 1) return y + 1;
  }
  return 1;
}

// From the lowest water cell to the top of the highest one; 0 when dry.
export function waterDepthAt(x, z) {
  const span = waterSpan(columnX(x), columnZ(z));
  return span ? span.top + 1 - span.bottom : 0;
}

export function waterSurfaceAt(x, z) {
  const span = waterSpan(columnX(x), columnZ(z));
  return span ? span.top + WATER_SURFACE : 0;
}

// The highest and lowest water cell of a column, or null.
function waterSpan(x, z) {
  const water = TYPE_ID.water;
  let top = -1, bottom = -1;
  for (let y = H - 1; y >= 0; y--) {
    if (world[idx(x, y, z)] !== water) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  return top < 0 ? null : { top, bottom };
}

export function columnX(x) { return clamp(Math.floor(x), 0, W - 1); }
export function columnZ(z) { return clamp(Math.floor(z), 0, D - 1); }
