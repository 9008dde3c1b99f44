// Chunk meshing: each loaded chunk's opaque and water meshes and its light
// points (`rebuildChunkMesh`, `rebuildMesh`), the face table `FACES`, and the
// coloured-box primitive `pushBoxTo` that figures, glows and sky objects use.

import { hash3, hash2 } from '../base/base.js';
import { effQuality } from '../base/settings.js';
import { TILE } from './atlas-tiles.js';
import { takeChunkBuffer } from './chunk-buffers.js';
import { uploadBuffer } from './gl.js';
import { MeshBuilder } from './meshbuilder.js';
import { ID_TYPE, TYPE_ID, SOLID, TRANSPARENT } from '../world/catalogue.js';
import {
  CHUNK, CHUNKS_X, CHUNKS_Z, loadedChunks, updateLoadedChunk, clearMeshDirty, CHUNK_SHIFT,
} from '../world/chunks.js';
import { H, D, W, world, WATER_SURFACE, waterDepthAt, groundHeight, idx } from '../world/voxels.js';

// Direction, corners c0-c3 (offsets in the cell, in order around the face), shade.
const FACES = [
  { name: 'east', dir: [1, 0, 0], corners: [[1, 0, 1], [1, 0, 0], [1, 1, 0], [1, 1, 1]], shade: 0.86 },
  { name: 'west', dir: [-1, 0, 0], corners: [[0, 0, 0], [0, 0, 1], [0, 1, 1], [0, 1, 0]], shade: 0.86 },
  { name: 'top', dir: [0, 1, 0], corners: [[0, 1, 1], [1, 1, 1], [1, 1, 0], [0, 1, 0]], shade: 1.0 },
  { name: 'bottom', dir: [0, -1, 0], corners: [[0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1]], shade: 0.72 },
  { name: 'south', dir: [0, 0, 1], corners: [[0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]], shade: 0.94 },
  { name: 'north', dir: [0, 0, -1], corners: [[1, 0, 0], [0, 0, 0], [0, 1, 0], [1, 1, 0]], shade: 0.80 },
];
const FACE_TOP = 2, FACE_BOTTOM = 3;

const EMISSIVE = { glowstone: 1, sealantern: 1, lava: 1, magma: 1, torch: 1, sculk: 1, amethyst: 1 };
const LIGHT_POINT_BLOCKS = { torch: 1, glowstone: 1, sealantern: 1, lava: 1 };
const MAX_LIGHT_POINTS = 24;
const GLOW_LIGHT = 1.35;
const OCCLUSION_STEP = 0.07;     // darkening per opaque cell around a corner
const WET_SAND_TOP = 5;          // sand up to this height is shore and lake bed

const COLOR_LEAVES = [1, 1, 1, 0.97];
const COLOR_SHORE_TOP = [1, 1, 1, 0.80];
const COLOR_WATER_TOP = [0.72, 0.90, 1, 0.62];
const COLOR_WATER_SIDE = [0.55, 0.80, 1, 0.54];
const COLOR_WET_SAND = [0.76, 0.70, 0.58, 1];
const TORCH_COLOR = [1, 0.72, 0.05, 1];

const TUFT_THRESHOLD = { ultra: 0.62, bonito: 0.10, leve: 0.05 };
const FLOWER_BELOW = 0.07;
const PINK_BELOW = 0.035;
const FLOWER_PINK = [0.92, 0.45, 0.55, 0.97];
const FLOWER_YELLOW = [0.98, 0.82, 0.30, 0.97];

// Per face, per corner: the three cells (dx, dy, dz from the block) whose
// opacity darkens that corner, in the layer in front of the face.
const CORNER_OCCLUDERS = FACES.map((f) => {
  const axes = [0, 1, 2].filter((a) => f.dir[a] === 0);
  return f.corners.map((c) => {
    const s = axes.map((a) => (c[a] === 1 ? 1 : -1));
    const cell = (u, v) => {
      const d = f.dir.slice();
      d[axes[0]] += u;
      d[axes[1]] += v;
      return d;
    };
    return [cell(s[0], 0), cell(0, s[1]), cell(s[0], s[1])];
  });
});

