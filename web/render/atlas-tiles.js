// Every atlas tile: which is where (`TILE`, tile name → number), the recipe
// of the 36 base tiles by name, and the rule table that picks a recipe for
// each catalogue block (`catalogueTileRecipe`).

import { hash2 } from '../base/base.js';
import {
  grain, speckle, rgba, dirtLike, stoneLike, bark, rings, leaves, planks, white, strokeCubic, ore,
  cobble, black, strokeSquare, strokeLine, fillRect, weave, bricks, fillDisc, glassTile,
  strokeQuadratic, cracks, bevel, fillEllipse, fillPolygon, shade, strokePolygon, desat,
} from './atlas-paint.js';
import { BLOCK_DEFS } from '../world/blocks.js';
import { ITEM_COLOR } from '../world/catalogue.js';

export const BASE_TILE_NAMES = [
  'grassTop', 'grassSide', 'dirt', 'stone', 'logSide', 'logTop', 'leaves', 'plank', 'sand', 'water',
  'coal', 'gold', 'bedrock', 'tableTop', 'tableSide', 'chest', 'bedTop', 'bedSide', 'brick', 'white',
  'torch', 'cobble', 'glass', 'bricks', 'wool', 'furnace', 'door', 'fence', 'slab', 'stairs',
  'bookshelf', 'ironore', 'diamondore', 'emeraldore', 'redstoneore', 'quartzore',
];

// Base tiles, then one per catalogue block, then the tops of the catalogue logs.
export const TILE = buildTileMap();

function buildTileMap() {
  const map = {};
  let n = 0;
  for (const name of BASE_TILE_NAMES) map[name] = n++;
  for (const row of BLOCK_DEFS) map[row[0]] = n++;
  for (const row of BLOCK_DEFS) if (row[0].endsWith('log')) map[row[0] + 'Top'] = n++;
  return map;
}

const BOOK_COLOURS = ['#c1272d', '#2b50c8', '#2e8b3a', '#ffd23f', '#9333ea', '#f4842c', '#14b8a6'];
const GRASS_FRINGE_TOP = 9;    // the grass side's ragged edge hangs 9 units down,
const GRASS_FRINGE_DEPTH = 6;  // and up to 6 more

