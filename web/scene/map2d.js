// The light 2D mode's picture (`render2D`): a top-down map of the loaded
// chunks, creatures, drops, the player disc with its heading and aim, the
// night cover and the diagnosis line; `TILE2D`, `topType2D`, `view2D`.
// Its canvas and the forwarding of pointer input live in map2d-canvas.js.

import { clamp } from '../base/base.js';
import { started, timeNow } from '../base/clock.js';
import { glDiag } from '../render/gl.js';
import { raycastAim } from './aim.js';
import { birds, activeBirdCount } from './birds.js';
import { setCamPos, EYE_HEIGHT } from './camera.js';
import { cssSize } from './css-size.js';
import { ensureFallbackCanvas } from './map2d-canvas.js';
import { particles } from './particles.js';
import { dayFactor } from './daylight.js';
import { animals } from '../sim/animals.js';
import { drops } from '../sim/drops.js';
import { hasOcarina, isLink } from '../sim/instrument.js';
import { camYaw } from '../sim/look.js';
import { player } from '../sim/player.js';
import { formNow } from '../sim/water.js';
import { BLOCK_DEFS } from '../world/blocks.js';
import { ID_TYPE, ITEM_COLOR } from '../world/catalogue.js';
import { inLoadedChunk } from '../world/chunks.js';
import { ocarinaPos } from '../world/generation.js';
import { H, WATER_TOP, world, idx, W, D } from '../world/voxels.js';

// Fill colour of a column by its top block; every further block brings its own.
const TILE2D = {
  grass: '#77a94e', dirt: '#8a5a33', stone: '#8d9299', coal: '#4a4a4a', gold: '#ffd23f',
  log: '#6e4525', leaves: '#2c7438', plank: '#c89b6a', sand: '#ecd28a', water: '#2e7fd9',
  bedrock: '#333333', table: '#a9743f', chest: '#b07a45', bed: '#e63946', torch: '#ffb703',
  brick: '#b5543c', cobble: '#777d84', glass: '#cfeef8', bricks: '#b5543c', wool: '#f2a0c0',
  furnace: '#5c5c62', door: '#a9743f', fence: '#8a6238', slab: '#c89b6a', stairs: '#b07a45',
  bookshelf: '#7a4a8a', ironore: '#c9b8a8', diamondore: '#5fe8e0', emeraldore: '#2ecc71',
  redstoneore: '#e02b2b', quartzore: '#f5efe6',
};
for (const [key, , , colour] of BLOCK_DEFS) TILE2D[key] = colour;

const MAP2D = {
  sky: '#79c7e3',
  unknownTop: '#77a94e',
  minTile: 18,              // pixels per block at least
  tilesAcross: 15,          // blocks across the smaller side of the view
  centreBeforeStart: 16,    // the map shows the area around (16, 16) until play starts
  treeDisc: { log: '#54341a', leaves: '#1f5c2a' },
  treeDiscRadius: 0.32,
  heightTintPerBlock: 0.03, // white over columns above the lake's surface
  heightTintMax: 0.22,
  glint: { speed: 2.4, kx: 1.7, kz: 2.3, alpha: 0.12, alphaWave: 0.25, top: 0.25, topWave: 0.45, height: 0.09 },
};
const DOTS2D = {
  pig: '#f2a0b5', animal: '#ffffff', animalRadius: 0.28,
  birdRadius: 0.2, birdEmoji: '🐦', birdEmojiUp: 0.25, birdFont: 0.55,
  dropRadius: 0.18, dropDefault: '#fff',
  instrument: '#ffd23f', instrumentRadius: 0.34, instrumentPulse: 0.06,
  instrumentEmoji: '🎵', instrumentEmojiUp: 0.4, instrumentFont: 0.8,
};
const PLAYER2D = {
  radius: 0.42,
  shadow: 'rgba(0,0,0,.25)',
  body: { boat: '#a9743f', swarm: '#7fc4ff', link: '#2e8b3a', normal: '#14b8a6' },
  head: '#f2c894',
  hat: '#2e8b3a',
  heading: '#2b2118',
  headingLength: 0.8,
  lineWidth: 3,
};
const AIM2D = { colour: '#ffffff', lineWidth: 3 };
const NIGHT2D = { below: 0.85, alpha: 0.55 };
const LABEL2D = {
  text: '🍃 MODO LEVE 2D — erro WebGL: ', font: 'bold 11px sans-serif',
  box: 'rgba(20,32,20,.82)', colour: '#fff8e8', x: 8, y: 8, height: 26, padding: 20, textX: 18, textY: 26,
};

// White height tints by top height, made once.
const TINT2D = [];
for (let y = 0; y <= H; y++) {
  const a = clamp(MAP2D.heightTintPerBlock * (y - WATER_TOP), 0, MAP2D.heightTintMax);
  TINT2D.push(a > 0 ? 'rgba(255,255,255,' + a + ')' : null);
}

