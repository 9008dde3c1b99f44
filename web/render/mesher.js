// Chunk meshing: each loaded chunk's opaque and water meshes and its light
// points (`rebuildChunkMesh`, `rebuildMesh`), the face table `FACES`, and the
// coloured-box primitive `pushBoxTo` that figures, glows and sky objects use.

import { hash3, hash2 } from '../base/base.js';
import { effQuality } from '../base/settings.js';
import { TILE } from './atlas.js';
import { takeChunkBuffer } from './chunk-buffers.js';
import { uploadBuffer } from './gl.js';
import { MeshBuilder } from './meshbuilder.js';
import { ID_TYPE, TYPE_ID, SOLID, TRANSPARENT } from '../world/catalogue.js';
import {
  CHUNKS_X, CHUNKS_Z, loadedChunks, CHUNK_SHIFT, updateLoadedChunk, clearMeshDirty, CHUNK,
} from '../world/chunks.js';
import { W, D, H, world, WATER_SURFACE, waterDepthAt, groundHeight, idx } from '../world/voxels.js';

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

const COLOR_WHITE = [1, 1, 1, 1];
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
    return [cell(s[0], 0), cell(0, s[1]), cell(s[0], s[1])].flat();
  });
});

// The same neighbours as offsets into the world grid, for cells whose whole
// 3 x 3 x 3 neighbourhood lies inside their own chunk and the world.
const GRID_LAYER = W * D;
const FACE_DELTA = FACES.map((f) => f.dir[0] + f.dir[2] * W + f.dir[1] * GRID_LAYER);
const OCCLUDER_DELTA = CORNER_OCCLUDERS.map((face) => face.map((o) =>
  [0, 3, 6].map((k) => o[k] + o[k + 2] * W + o[k + 1] * GRID_LAYER)));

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

// The block id of a cell as the mesher sees it: cells outside the world or
// in chunks that are not loaded count as air, so the window's walls close.
function meshIdAt(x, y, z) {
  if (x < 0 || x >= W || z < 0 || z >= D || y < 0 || y >= H) return 0;
  if (!loadedMask[(z >> CHUNK_SHIFT) * CHUNKS_X + (x >> CHUNK_SHIFT)]) return 0;
  return world[(y * D + z) * W + x];
}

// ---- meshing --------------------------------------------------------------------