export const BASE_TILE_RECIPES = {
  grassTop(ctx) {
    grain(ctx, '#77a94e', 0.30, 11);
    speckle(ctx, [rgba(190, 230, 150, 0.18), rgba(50, 90, 40, 0.16)], 40, 12, 3, 2);
  },
  grassSide(ctx) {
    dirtLike(ctx, '#8a6242', 21);
    // Grass only above the ragged fringe.
    ctx.save();
    ctx.beginPath();
    ctx.moveTo(0, 0);
    for (let x = 0; x <= 32; x += 2) ctx.lineTo(x, GRASS_FRINGE_TOP + GRASS_FRINGE_DEPTH * hash2(x, 9));
    ctx.lineTo(32, 0);
    ctx.closePath();
    ctx.clip();
    grain(ctx, '#77a94e', 0.30, 22);
    ctx.restore();
  },
  dirt(ctx) { dirtLike(ctx, '#8a6242', 31); },
  stone(ctx) { stoneLike(ctx, '#8a8a8a', 41); },
  logSide(ctx) { bark(ctx, '#6e5638', 51); },
  logTop(ctx) { rings(ctx, '#c8a165', 52); },
  leaves(ctx) { leaves(ctx, '#41683a', 61); },
  plank(ctx) { planks(ctx, '#b08d57', 71); },
  sand(ctx) {
    grain(ctx, '#e3d3a1', 0.14, 81);
    speckle(ctx, [white(0.4), rgba(180, 150, 80, 0.35)], 110, 82, 1, 1);
    for (let k = 0; k < 4; k++) {
      strokeCubic(ctx, rgba(190, 160, 90, 0.35), 1, [0, 6 + 7 * k, 10, 3 + 7 * k, 22, 9 + 7 * k, 32, 6 + 7 * k]);
    }
  },
  water(ctx) {
    grain(ctx, '#3a7ca5', 0.18, 91);
    for (let k = 0; k < 7; k++) {
      const y = 3 + 4.4 * k;
      strokeCubic(ctx, white(0.5), 1.6, [10 * hash2(k, 2), y, 12, y - 2, 20, y + 2, 26 + 6 * hash2(3, k), y]);
    }
  },
  coal(ctx) { ore(ctx, '#26262b', 101, false); },
  gold(ctx) { ore(ctx, '#ffd23f', 111, true); },
  bedrock(ctx) {
    cobble(ctx, '#55555c', 122);
    speckle(ctx, [black(0.55)], 60, 123, 4, 3);
  },
  tableTop(ctx) {
    planks(ctx, '#b07a45', 131);
    strokeSquare(ctx, '#65401f', 2, 3, 3, 29, 29);
    for (const p of [13, 22]) {
      strokeLine(ctx, rgba(101, 64, 31, 0.75), 1.4, p, 3, p, 29);
      strokeLine(ctx, rgba(101, 64, 31, 0.75), 1.4, 3, p, 29, p);
    }
  },
  tableSide(ctx) {
    planks(ctx, '#a87f52', 132);
    fillRect(ctx, '#65401f', 0, 0, 32, 5);
    strokeSquare(ctx, '#65401f', 2, 4, 10, 14, 22);
    strokeSquare(ctx, '#65401f', 2, 19, 10, 29, 22);
    fillRect(ctx, '#d9d9d9', 8, 15, 2, 3);
    fillRect(ctx, '#d9d9d9', 23, 15, 2, 3);
  },
  chest(ctx) {
    planks(ctx, '#a9743f', 141);
    strokeSquare(ctx, '#4a2f14', 3, 2, 2, 30, 30);
    fillRect(ctx, '#4a2f14', 0, 11, 32, 3);
    fillRect(ctx, '#c8ccd2', 13, 9, 6, 10);
    fillRect(ctx, '#5a5f66', 15, 14, 2, 3);
    fillRect(ctx, white(0.35), 13, 9, 6, 2);
  },
  bedTop(ctx) {
    weave(ctx, '#d92b3a', 151);
    fillRect(ctx, '#ffffff', 0, 0, 32, 10);
    fillRect(ctx, black(0.14), 0, 10, 32, 2);
    strokeLine(ctx, rgba(140, 10, 25, 0.6), 2, 0, 20, 32, 20);
    strokeLine(ctx, rgba(140, 10, 25, 0.6), 2, 0, 27, 32, 27);
  },
  bedSide(ctx) {
    weave(ctx, '#d92b3a', 153);
    fillRect(ctx, '#ffffff', 0, 6, 11, 12);
    fillRect(ctx, black(0.2), 0, 20, 32, 2);
  },
  brick(ctx) { bricks(ctx, '#9a9a9a', '#6d6d6d', 161); },
  white(ctx) { fillRect(ctx, '#ffffff', 0, 0, 32, 32); },
  torch(ctx) {
    grain(ctx, '#ffb703', 0.30, 171);
    fillDisc(ctx, '#fff3b0', 16, 13, 6);
    fillDisc(ctx, '#ffffff', 16, 14, 3);
  },
  cobble(ctx) { cobble(ctx, '#777d84', 181); },
  glass(ctx) { glassTile(ctx, '#cfeef8'); },
  bricks(ctx) { bricks(ctx, '#b5543c', '#cbb8a8', 201); },
  wool(ctx) { weave(ctx, '#f2a0c0', 211); },
  furnace(ctx) {
    cobble(ctx, '#5c5c62', 221);
    fillRect(ctx, '#17171c', 8, 13, 16, 12);
    fillRect(ctx, '#ff7b00', 10, 20, 12, 4);
    fillRect(ctx, '#ffd23f', 12, 18, 8, 3);
    strokeSquare(ctx, '#2c2c32', 2, 8, 13, 24, 25);
  },
  door(ctx) {
    planks(ctx, '#a9743f', 231);
    strokeSquare(ctx, '#4a2f14', 2.4, 3, 2, 29, 30);
    fillRect(ctx, '#bfe8f5', 8, 5, 16, 9);
    strokeSquare(ctx, '#4a2f14', 1.6, 8, 5, 24, 14);
    strokeLine(ctx, '#4a2f14', 1.6, 16, 5, 16, 14);
    fillDisc(ctx, '#ffd23f', 25, 19, 2.2);
  },
  fence(ctx) {
    planks(ctx, '#8a6238', 241);
    for (const y of [8, 21]) {
      fillRect(ctx, black(0.28), 0, y, 32, 3);
      fillRect(ctx, white(0.18), 0, y + 3, 32, 1);
    }
  },
  slab(ctx) {
    planks(ctx, '#c89b6a', 251);
    fillRect(ctx, black(0.22), 0, 24, 32, 8);
  },
  stairs(ctx) {
    planks(ctx, '#b07a45', 261);
    fillRect(ctx, black(0.30), 0, 21, 11, 11);
    fillRect(ctx, black(0.30), 11, 11, 11, 21);
    fillRect(ctx, white(0.20), 0, 21, 32, 2);
    fillRect(ctx, white(0.20), 11, 11, 21, 2);
  },
  bookshelf(ctx) {
    planks(ctx, '#8a6238', 271);
    for (const sy of [3, 17]) {
      for (let x = 3, k = 0; x < 27; k++) {
        const w = 3 + Math.floor(3 * hash2(271 + sy, k));
        const y = sy + (hash2(k, sy) > 0.8 ? 2 : 0);
        fillRect(ctx, BOOK_COLOURS[(k + sy) % 7], x, y, w, 11);
        fillRect(ctx, white(0.5), x, sy + 2, w, 1);
        x += w + 1;
      }
      fillRect(ctx, '#65401f', 0, sy + 12, 32, 3);
    }
  },
  ironore(ctx) { ore(ctx, '#e0c8b0', 281, false); },
  diamondore(ctx) { ore(ctx, '#5fe8e0', 291, true); },
  emeraldore(ctx) { ore(ctx, '#2ecc71', 301, true); },
  redstoneore(ctx) { ore(ctx, '#ff3b30', 311, true); },
  quartzore(ctx) { ore(ctx, '#ffffff', 321, false); },
};

