// The block atlas, painted by code: its layout, the fine detail over every
// tile and `makeAtlas()`. Which tile is where (`TILE`) and the recipes of
// the single tiles live in atlas-tiles.js, the painting primitives in
// atlas-paint.js.

import { hash2, ON_PAGE } from '../base/base.js';
import { rgba, black, white, shade, fillRect, rings } from './atlas-paint.js';
import { BASE_TILE_NAMES, BASE_TILE_RECIPES, catalogueTileRecipe, TILE } from './atlas-tiles.js';
import { BLOCK_DEFS } from '../world/blocks.js';
import { ITEM_COLOR } from '../world/catalogue.js';

export const ATLAS_SIZE = 1024;
const TILE_PX = 64;        // one tile in atlas pixels
export const ATLAS_COLS = 16;

// ---- the atlas -------------------------------------------------------------------

// The shared fine layer over every tile but `white` and `water`, in pixels:
// the micro grain, relief dots, light at the top and shadow at the bottom.
const DETAIL_DOTS = 90;
const DETAIL_DOT_SPAN = 62;   // dots start anywhere in 0-62 pixels across and down
const DETAIL_DOT_PX = 1.6;
const DETAIL_RIM_RISE = 1.4;  // a dot's lit rim sits this far above it, 1 pixel high
const DETAIL_DOT_DARK = black(0.14);
const DETAIL_DOT_LIGHT = white(0.16);
const DETAIL_DOT_RIM = white(0.10);
const MICRO_CELL_PX = 2;
// Each tile's detail draws from its own seed.
const detailSeed = (i) => 900 + 37 * i;

function hasDetail(name) {
  return name !== 'white' && name !== 'water';
}

// The pixel origin of tile i.
function tileOrigin(i) {
  return [TILE_PX * (i % ATLAS_COLS), TILE_PX * Math.floor(i / ATLAS_COLS)];
}

function paintDetail(ctx, i, layers) {
  const sd = detailSeed(i);
  const [gx, gy] = layers.grainAt(i);
  ctx.drawImage(layers.grain, gx, gy, TILE_PX, TILE_PX, 0, 0, TILE_PX, TILE_PX);
  for (let k = 0; k < DETAIL_DOTS; k++) {
    const x = hash2(sd + 1.7 * k, sd) * DETAIL_DOT_SPAN, y = hash2(sd, sd + 2.3 * k) * DETAIL_DOT_SPAN;
    fillRect(ctx, k % 3 !== 0 ? DETAIL_DOT_DARK : DETAIL_DOT_LIGHT, x, y, DETAIL_DOT_PX, DETAIL_DOT_PX);
    fillRect(ctx, DETAIL_DOT_RIM, x, y - DETAIL_RIM_RISE, DETAIL_DOT_PX, 1);
  }
  ctx.fillStyle = layers.light;
  ctx.fillRect(0, 0, TILE_PX, TILE_PX);
}

// The same gradient for every tile: it is placed by the tile's transform.
function detailLight(ctx) {
  const g = ctx.createLinearGradient(0, 0, 0, TILE_PX);
  g.addColorStop(0, rgba(255, 250, 230, 0.10));
  g.addColorStop(0.55, rgba(255, 250, 230, 0));
  g.addColorStop(1, black(0.16));
  return g;
}

// A canvas on the page, or off it where this script runs as a worker.
export function newCanvas(w, h) {
  if (!ON_PAGE) return new OffscreenCanvas(w, h);
  const cv = document.createElement('canvas');
  cv.width = w;
  cv.height = h;
  return cv;
}

// The micro grain of the named tiles that have detail, on one image of
// w x h pixels with tile i's square at origin(i): one 2 x 2-pixel cell of
// light or dark grain per hash. Each tile draws its square of it. Written
// once and drawn per tile: 1024 separate fills per tile, or an image
// written per tile, made the atlas the slowest part of the start.
function microGrainLayer(names, w, h, origin) {
  const cv = newCanvas(w, h);
  const lctx = cv.getContext('2d', { willReadFrequently: true });
  const img = lctx.createImageData(w, h);
  for (const name of names) {
    if (hasDetail(name)) microGrain(img.data, w, TILE[name], origin(TILE[name]));
  }
  lctx.putImageData(img, 0, 0);
  return cv;
}