// A chunk is meshed from a copy of its cells with a one-cell rim taken from
// the neighbours (air where the neighbour is outside the world or not
// loaded), so every cell reads its neighbourhood the same quick way.
const PAD_X = CHUNK + 2;
const PAD_LAYER = PAD_X * PAD_X;
const PAD_H = H + 2;
const padded = new Uint8Array(PAD_LAYER * PAD_H);
const padDelta = (d) => d[0] + d[2] * PAD_X + d[1] * PAD_LAYER;
const FACE_DELTA = Int32Array.from(FACES, (f) => padDelta(f.dir));
// Per face and corner, the three occluders' offsets: [face][corner * 3 + k].
const OCCLUDER_DELTA = CORNER_OCCLUDERS.map((face) => Int32Array.from(face.flat(), padDelta));
// shade x (1 - darkening) per face and occluder count, worked out once.
const CORNER_LIGHT = FACES.map((f) => [0, 1, 2, 3].map((occ) => f.shade * (1 - OCCLUSION_STEP * occ)));

// Per block id: what the mesher needs to know, read once from the catalogue.
const MESH_INFO = buildMeshInfo();

function buildMeshInfo() {
  const n = ID_TYPE.length;
  const info = {
    opaque: new Uint8Array(n), transparent: new Uint8Array(n), emissive: new Uint8Array(n),
    lightPoint: new Uint8Array(n), leaves: new Uint8Array(n), tiles: new Int32Array(n * 6),
    water: TYPE_ID.water, torch: TYPE_ID.torch, sand: TYPE_ID.sand, grass: TYPE_ID.grass,
  };
  for (let id = 1; id < n; id++) {
    const k = ID_TYPE[id];
    info.opaque[id] = SOLID[k] && !TRANSPARENT[k] && k !== 'water' ? 1 : 0;
    info.transparent[id] = TRANSPARENT[k] ? 1 : 0;
    info.emissive[id] = EMISSIVE[k] ? 1 : 0;
    info.lightPoint[id] = LIGHT_POINT_BLOCKS[k] ? 1 : 0;
    info.leaves[id] = k === 'leaves' || k.endsWith('leaves') ? 1 : 0;
    for (let f = 0; f < 6; f++) info.tiles[id * 6 + f] = tileFor(k, FACES[f].dir);
  }
  return info;
}

export function tileFor(type, dir) {
  const face = dir[1] > 0 ? 'top' : dir[1] < 0 ? 'bottom' : 'side';
  if (type === 'grass') return TILE[{ top: 'grassTop', bottom: 'dirt', side: 'grassSide' }[face]];
  if (type === 'log') return face === 'side' ? TILE.logSide : TILE.logTop;
  if (type.endsWith('log') && TILE[type + 'Top'] !== undefined) return face === 'side' ? TILE[type] : TILE[type + 'Top'];
  if (type === 'plank') return TILE.plank;
  if (type === 'table') return face === 'top' ? TILE.tableTop : TILE.tableSide;
  if (type === 'bed') return face === 'top' ? TILE.bedTop : TILE.bedSide;
  if (Object.hasOwn(TILE, type)) return TILE[type];
  return TILE.white;
}

export function hexRGB(hex) {
  return [parseInt(hex.slice(1, 3), 16) / 255, parseInt(hex.slice(3, 5), 16) / 255, parseInt(hex.slice(5, 7), 16) / 255, 1];
}

// ---- which cells count --------------------------------------------------------

// 1 for each chunk of the world that is loaded; refreshed before meshing.
const loadedMask = new Uint8Array(CHUNKS_X * CHUNKS_Z);

function refreshLoadedMask() {
  loadedMask.fill(0);
  for (const key of Object.keys(loadedChunks)) {
    const e = loadedChunks[key];
    loadedMask[e.cz * CHUNKS_X + e.cx] = 1;
  }
}

// ---- meshing --------------------------------------------------------------------

// The builders every chunk is meshed into: fresh memory costs more to touch
// than the meshing itself, so they are kept and only refilled. Made at the
// first meshing, not while the page's script is read.
let chunkSolid = null;
let chunkWater = null;
// Water depth of the chunk's columns and its rim, worked out when first asked.
const rimDepth = new Int8Array(PAD_LAYER);