// Catalogue blocks with a look of their own: (ctx, base, seed).
const OWN_TILE_RECIPES = {
  snow: snowTile,
  snowblock: snowTile,
  ice: iceTile,
  packedice: iceTile,
  pumpkin(ctx, base, seed) {
    grain(ctx, base, 0.18, seed);
    for (let x = 3; x < 32; x += 7) fillRect(ctx, rgba(120, 55, 0, 0.45), x, 0, 2, 32);
    const face = '#3a2408';
    fillRect(ctx, face, 7, 11, 5, 5);
    fillRect(ctx, face, 20, 11, 5, 5);
    fillRect(ctx, face, 13, 17, 6, 3);
    for (const x of [7, 11, 15, 19, 23]) fillRect(ctx, face, x, 22, 3, 4);
    fillRect(ctx, '#4a7d2e', 14, 0, 4, 4);
  },
  melonblock(ctx, base, seed) {
    grain(ctx, '#5aa83a', 0.2, seed);
    for (let x = 2; x < 32; x += 8) fillRect(ctx, '#2e6b22', x, 0, 3, 32);
    speckle(ctx, [rgba(255, 255, 200, 0.25)], 30, seed, 2, 3);
  },
  hay(ctx, base, seed) {
    grain(ctx, base, 0.24, seed);
    for (let y = 2; y < 32; y += 5) fillRect(ctx, rgba(150, 105, 20, 0.55), 0, y, 32, 1);
    fillRect(ctx, '#a83a2e', 0, 6, 32, 3);
    fillRect(ctx, '#a83a2e', 0, 23, 32, 3);
  },
  beehive(ctx, base, seed) {
    grain(ctx, base, 0.2, seed);
    for (const [x, y] of [[10, 10], [22, 10], [16, 20], [8, 24], [25, 24]]) {
      fillDisc(ctx, '#7a4a10', x, y, 3.4);
      fillDisc(ctx, '#3a2408', x, y, 1.8);
    }
  },
  sponge(ctx, base, seed) {
    grain(ctx, base, 0.22, seed);
    speckle(ctx, [rgba(140, 110, 10, 0.55)], 80, seed, 3, 3);
  },
  coral(ctx, base, seed) {
    grain(ctx, '#f7c8d8', 0.16, seed);
    for (let k = 0; k < 6; k++) {
      strokeQuadratic(ctx, base, 3, [4 + 5 * k, 32, 8 + 5 * k, 18,
        4 + 5 * k + 10 * (hash2(seed, k) - 0.5), 5 + 8 * hash2(k, seed)]);
    }
  },
  obsidian(ctx, base, seed) {
    grain(ctx, base, 0.30, seed);
    cracks(ctx, seed, rgba(150, 90, 220, 0.55), 7);
    speckle(ctx, [rgba(190, 140, 255, 0.5)], 30, seed, 2, 2);
    bevel(ctx, 0.16);
  },
  glowstone: glowTile,
  sealantern: glowTile,
  tnt(ctx, base, seed) {
    grain(ctx, '#e8e0d0', 0.12, seed);
    fillRect(ctx, base, 0, 0, 32, 8);
    fillRect(ctx, base, 0, 24, 32, 8);
    ctx.fillStyle = '#1c1c1c';
    ctx.font = '900 11px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'alphabetic';
    ctx.fillText('TNT', 16, 21);
  },
  lava: lavaTile,
  magma: lavaTile,
  cactus(ctx, base, seed) {
    grain(ctx, base, 0.2, seed);
    for (let x = 4; x < 32; x += 8) fillRect(ctx, rgba(0, 60, 20, 0.5), x, 0, 2, 32);
    speckle(ctx, ['#eaffea'], 70, seed, 1, 2);
  },
  sugarcane: stalkTile,
  bambooblock: stalkTile,
  tallgrass: plantTile,
  flower: plantTile,
  redmushroom: mushroomTile,
  brownmushroom: mushroomTile,
  farmland(ctx, base, seed) {
    dirtLike(ctx, base, seed);
    for (let y = 3; y < 32; y += 7) {
      fillRect(ctx, black(0.42), 0, y, 32, 3);
      fillRect(ctx, rgba(255, 230, 190, 0.18), 0, y + 3, 32, 1);
    }
  },
  path(ctx, base, seed) {
    dirtLike(ctx, base, seed);
    speckle(ctx, [white(0.16)], 40, seed, 3, 2);
    bevel(ctx, 0.06);
  },
  soulsand(ctx, base, seed) {
    grain(ctx, base, 0.26, seed);
    const c = rgba(20, 12, 8, 0.75);
    for (const [x, y] of [[10, 12], [23, 20]]) {
      fillDisc(ctx, c, x - 3, y - 2, 2);
      fillDisc(ctx, c, x + 3, y - 2, 2);
      fillEllipse(ctx, c, x, y + 4, 3.4, 2.4, 0);
    }
  },
  netherrack(ctx, base, seed) {
    grain(ctx, base, 0.34, seed);
    cracks(ctx, seed, rgba(60, 8, 8, 0.6), 6);
    speckle(ctx, [rgba(255, 120, 80, 0.35)], 34, seed, 3, 2);
  },
  prismarine(ctx, base, seed) {
    grain(ctx, base, 0.2, seed);
    const c = rgba(10, 70, 70, 0.55);
    strokeSquare(ctx, c, 2, 2, 2, 30, 30);
    strokeLine(ctx, c, 2, 2, 16, 30, 16);
    strokeLine(ctx, c, 2, 16, 2, 16, 30);
  },
  amethyst(ctx, base, seed) {
    grain(ctx, base, 0.3, seed);
    for (let k = 0; k < 12; k++) {
      const x = 2 + 28 * hash2(seed + k, 1), y = 2 + 28 * hash2(2, seed + k);
      fillPolygon(ctx, '#c8a0f0', [x, y - 4, x + 2.4, y + 3, x - 2.4, y + 3]);
      fillRect(ctx, white(0.85), x - 0.8, y - 3, 1.4, 3);
    }
  },
  sculk(ctx, base, seed) {
    grain(ctx, base, 0.3, seed);
    speckle(ctx, ['#19d3da', '#0e7d8a'], 50, seed, 2, 2);
  },
  moss(ctx, base, seed) {
    leaves(ctx, base, seed);
    speckle(ctx, [rgba(190, 255, 170, 0.3)], 30, seed, 3, 2);
  },
  gravel(ctx, base, seed) {
    cobble(ctx, base, seed);
    speckle(ctx, ['#c8b8a8', '#5a4a42', '#9a8a7a'], 70, seed, 3, 2);
  },
  clay(ctx, base, seed) {
    grain(ctx, base, 0.12, seed);
    speckle(ctx, [white(0.22)], 36, seed, 4, 2);
    bevel(ctx, 0.07);
  },
  deepslate: layeredStoneTile,
  basalt: layeredStoneTile,
  blackstone: layeredStoneTile,
  quartzpillar(ctx, base, seed) {
    grain(ctx, base, 0.1, seed);
    for (let x = 4; x < 32; x += 8) fillRect(ctx, rgba(160, 145, 120, 0.55), x, 0, 2, 32);
    fillRect(ctx, rgba(160, 145, 120, 0.7), 0, 0, 32, 4);
    fillRect(ctx, rgba(160, 145, 120, 0.7), 0, 28, 32, 4);
  },
  oxidizedcopper: copperTile,
  cutcopper: copperTile,
};