function microGrain(d, w, i, [ox, oy]) {
  const sd = detailSeed(i);
  const row = w * 4;
  for (let yy = 0; yy < TILE_PX; yy += MICRO_CELL_PX) {
    for (let xx = 0; xx < TILE_PX; xx += MICRO_CELL_PX) {
      const h = hash2(sd + 0.71 * xx, 1.3 * sd + 0.93 * yy);
      const light = h > 0.5;
      const a = Math.round(255 * (light ? (h - 0.5) * 0.16 : (0.5 - h) * 0.20));
      const r = light ? 255 : 10, g = light ? 255 : 8, b = light ? 240 : 4;
      const o = (oy + yy) * row + (ox + xx) * 4;
      for (let dy = 0; dy < MICRO_CELL_PX; dy++) {
        for (let dx = 0; dx < MICRO_CELL_PX; dx++) {
          const p = o + dy * row + dx * 4;
          d[p] = r; d[p + 1] = g; d[p + 2] = b; d[p + 3] = a;
        }
      }
    }
  }
}

function paintTile(ctx, name, recipe, layers) {
  const i = TILE[name];
  if (i === undefined) return;
  const [ox, oy] = tileOrigin(i);
  ctx.save();
  ctx.translate(ox, oy);
  ctx.beginPath();
  ctx.rect(0, 0, TILE_PX, TILE_PX);
  ctx.clip();
  ctx.save();
  ctx.scale(2, 2);
  recipe(ctx);
  ctx.restore();
  if (hasDetail(name)) paintDetail(ctx, i, layers);
  ctx.restore();
}

// Every tile with its recipe, in painting order: the base tiles, one per
// catalogue block, then the tops of the catalogue logs.
function tileRecipes() {
  const list = BASE_TILE_NAMES.map((name) => [name, BASE_TILE_RECIPES[name]]);
  for (const row of BLOCK_DEFS) list.push([row[0], catalogueTileRecipe(row[0])]);
  for (const row of BLOCK_DEFS) {
    const k = row[0];
    if (!k.endsWith('log')) continue;
    const c = shade(ITEM_COLOR[k] || '#9a9a9a', 1.9);
    list.push([k + 'Top', (g) => rings(g, c, 400 + TILE[k])]);
  }
  return list;
}

// The atlas: every tile on one canvas of ATLAS_SIZE square.
export function makeAtlas() {
  const cv = newCanvas(ATLAS_SIZE, ATLAS_SIZE);
  const ctx = cv.getContext('2d', { willReadFrequently: true });
  const tiles = tileRecipes();
  const layers = {
    grain: microGrainLayer(tiles.map(([name]) => name), ATLAS_SIZE, ATLAS_SIZE, tileOrigin),
    grainAt: tileOrigin, light: detailLight(ctx),
  };
  for (const [name, recipe] of tiles) paintTile(ctx, name, recipe, layers);
  return cv;
}

// One tile alone, on a canvas of its own: { x, y, canvas }, its place in
// the atlas and its pixels, the same as makeAtlas paints them there.
export function paintTileAlone(name) {
  const cv = newCanvas(TILE_PX, TILE_PX);
  const ctx = cv.getContext('2d', { willReadFrequently: true });
  const [x, y] = tileOrigin(TILE[name]);
  const atZero = () => [0, 0];
  const layers = { grain: microGrainLayer([name], TILE_PX, TILE_PX, atZero), grainAt: atZero, light: detailLight(ctx) };
  const recipe = tileRecipes().find(([n]) => n === name)[1];
  ctx.translate(-x, -y);
  paintTile(ctx, name, recipe, layers);
  return { x, y, canvas: cv };
}