export function rebuildMesh() {
  updateLoadedChunk(false);
  for (const key of Object.keys(loadedChunks)) {
    const e = loadedChunks[key];
    if (e.dirty || !e.solidBuf || !e.waterBuf) rebuildChunkMesh(e);
  }
  clearMeshDirty();
}

// rebuildMesh one chunk at a time, for work in short tasks: meshes the next
// chunk that needs it; false once none is left (the mesh is then clean).
export function rebuildNextChunk() {
  updateLoadedChunk(false);
  for (const key of Object.keys(loadedChunks)) {
    const e = loadedChunks[key];
    if (e.dirty || !e.solidBuf || !e.waterBuf) { rebuildChunkMesh(e); return true; }
  }
  clearMeshDirty();
  return false;
}

function rebuildChunkMesh(e) {
  const m = meshChunk(e);
  if (!e.solidBuf) e.solidBuf = takeChunkBuffer(false);
  if (!e.waterBuf) e.waterBuf = takeChunkBuffer(true);
  uploadBuffer(e.solidBuf, m.solid);
  uploadBuffer(e.waterBuf, m.water);
  e.torches = m.torches;
  e.dirty = false;
}

// Builds chunk e's two meshes and light points without touching the GPU.
// The two builders are the mesher's own: valid until the next call.
function meshChunk(e) {
  refreshLoadedMask();
  if (!chunkSolid) {
    chunkSolid = new MeshBuilder(4096);
    chunkWater = new MeshBuilder(1024);
  }
  const solid = chunkSolid, water = chunkWater, torches = [];
  solid.clear();
  water.clear();
  const x0 = e.cx * CHUNK, z0 = e.cz * CHUNK;
  padChunk(x0, z0);
  rimDepth.fill(-1);
  const info = MESH_INFO, lightPoint = info.lightPoint, torch = info.torch;
  for (let y = 0; y < H; y++) {
    for (let z = 0; z < CHUNK; z++) {
      let p = ((y + 1) * PAD_X + z + 1) * PAD_X + 1;
      for (let x = 0; x < CHUNK; x++, p++) {
        const id = padded[p];
        if (id === 0) continue;
        const wx = x0 + x, wz = z0 + z;
        if (lightPoint[id] && torches.length < MAX_LIGHT_POINTS) {
          torches.push(id === torch ? { x: wx + 0.5, y: y + 0.62, z: wz + 0.5 } : { x: wx + 0.5, y: y + 0.5, z: wz + 0.5 });
        }
        if (id === torch) {
          pushBoxTo(solid, wx + 0.5, y + 0.32, wz + 0.5, 0.16, 0.64, 0.16, TORCH_COLOR, null, TILE.torch);
        } else if (id === info.water) {
          meshWater(water, p, wx, y, wz, x0, z0);
        } else {
          meshCube(solid, id, p, wx, y, wz);
        }
      }
    }
  }
  addTufts(solid, x0, z0);
  return { solid, water, torches };
}

// Copies the chunk and its rim into `padded`, as the mesher sees them:
// the chunk's own cells, and of the rim only what lies in loaded chunks.
function padChunk(x0, z0) {
  padded.fill(0);
  for (let pz = 0; pz < PAD_X; pz++) {
    const z = z0 - 1 + pz;
    if (z < 0 || z >= D) continue;
    const own = pz > 0 && pz <= CHUNK;
    for (let from = 0; from < PAD_X;) {
      if (!(own && from > 0 && from <= CHUNK) && !columnMeshed(x0 - 1 + from, z)) { from++; continue; }
      let to = from + 1;
      while (to < PAD_X && ((own && to > 0 && to <= CHUNK) || columnMeshed(x0 - 1 + to, z))) to++;
      for (let y = 0; y < H; y++) {
        const w = (y * D + z) * W + x0 - 1;
        padded.set(world.subarray(w + from, w + to), ((y + 1) * PAD_X + pz) * PAD_X + from);
      }
      from = to;
    }
  }
}

function columnMeshed(x, z) {
  return x >= 0 && x < W && loadedMask[(z >> CHUNK_SHIFT) * CHUNKS_X + (x >> CHUNK_SHIFT)] === 1;
}