function snowTile(ctx, base, seed) {
  grain(ctx, '#f4faff', 0.06, seed);
  speckle(ctx, ['#ffffff', '#d8ecfa'], 60, seed, 2, 1);
  bevel(ctx, 0.05);
}

function iceTile(ctx, base, seed) {
  grain(ctx, base, 0.16, seed);
  cracks(ctx, seed, white(0.65), 6);
  fillRect(ctx, white(0.30), 3, 3, 12, 3);
}

function glowTile(ctx, base, seed) {
  grain(ctx, base, 0.26, seed);
  for (let gy = 0; gy < 4; gy++) {
    for (let gx = 0; gx < 4; gx++) fillDisc(ctx, rgba(255, 240, 180, 0.75), 8 * gx + 4, 8 * gy + 4, 2.6);
  }
  cracks(ctx, seed, rgba(140, 80, 10, 0.5), 4);
}

function lavaTile(ctx, base, seed) {
  grain(ctx, '#8a2a08', 0.3, seed);
  const colours = ['#ff7b00', '#ffb703', '#ff4800'];
  for (let k = 0; k < 26; k++) {
    fillEllipse(ctx, colours[k % 3], 1 + 30 * hash2(seed + k, 1), 1 + 30 * hash2(2, seed + k), 4, 2.2, 3 * hash2(k, seed));
  }
}