export function rebuildMesh() {
  updateLoadedChunk(false);
  for (const key of Object.keys(loadedChunks)) {
    const e = loadedChunks[key];
    if (e.dirty || !e.solidBuf || !e.waterBuf) rebuildChunkMesh(e);
  }
  clearMeshDirty();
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
function meshChunk(e) {
  refreshLoadedMask();
  const solid = new MeshBuilder(2048), water = new MeshBuilder(256), torches = [];
  const x0 = e.cx * CHUNK, z0 = e.cz * CHUNK;
  for (let y = 0; y < H; y++) {
    for (let z = z0; z < z0 + CHUNK; z++) {
      for (let x = x0; x < x0 + CHUNK; x++) {
        const id = world[(y * D + z) * W + x];
        if (id === 0) continue;
        if (MESH_INFO.lightPoint[id] && torches.length < MAX_LIGHT_POINTS) {
          torches.push(id === MESH_INFO.torch ? { x: x + 0.5, y: y + 0.62, z: z + 0.5 } : { x: x + 0.5, y: y + 0.5, z: z + 0.5 });
        }
        if (id === MESH_INFO.torch) {
          pushBoxTo(solid, x + 0.5, y + 0.32, z + 0.5, 0.16, 0.64, 0.16, TORCH_COLOR, null, TILE.torch);
          continue;
        }
        const inner = x > x0 && x < x0 + CHUNK - 1 && z > z0 && z < z0 + CHUNK - 1 && y > 0 && y < H - 1;
        meshCube(solid, water, id, x, y, z, inner);
      }
    }
  }
  addTufts(solid, x0, z0);
  return { solid, water, torches };
}

// inner: the cell's neighbourhood is all in its (loaded) chunk, so the grid
// can be read directly.
function meshCube(solid, water, id, x, y, z, inner) {
  const info = MESH_INFO;
  const isWater = id === info.water;
  const i = (y * D + z) * W + x;
  let tone = -1; // computed once, for the first face drawn
  for (let f = 0; f < 6; f++) {
    const face = FACES[f], d = face.dir;
    const nid = inner ? world[i + FACE_DELTA[f]] : meshIdAt(x + d[0], y + d[1], z + d[2]);
    if (isWater) {
      if (f === FACE_BOTTOM || nid === info.water || info.opaque[nid]) continue;
    } else if (info.opaque[nid] || (nid === id && info.transparent[id])) {
      continue;
    }
    const c = face.corners;
    let top0 = 1, top1 = 1, top2 = 1, top3 = 1;
    let color = COLOR_WHITE;
    let l0, l1, l2, l3;
    if (isWater) {
      if (f === FACE_TOP) {
        top0 = top1 = top2 = top3 = WATER_SURFACE;
        color = onShoreline(x, z) ? COLOR_SHORE_TOP : COLOR_WATER_TOP;
      } else {
        color = COLOR_WATER_SIDE;
      }
      l0 = l1 = l2 = l3 = face.shade;
    } else {
      if (info.leaves[id]) color = COLOR_LEAVES;
      else if (id === info.sand && y <= WET_SAND_TOP) color = COLOR_WET_SAND;
      else {
        if (tone < 0) tone = 0.985 + 0.03 * hash3(x, y, z);
        color = [tone, tone, tone, 1];
      }
      if (info.emissive[id]) {
        l0 = l1 = l2 = l3 = GLOW_LIGHT;
      } else {
        const occ = inner ? OCCLUDER_DELTA[f] : CORNER_OCCLUDERS[f];
        l0 = face.shade * (1 - OCCLUSION_STEP * cornerOcclusion(inner, i, x, y, z, occ[0]));
        l1 = face.shade * (1 - OCCLUSION_STEP * cornerOcclusion(inner, i, x, y, z, occ[1]));
        l2 = face.shade * (1 - OCCLUSION_STEP * cornerOcclusion(inner, i, x, y, z, occ[2]));
        l3 = face.shade * (1 - OCCLUSION_STEP * cornerOcclusion(inner, i, x, y, z, occ[3]));
      }
    }
    // Only corners at the cell's top are lowered for a water surface.
    const ya = c[0][1] ? top0 : 0, yb = c[1][1] ? top1 : 0, yc = c[2][1] ? top2 : 0, yd = c[3][1] ? top3 : 0;
    (isWater ? water : solid).quadFlat(
      x + c[0][0], y + ya, z + c[0][2], x + c[1][0], y + yb, z + c[1][2],
      x + c[2][0], y + yc, z + c[2][2], x + c[3][0], y + yd, z + c[3][2],
      info.tiles[id * 6 + f], color[0], color[1], color[2], color[3], l0, l1, l2, l3);
  }
}

// Opaque cells (0-3) around one corner: o holds grid offsets when inner,
// else the three cells' (dx, dy, dz).
function cornerOcclusion(inner, i, x, y, z, o) {
  const op = MESH_INFO.opaque;
  if (inner) return op[world[i + o[0]]] + op[world[i + o[1]]] + op[world[i + o[2]]];
  return op[meshIdAt(x + o[0], y + o[1], z + o[2])] + op[meshIdAt(x + o[3], y + o[4], z + o[5])]
    + op[meshIdAt(x + o[6], y + o[7], z + o[8])];
}

// A water top on the shoreline: a dry column beside it, or at most one deep.
function onShoreline(x, z) {
  return waterDepthAt(x, z) <= 1 || waterDepthAt(x + 1, z) === 0 || waterDepthAt(x - 1, z) === 0
    || waterDepthAt(x, z + 1) === 0 || waterDepthAt(x, z - 1) === 0;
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

// A box of sx x sy x sz centred at (cx, cy, cz), optionally turned (pitch
// about x, then roll about z, then yaw about y) around a pivot.
export function pushBoxTo(b, cx, cy, cz, sx, sy, sz, color, rot, tile) {
  const t = tile === undefined ? TILE.white : tile;
  const r = color[0], g = color[1], bl = color[2], a = color[3];
  if (!rot) {
    for (let f = 0; f < 6; f++) {
      const c = FACES[f].corners, s = FACES[f].shade;
      b.quadFlat(
        cx + (c[0][0] - 0.5) * sx, cy + (c[0][1] - 0.5) * sy, cz + (c[0][2] - 0.5) * sz,
        cx + (c[1][0] - 0.5) * sx, cy + (c[1][1] - 0.5) * sy, cz + (c[1][2] - 0.5) * sz,
        cx + (c[2][0] - 0.5) * sx, cy + (c[2][1] - 0.5) * sy, cz + (c[2][2] - 0.5) * sz,
        cx + (c[3][0] - 0.5) * sx, cy + (c[3][1] - 0.5) * sy, cz + (c[3][2] - 0.5) * sz,
        t, r, g, bl, a, s, s, s, s);
    }
    return;
  }
  const px = rot.px !== undefined ? rot.px : cx;
  const py = rot.py !== undefined ? rot.py : cy;
  const pz = rot.pz !== undefined ? rot.pz : cz;
  const cp = Math.cos(rot.pitch || 0), sp = Math.sin(rot.pitch || 0);
  const cr = Math.cos(rot.roll || 0), sr = Math.sin(rot.roll || 0);
  const cyw = Math.cos(rot.yaw || 0), syw = Math.sin(rot.yaw || 0);
  const p = new Float64Array(12);
  for (let f = 0; f < 6; f++) {
    const c = FACES[f].corners, s = FACES[f].shade;
    for (let k = 0; k < 4; k++) {
      let x = cx - px + (c[k][0] - 0.5) * sx;
      let y = cy - py + (c[k][1] - 0.5) * sy;
      let z = cz - pz + (c[k][2] - 0.5) * sz;
      let t1 = y * cp - z * sp; z = y * sp + z * cp; y = t1;        // pitch
      t1 = x * cr - y * sr; y = x * sr + y * cr; x = t1;            // roll
      t1 = x * cyw + z * syw; z = -x * syw + z * cyw; x = t1;       // yaw
      p[3 * k] = x + px; p[3 * k + 1] = y + py; p[3 * k + 2] = z + pz;
    }
    b.quadFlat(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11],
      t, r, g, bl, a, s, s, s, s);
  }
}