// The six faces of a block (not water), each unless an opaque neighbour or
// the same see-through block hides it, with its tone and corner shading.
function meshCube(solid, id, p, x, y, z) {
  const info = MESH_INFO, opaque = info.opaque;
  const see = info.transparent[id] === 1;
  let r, g, b, a;
  if (info.leaves[id]) {
    r = COLOR_LEAVES[0]; g = COLOR_LEAVES[1]; b = COLOR_LEAVES[2]; a = COLOR_LEAVES[3];
  } else if (id === info.sand && y <= WET_SAND_TOP) {
    r = COLOR_WET_SAND[0]; g = COLOR_WET_SAND[1]; b = COLOR_WET_SAND[2]; a = COLOR_WET_SAND[3];
  } else {
    r = -1; g = -1; b = -1; a = 1;  // the tone, once a face is drawn
  }
  const glow = info.emissive[id] === 1;
  for (let f = 0; f < 6; f++) {
    const nid = padded[p + FACE_DELTA[f]];
    if (opaque[nid] || (see && nid === id)) continue;
    if (r < 0) r = g = b = 0.985 + 0.03 * hash3(x, y, z);
    let l0, l1, l2, l3;
    if (glow) {
      l0 = l1 = l2 = l3 = GLOW_LIGHT;
    } else {
      const o = OCCLUDER_DELTA[f], light = CORNER_LIGHT[f];
      l0 = light[opaque[padded[p + o[0]]] + opaque[padded[p + o[1]]] + opaque[padded[p + o[2]]]];
      l1 = light[opaque[padded[p + o[3]]] + opaque[padded[p + o[4]]] + opaque[padded[p + o[5]]]];
      l2 = light[opaque[padded[p + o[6]]] + opaque[padded[p + o[7]]] + opaque[padded[p + o[8]]]];
      l3 = light[opaque[padded[p + o[9]]] + opaque[padded[p + o[10]]] + opaque[padded[p + o[11]]]];
    }
    const c = FACES[f].corners;
    solid.quadFlat(
      x + c[0][0], y + c[0][1], z + c[0][2], x + c[1][0], y + c[1][1], z + c[1][2],
      x + c[2][0], y + c[2][1], z + c[2][2], x + c[3][0], y + c[3][1], z + c[3][2],
      info.tiles[id * 6 + f], r, g, b, a, l0, l1, l2, l3);
  }
}

// Water: no bottom, nothing against water or opaque blocks; the top sits
// 0.12 low and takes the shoreline colour where the lake thins out.
function meshWater(water, p, x, y, z, x0, z0) {
  const info = MESH_INFO, opaque = info.opaque;
  for (let f = 0; f < 6; f++) {
    if (f === FACE_BOTTOM) continue;
    const nid = padded[p + FACE_DELTA[f]];
    if (nid === info.water || opaque[nid]) continue;
    const c = FACES[f].corners, shade = FACES[f].shade;
    const top = f === FACE_TOP ? WATER_SURFACE : 1;
    const color = f !== FACE_TOP ? COLOR_WATER_SIDE : onShoreline(x - x0 + 1, z - z0 + 1, x0, z0) ? COLOR_SHORE_TOP : COLOR_WATER_TOP;
    water.quadFlat(
      x + c[0][0], y + (c[0][1] ? top : 0), z + c[0][2], x + c[1][0], y + (c[1][1] ? top : 0), z + c[1][2],
      x + c[2][0], y + (c[2][1] ? top : 0), z + c[2][2], x + c[3][0], y + (c[3][1] ? top : 0), z + c[3][2],
      info.tiles[info.water * 6 + f], color[0], color[1], color[2], color[3], shade, shade, shade, shade);
  }
}

// A water top on the shoreline: a dry column beside it, or at most one deep.
// px, pz: the column in the padded chunk.
function onShoreline(px, pz, x0, z0) {
  return depthOfColumn(px, pz, x0, z0) <= 1 || depthOfColumn(px + 1, pz, x0, z0) === 0
    || depthOfColumn(px - 1, pz, x0, z0) === 0 || depthOfColumn(px, pz + 1, x0, z0) === 0
    || depthOfColumn(px, pz - 1, x0, z0) === 0;
}

function depthOfColumn(px, pz, x0, z0) {
  const k = pz * PAD_X + px;
  if (rimDepth[k] < 0) rimDepth[k] = waterDepthAt(x0 - 1 + px, z0 - 1 + pz);
  return rimDepth[k];
}