// The last frame's size, scale and centre; tests map world points to pixels with it.
let view2D = { w: 0, h: 0, tile: MAP2D.minTile, cx: 0, cz: 0 };
let ctx2D = null;

// The highest non-air block of a column, non-solid ones included.
function topType2D(x, z) {
  for (let y = H - 1; y >= 0; y--) {
    const t = ID_TYPE[world[idx(x, y, z)]];
    if (t) return { t, y };
  }
  return { t: 'grass', y: 0 };
}

export function render2D() {
  const c = ensureFallbackCanvas();
  if (!ctx2D || ctx2D.canvas !== c) ctx2D = c.getContext('2d');
  const ctx = ctx2D;
  if (!ctx) return;
  sizeMapCanvas(c);
  const playing = started && player;
  const cx = playing ? player.x : MAP2D.centreBeforeStart;
  const cz = playing ? player.z : MAP2D.centreBeforeStart;
  const tile = Math.max(MAP2D.minTile, Math.min(c.width, c.height) / MAP2D.tilesAcross);
  view2D = { w: c.width, h: c.height, tile, cx, cz };
  if (playing) anchorEye2D();
  drawColumns2D(ctx);
  drawDots2D(ctx);
  if (playing) {
    drawAim2D(ctx);
    drawPlayer2D(ctx);
  }
  drawParticles2D(ctx);
  drawNight2D(ctx);
  drawLabel2D(ctx);
}

// One canvas pixel per CSS pixel, resized only on change.
function sizeMapCanvas(c) {
  const css = cssSize(c);
  const w = Math.max(2, Math.round(css.w)), h = Math.max(2, Math.round(css.h));
  if (c.width !== w || c.height !== h) {
    c.width = w;
    c.height = h;
  }
}

// No 3D frame places the camera here: its eye follows the player's head, so
// that a ray along the camera (the 3D view's aim) starts at the player.
function anchorEye2D() {
  setCamPos({ x: player.x, y: player.y + EYE_HEIGHT * (player.size || 1), z: player.z });
}

// Pixel position of a world point (+x to the right, +z downward).
function mapX(x) { return view2D.w / 2 + (x - view2D.cx) * view2D.tile; }
function mapY(z) { return view2D.h / 2 + (z - view2D.cz) * view2D.tile; }

function drawColumns2D(ctx) {
  const { w, h, tile, cx, cz } = view2D;
  ctx.fillStyle = MAP2D.sky;
  ctx.fillRect(0, 0, w, h);
  const radX = Math.ceil(w / tile / 2) + 1, radZ = Math.ceil(h / tile / 2) + 1;
  const fx = Math.floor(cx), fz = Math.floor(cz);
  const x0 = Math.max(0, fx - radX), x1 = Math.min(W - 1, fx + radX);
  const z0 = Math.max(0, fz - radZ), z1 = Math.min(D - 1, fz + radZ);
  const size = tile + 1;
  // Columns outside the world or the loaded chunks keep the sky fill.
  for (let z = z0; z <= z1; z++) {
    const top = mapY(z);
    for (let x = x0; x <= x1; x++) {
      if (!inLoadedChunk(x, z)) continue;
      const left = mapX(x);
      const { t, y } = topType2D(x, z);
      ctx.fillStyle = TILE2D[t] || MAP2D.unknownTop;
      ctx.fillRect(left, top, size, size);
      if (t === 'water') drawGlint2D(ctx, x, z, left, top, tile);
      const tint = TINT2D[y];
      if (tint) {
        ctx.fillStyle = tint;
        ctx.fillRect(left, top, size, size);
      }
      const disc = MAP2D.treeDisc[t];
      if (disc) fillDot2D(ctx, left + tile / 2, top + tile / 2, MAP2D.treeDiscRadius * tile, disc);
    }
  }
}

// A light bar that drifts up and down the water square.
function drawGlint2D(ctx, x, z, left, top, tile) {
  const g = MAP2D.glint;
  const wv = 0.5 + 0.5 * Math.sin(g.speed * timeNow + g.kx * x + g.kz * z);
  ctx.fillStyle = 'rgba(190,240,255,' + (g.alpha + g.alphaWave * wv) + ')';
  ctx.fillRect(left + 2, top + tile * (g.top + g.topWave * wv), tile - 4, Math.max(2, g.height * tile));
}

function fillDot2D(ctx, x, y, r, colour) {
  ctx.fillStyle = colour;
  ctx.beginPath();
  ctx.arc(x, y, r, 0, 2 * Math.PI);
  ctx.fill();
}