function stalkTile(ctx, base, seed) {
  grain(ctx, base, 0.18, seed);
  for (let x = 2; x < 32; x += 8) fillRect(ctx, rgba(70, 90, 20, 0.55), x, 0, 2, 32);
  fillRect(ctx, rgba(90, 110, 30, 0.7), 0, 10, 32, 2);
  fillRect(ctx, rgba(90, 110, 30, 0.7), 0, 22, 32, 2);
}

function plantTile(ctx, base, seed, key) {
  dirtLike(ctx, '#6e4f30', seed);
  for (let k = 0; k < 12; k++) {
    strokeQuadratic(ctx, '#3f9e2e', 2, [2 + 2.6 * k, 32, 4 + 2.6 * k, 18,
      2 + 2.6 * k + 9 * (hash2(seed, k) - 0.5), 4 + 9 * hash2(k, seed)]);
  }
  if (key !== 'flower') return;
  for (const [x, y] of [[9, 9], [22, 7], [16, 15]]) {
    for (let p = 0; p < 5; p++) fillDisc(ctx, '#f76aa8', x + 3.4 * Math.cos(1.26 * p), y + 3.4 * Math.sin(1.26 * p), 2.6);
    fillDisc(ctx, '#ffd23f', x, y, 2.2);
  }
}

function mushroomTile(ctx, base, seed) {
  grain(ctx, base, 0.2, seed);
  speckle(ctx, ['#ffffff', '#f5efe6'], 26, seed, 4, 3);
  fillRect(ctx, '#e8dcc8', 0, 24, 32, 8);
}

function layeredStoneTile(ctx, base, seed) {
  grain(ctx, base, 0.22, seed);
  for (let y = 0; y < 32; y += 5) fillRect(ctx, black(0.18), 0, y, 32, 1);
  cracks(ctx, seed, black(0.4), 4);
}

