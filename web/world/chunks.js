// The chunk window: the 3 x 3 chunks of 16 x 16 columns around the player
// that the renderer keeps meshed (loadedChunks), and their dirty marks; the
// renderer keeps the chunks' GPU buffers (chunk-buffers.js).
// Collision and terrain queries never look at it: they use the whole grid.

import { clamp, $ } from '../base/base.js';
import { W, D } from './voxels.js';

export const CHUNK = 16;
export const CHUNK_SHIFT = Math.log2(CHUNK);  // a column's chunk is x >> CHUNK_SHIFT
const CHUNK_RADIUS = 1;
export const CHUNKS_X = W / CHUNK;
export const CHUNKS_Z = D / CHUNK;

export let loadedChunk = { cx: -1, cz: -1 };
// chunkKey -> { cx, cz, dirty, solidBuf, waterBuf, torches }
export let loadedChunks = {};
export let loadedCount = 0;
export let meshDirty = false;

// Outside the world maps to the nearest edge chunk.
function chunkOfPos(x, z) {
  return {
    cx: clamp(Math.floor(x / CHUNK), 0, CHUNKS_X - 1),
    cz: clamp(Math.floor(z / CHUNK), 0, CHUNKS_Z - 1),
  };
}

function chunkKey(cx, cz) { return cx + ',' + cz; }

export function inLoadedChunk(x, z) {
  const c = chunkOfPos(x, z);
  return Object.hasOwn(loadedChunks, chunkKey(c.cx, c.cz));
}

// Every loaded chunk whose mesh reads the cell: a chunk's faces and corner
// shading look one cell past its own columns, so a cell on a chunk's edge
// also changes the side neighbour's mesh, and a corner cell the diagonal
// one's. A cell further in changes only its own chunk.
export function markChunkDirty(x, z) {
  for (let dx = -1; dx <= 1; dx++) {
    for (let dz = -1; dz <= 1; dz++) {
      const c = chunkOfPos(x + dx, z + dz);
      const e = loadedChunks[chunkKey(c.cx, c.cz)];
      if (e) e.dirty = true;
    }
  }
}

// What the renderer does with a chunk's buffers when the chunk leaves the
// window, and where the window is centred: both set at start-up.
let dropChunk = null;
let followPos = null;

export function setChunkDropHook(fn) {
  dropChunk = fn;
}

export function followWith(getPos) {
  followPos = getPos;
}

function leaveWindow(e) {
  if (dropChunk) dropChunk(e);
}

// Slides the window to the player's chunk; true when it was rebuilt.
export function updateLoadedChunk(force) {
  const pos = followPos();
  const c = chunkOfPos(pos.x, pos.z);
  if (!force && c.cx === loadedChunk.cx && c.cz === loadedChunk.cz) return false;
  loadedChunk = c;
  // Near the world's edge the window slides inward instead of shrinking.
  const x0 = clamp(c.cx - CHUNK_RADIUS, 0, Math.max(0, CHUNKS_X - 1 - 2 * CHUNK_RADIUS));
  const z0 = clamp(c.cz - CHUNK_RADIUS, 0, Math.max(0, CHUNKS_Z - 1 - 2 * CHUNK_RADIUS));
  const x1 = Math.min(CHUNKS_X - 1, x0 + 2 * CHUNK_RADIUS);
  const z1 = Math.min(CHUNKS_Z - 1, z0 + 2 * CHUNK_RADIUS);
  for (const key of Object.keys(loadedChunks)) {
    const e = loadedChunks[key];
    if (e.cx < x0 || e.cx > x1 || e.cz < z0 || e.cz > z1) {
      leaveWindow(e);
      delete loadedChunks[key];
    }
  }
  for (let cx = x0; cx <= x1; cx++) {
    for (let cz = z0; cz <= z1; cz++) {
      const key = chunkKey(cx, cz);
      if (!loadedChunks[key]) {
        loadedChunks[key] = { cx, cz, dirty: true, solidBuf: null, waterBuf: null, torches: [] };
      }
    }
  }
  loadedCount = Object.keys(loadedChunks).length;
  meshDirty = true;
  const tag = $('chunkTag');
  if (tag) tag.textContent = '🧩 Chunk ' + c.cx + ',' + c.cz + ' · ' + loadedCount + ' chunks';
  return true;
}

// Frees every chunk's buffers and forgets the window (a new world).
export function clearLoadedChunks() {
  for (const key of Object.keys(loadedChunks)) leaveWindow(loadedChunks[key]);
  loadedChunks = {};
  loadedCount = 0;
  loadedChunk = { cx: -1, cz: -1 };
}

export function markAllChunksDirty() {
  for (const key of Object.keys(loadedChunks)) loadedChunks[key].dirty = true;
  meshDirty = true;
}

// The renderer looks at the dirty chunks at the start of the next frame.
export function markMeshDirty() {
  meshDirty = true;
}

export function clearMeshDirty() {
  meshDirty = false;
}

// A new GL context: every loaded chunk is meshed again into it (the buffers
// it had belonged to the old context).
export function forgetChunkBuffers() {
  for (const key of Object.keys(loadedChunks)) {
    const e = loadedChunks[key];
    e.dirty = true;
    e.solidBuf = null;
    e.waterBuf = null;
  }
  meshDirty = true;
}