// Creatures, drops and the instrument: dots, each only inside the loaded chunks.
function drawDots2D(ctx) {
  const tile = view2D.tile;
  for (const a of animals) {
    if (!inLoadedChunk(a.x, a.z)) continue;
    fillDot2D(ctx, mapX(a.x), mapY(a.z), DOTS2D.animalRadius * tile, a.kind === 'pig' ? DOTS2D.pig : DOTS2D.animal);
  }
  const birdCount = Math.min(birds.length, activeBirdCount());
  if (birdCount > 0) {
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.font = Math.round(DOTS2D.birdFont * tile) + 'px sans-serif';
  }
  for (let i = 0; i < birdCount; i++) {
    const b = birds[i];
    if (!inLoadedChunk(b.x, b.z)) continue;
    const x = mapX(b.x), y = mapY(b.z);
    fillDot2D(ctx, x, y, DOTS2D.birdRadius * tile, b.pal.body);
    ctx.fillText(DOTS2D.birdEmoji, x, y - DOTS2D.birdEmojiUp * tile);
  }
  for (const d of drops) {
    if (!inLoadedChunk(d.x, d.z)) continue;
    fillDot2D(ctx, mapX(d.x), mapY(d.z), DOTS2D.dropRadius * tile, ITEM_COLOR[d.kind] || DOTS2D.dropDefault);
  }
  if (!hasOcarina && inLoadedChunk(ocarinaPos.x, ocarinaPos.z)) {
    const x = mapX(ocarinaPos.x), y = mapY(ocarinaPos.z);
    const r = (DOTS2D.instrumentRadius + DOTS2D.instrumentPulse * Math.sin(4 * timeNow)) * tile;
    fillDot2D(ctx, x, y, r, DOTS2D.instrument);
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.font = 'bold ' + Math.round(DOTS2D.instrumentFont * tile) + 'px sans-serif';
    ctx.fillText(DOTS2D.instrumentEmoji, x, y - DOTS2D.instrumentEmojiUp * tile);
  }
}

function drawAim2D(ctx) {
  const hit = raycastAim();
  if (!hit) return;
  ctx.strokeStyle = AIM2D.colour;
  ctx.lineWidth = AIM2D.lineWidth;
  ctx.strokeRect(mapX(hit.x), mapY(hit.z), view2D.tile, view2D.tile);
}

// The player at the view's centre: shadow, body by form, head, Link's hat and
// the heading line along the camera's forward direction.
function drawPlayer2D(ctx) {
  const P = PLAYER2D;
  const x = view2D.w / 2, y = view2D.h / 2, tile = view2D.tile;
  const r = P.radius * tile * (player.size || 1);
  ctx.fillStyle = P.shadow;
  ctx.beginPath();
  ctx.ellipse(x, y + 0.8 * r, r, 0.4 * r, 0, 0, 2 * Math.PI);
  ctx.fill();
  const body = formNow === 'boat' ? P.body.boat : formNow === 'swarm' ? P.body.swarm : isLink ? P.body.link : P.body.normal;
  fillDot2D(ctx, x, y, r, body);
  fillDot2D(ctx, x, y - 0.25 * r, 0.55 * r, P.head);
  if (isLink) {
    ctx.fillStyle = P.hat;
    ctx.beginPath();
    ctx.moveTo(x - 0.6 * r, y - 0.5 * r);
    ctx.lineTo(x + 1.1 * r, y - 1.25 * r);
    ctx.lineTo(x + 0.5 * r, y - 0.35 * r);
    ctx.closePath();
    ctx.fill();
  }
  ctx.strokeStyle = P.heading;
  ctx.lineWidth = P.lineWidth;
  ctx.beginPath();
  ctx.moveTo(x, y);
  ctx.lineTo(x + P.headingLength * tile * Math.sin(camYaw), y + P.headingLength * tile * Math.cos(camYaw));
  ctx.stroke();
}

function drawParticles2D(ctx) {
  const { w, h, tile } = view2D;
  for (const p of particles) {
    const x = mapX(p.x), y = mapY(p.z), r = Math.max(2, tile * p.size);
    if (x < -r || y < -r || x > w + r || y > h + r) continue;
    fillDot2D(ctx, x, y, r, p.color);
  }
}

function drawNight2D(ctx) {
  const df = dayFactor();
  if (df >= NIGHT2D.below) return;
  ctx.fillStyle = 'rgba(10,16,50,' + NIGHT2D.alpha * (1 - df) + ')';
  ctx.fillRect(0, 0, view2D.w, view2D.h);
}

// Why the game is in 2D, in one short line.
function drawLabel2D(ctx) {
  const L = LABEL2D;
  const text = L.text + (glDiag || '?');
  ctx.font = L.font;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  ctx.fillStyle = L.box;
  ctx.fillRect(L.x, L.y, ctx.measureText(text).width + L.padding, L.height);
  ctx.fillStyle = L.colour;
  ctx.fillText(text, L.textX, L.textY);
}