// Grass tufts and flowers that live only in the mesh, thinned by quality.
function addTufts(b, x0, z0) {
  const q = effQuality();
  const threshold = TUFT_THRESHOLD[q] !== undefined ? TUFT_THRESHOLD[q] : TUFT_THRESHOLD.bonito;
  const blades = q === 'ultra' ? 3 : 1;
  for (let z = z0 + 1; z < z0 + CHUNK - 1; z++) {
    for (let x = x0 + 1; x < x0 + CHUNK - 1; x++) {
      const r = hash2(3.1 * x, 7.7 * z);
      if (r >= threshold) continue;
      const gy = groundHeight(x, z);
      if (gy < 1 || world[idx(x, gy - 1, z)] !== MESH_INFO.grass) continue;
      if (gy < H && world[idx(x, gy, z)] !== 0) continue;
      const flower = r < FLOWER_BELOW;
      const color = flower ? (r < PINK_BELOW ? FLOWER_PINK : FLOWER_YELLOW)
        : [0.34 + 0.2 * hash2(x, z), 0.58 + 0.18 * hash2(z, x), 0.30, 0.97];
      for (let k = 0; k < blades; k++) {
        const blossom = flower && k === 0;
        const bx = x + 0.22 + 0.56 * hash2(x + 3 * k, z);
        const bz = z + 0.22 + 0.56 * hash2(z, x + 5 * k);
        const h = blossom ? 0.42 : 0.30 + 0.26 * hash2(k, x + z);
        const w = blossom ? 0.17 : 0.07;
        pushBoxTo(b, bx, gy + h / 2, bz, w, h, w, color, { roll: (hash2(7 * k, x) - 0.5) * 0.35 }, TILE.white);
      }
    }
  }
}

// ---- boxes -----------------------------------------------------------------------

// Per face and corner, the corner's offset from the box centre in units of
// its size (x, y, z), and each face's light: the boxes' faces are FACES'.
const BOX_OFFSETS = Float64Array.from(FACES.flatMap((f) => f.corners.flat()), (c) => c - 0.5);
const BOX_LIGHTS = Float64Array.from(FACES, (f) => f.shade);
// The box's 24 corners, kept between calls and handed to the builder in one
// go: fresh arrays, or a call per face, cost more than the box itself.
const boxCorners = new Float64Array(6 * 4 * 3);

// A box of sx x sy x sz centred at (cx, cy, cz), optionally turned (pitch
// about x, then roll about z, then yaw about y) around a pivot.
export function pushBoxTo(b, cx, cy, cz, sx, sy, sz, color, rot, tile) {
  const t = tile === undefined ? TILE.white : tile;
  const p = boxCorners, d = BOX_OFFSETS;
  if (!rot) {
    for (let o = 0; o < p.length; o += 3) {
      p[o] = cx + d[o] * sx; p[o + 1] = cy + d[o + 1] * sy; p[o + 2] = cz + d[o + 2] * sz;
    }
    b.quadsFrom(p, 6, t, color, BOX_LIGHTS);
    return;
  }
  const px = rot.px !== undefined ? rot.px : cx;
  const py = rot.py !== undefined ? rot.py : cy;
  const pz = rot.pz !== undefined ? rot.pz : cz;
  const cp = Math.cos(rot.pitch || 0), sp = Math.sin(rot.pitch || 0);
  const cr = Math.cos(rot.roll || 0), sr = Math.sin(rot.roll || 0);
  const cyw = Math.cos(rot.yaw || 0), syw = Math.sin(rot.yaw || 0);
  for (let o = 0; o < p.length; o += 3) {
    let x = cx - px + d[o] * sx;
    let y = cy - py + d[o + 1] * sy;
    let z = cz - pz + d[o + 2] * sz;
    let t1 = y * cp - z * sp; z = y * sp + z * cp; y = t1;        // pitch
    t1 = x * cr - y * sr; y = x * sr + y * cr; x = t1;            // roll
    t1 = x * cyw + z * syw; z = -x * syw + z * cyw; x = t1;       // yaw
    p[o] = x + px; p[o + 1] = y + py; p[o + 2] = z + pz;
  }
  b.quadsFrom(p, 6, t, color, BOX_LIGHTS);
}