function copperTile(ctx, base, seed) {
  grain(ctx, base, 0.24, seed);
  speckle(ctx, [white(0.2), rgba(0, 60, 50, 0.3)], 60, seed, 3, 2);
  strokeSquare(ctx, black(0.28), 1, 2, 2, 30, 30);
}

const METAL_WORDS = ['diamond', 'emerald', 'gold', 'iron', 'lapis', 'redstone', 'coal', 'copper', 'amethyst', 'quartz'];
const VIVID_WORDS = ['wool', 'glass', 'concrete', 'terracotta', 'coral', 'amethyst'];
const GLOWING_ORE_WORDS = ['diamond', 'emerald', 'redstone', 'lapis'];

const hasAny = (k, words) => words.some((w) => k.includes(w));

// First matching rule wins; each recipe is (ctx, base, seed, key).
const CATALOGUE_TILE_RULES = [
  [(k) => k.endsWith('planks'), (ctx, b, s) => planks(ctx, b, s)],
  [(k) => k.endsWith('log'), (ctx, b, s) => bark(ctx, b, s)],
  [(k) => k.endsWith('leaves'), (ctx, b, s) => leaves(ctx, b, s)],
  [(k) => k.endsWith('glass'), (ctx, b) => glassTile(ctx, b)],
  [(k) => k.endsWith('wool'), (ctx, b, s) => weave(ctx, b, s)],
  [(k) => k.endsWith('concrete'), (ctx, b, s) => {
    grain(ctx, b, 0.07, s);
    speckle(ctx, [black(0.06)], 24, s, 2, 2);
    bevel(ctx, 0.05);
  }],
  [(k) => k.endsWith('terracotta'), (ctx, b, s) => {
    grain(ctx, b, 0.14, s);
    strokeSquare(ctx, shade(b, 0.72), 2, 4, 4, 28, 28);
    strokePolygon(ctx, shade(b, 0.72), 2, [16, 7, 25, 16, 16, 25, 7, 16]);
    fillDisc(ctx, shade(b, 1.18), 16, 16, 3);
  }],
  [(k) => k.endsWith('bricks'), (ctx, b, s) => bricks(ctx, b, shade(b, 0.62), s)],
  [(k) => k.endsWith('ore'), (ctx, b, s, k) => ore(ctx, b, s, hasAny(k, GLOWING_ORE_WORDS))],
  [(k) => k.endsWith('block') && hasAny(k, METAL_WORDS), (ctx, b, s) => {
    grain(ctx, b, 0.16, s);
    fillRect(ctx, shade(b, 1.05, 0.55), 0, 0, 32, 32);
    strokeSquare(ctx, shade(b, 0.68), 2, 2, 2, 30, 30);
    strokeSquare(ctx, white(0.55), 1.4, 5, 5, 27, 27);
    speckle(ctx, [white(0.5)], 22, s, 2, 2);
    bevel(ctx, 0.12);
  }],
  [(k) => k in OWN_TILE_RECIPES, (ctx, b, s, k) => OWN_TILE_RECIPES[k](ctx, b, s, k)],
  [(k) => hasAny(k, ['dirt', 'podzol', 'mycelium']), (ctx, b, s) => dirtLike(ctx, b, s)],
  [() => true, (ctx, b, s) => {
    stoneLike(ctx, b, s);
    bevel(ctx, 0.08);
  }],
];

// The painter of one catalogue block's tile, with its base colour and seed.
export function catalogueTileRecipe(k) {
  const colour = ITEM_COLOR[k] || '#9a9a9a';
  const base = desat(colour, hasAny(k, VIVID_WORDS) ? 0.85 : 0.68);
  const seed = 100 + 7 * TILE[k];
  const rule = CATALOGUE_TILE_RULES.find(([match]) => match(k));
  return (ctx) => rule[1](ctx, base, seed, k);
}

// Tiles whose recipe clips along a path. Chromium's OffscreenCanvas leaves
// the edge of such a clip unsmoothed where a page canvas smooths it, so the
// page paints these itself when the rest of the atlas comes from a worker.
export const PATH_CLIPPED_TILES = ['grassSide'];
