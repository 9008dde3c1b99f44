// The atlas's colour helpers and painting primitives: colours by text
// (`rgba`, `black`, `white`, `shade`, `desat`), shapes, and the textures the
// tile recipes (atlas-tiles.js) are made of. Recipes paint in TILE_UNITS
// units across a tile.

import { hash2 } from '../base/base.js';

const TILE_UNITS = 32;     // recipes paint in 32 units of 2 pixels

// ---- colours ---------------------------------------------------------------

// Recipes derive shades of a few dozen colours thousands of times: each text
// is parsed once. The arrays are shared, so callers only read them.
const parsedColours = new Map();

function parseColor(c) {
  let p = parsedColours.get(c);
  if (!p) {
    p = c[0] === '#' ? parseHexColour(c) : parseRgbaColour(c);
    parsedColours.set(c, p);
  }
  return p;
}

function parseHexColour(c) {
  return [parseInt(c.slice(1, 3), 16), parseInt(c.slice(3, 5), 16), parseInt(c.slice(5, 7), 16), 1];
}

function parseRgbaColour(c) {
  const p = c.slice(c.indexOf('(') + 1, c.indexOf(')')).split(',').map(Number);
  return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
}

function roundHalfUp(v) { return Math.floor(v + 0.5); }

export function rgba(r, g, b, a) { return 'rgba(' + r + ',' + g + ',' + b + ',' + a + ')'; }

export function black(a) { return rgba(0, 0, 0, a); }

export function white(a) { return rgba(255, 255, 255, a); }

export function shade(c, f, a = 1) {
  const p = parseColor(c);
  const ch = (v) => Math.min(255, roundHalfUp(v * f));
  return rgba(ch(p[0]), ch(p[1]), ch(p[2]), a);
}

export function desat(c, f) {
  const p = parseColor(c);
  const lum = 0.35 * p[0] + 0.5 * p[1] + 0.15 * p[2];
  const ch = (v) => roundHalfUp(lum + (v - lum) * f);
  return rgba(ch(p[0]), ch(p[1]), ch(p[2]), 1);
}

// ---- drawing helpers (32-unit tile space) ------------------------------------

export function fillRect(ctx, color, x, y, w, h) {
  ctx.fillStyle = color;
  ctx.fillRect(x, y, w, h);
}

export function fillDisc(ctx, color, x, y, r) {
  ctx.fillStyle = color;
  ctx.beginPath();
  ctx.arc(x, y, r, 0, Math.PI * 2);
  ctx.fill();
}

export function fillEllipse(ctx, color, x, y, rx, ry, turn) {
  ctx.fillStyle = color;
  ctx.beginPath();
  ctx.ellipse(x, y, rx, ry, turn || 0, 0, Math.PI * 2);
  ctx.fill();
}

export function strokeLine(ctx, color, width, x0, y0, x1, y1) {
  ctx.strokeStyle = color;
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.moveTo(x0, y0);
  ctx.lineTo(x1, y1);
  ctx.stroke();
}

export function strokeSquare(ctx, color, width, x0, y0, x1, y1) {
  ctx.strokeStyle = color;
  ctx.lineWidth = width;
  ctx.strokeRect(x0, y0, x1 - x0, y1 - y0);
}

export function strokeCubic(ctx, color, width, pts) {
  ctx.strokeStyle = color;
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.moveTo(pts[0], pts[1]);
  ctx.bezierCurveTo(pts[2], pts[3], pts[4], pts[5], pts[6], pts[7]);
  ctx.stroke();
}

export function strokeQuadratic(ctx, color, width, pts) {
  ctx.strokeStyle = color;
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.moveTo(pts[0], pts[1]);
  ctx.quadraticCurveTo(pts[2], pts[3], pts[4], pts[5]);
  ctx.stroke();
}

export function fillPolygon(ctx, color, pts) {
  ctx.fillStyle = color;
  ctx.beginPath();
  ctx.moveTo(pts[0], pts[1]);
  for (let k = 2; k < pts.length; k += 2) ctx.lineTo(pts[k], pts[k + 1]);
  ctx.closePath();
  ctx.fill();
}

export function strokePolygon(ctx, color, width, pts) {
  ctx.strokeStyle = color;
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.moveTo(pts[0], pts[1]);
  for (let k = 2; k < pts.length; k += 2) ctx.lineTo(pts[k], pts[k + 1]);
  ctx.closePath();
  ctx.stroke();
}

// ---- primitives --------------------------------------------------------------

// Large square patches of slightly varied colour: the ground of most tiles.
export function grain(ctx, base, amt, seed) {
  const a = 0.34 * amt;
  for (let y = 0; y < TILE_UNITS; y += 4) {
    for (let x = 0; x < TILE_UNITS; x += 4) {
      const h = hash2(seed + 1.31 * x, 1.7 * seed + 2.17 * y);
      const h2 = hash2(3.1 * seed + 0.37 * x, seed + 0.53 * y);
      fillRect(ctx, shade(base, 1 - a / 2 + a * h + 0.7 * a * (h2 - 0.5)), x, y, 4, 4);
    }
  }
}

export function speckle(ctx, colours, n, seed, w = 3, h = 3) {
  const count = Math.round(0.30 * n);
  for (let k = 0; k < count; k++) {
    const x = Math.floor(32 * hash2(seed + 1.13 * k, seed));
    const y = Math.floor(32 * hash2(seed, seed + 1.71 * k));
    fillRect(ctx, colours[k % colours.length], x, y, w, h);
  }
}

// Kept faint on purpose: stronger edges drew a white grid between blocks.
export function bevel(ctx, s = 0.10) {
  fillRect(ctx, white(0.22 * s), 0, 0, 32, 1);
}

export function cracks(ctx, seed, colour, n) {
  ctx.save();
  ctx.globalAlpha = 0.45;
  ctx.strokeStyle = colour;
  ctx.lineWidth = 1;
  for (let k = 0; k < n; k++) {
    let x = 64 * hash2(seed + k, 3);
    let y = 64 * hash2(4, seed + k);
    ctx.beginPath();
    ctx.moveTo(x, y);
    for (let j = 0; j < 4; j++) {
      x += 12 * (hash2(seed + 7 * k + j, j) - 0.5);
      y += 8 * hash2(j, seed + 3 * k);
      ctx.lineTo(x, y);
    }
    ctx.stroke();
  }
  ctx.restore();
}

export function bricks(ctx, base, mortar, seed) {
  fillRect(ctx, mortar, 0, 0, 32, 32);
  for (let row = 0; row < 4; row++) {
    const shift = row % 2 === 1 ? -8 : 0;
    for (let col = -1; col <= 2; col++) {
      const bx = 16 * col + shift + 1, by = 8 * row + 1;
      fillRect(ctx, shade(base, 0.92 + 0.16 * hash2(seed + 7 * row, 3 * col)), bx, by, 14, 6);
      fillRect(ctx, white(0.16), bx, by, 14, 1);
      fillRect(ctx, black(0.20), bx, by + 5, 14, 1);
    }
  }
  speckle(ctx, [black(0.14), white(0.10)], 40, seed, 2, 1);
}

export function planks(ctx, base, seed) {
  grain(ctx, base, 0.16, seed);
  for (let board = 0; board < 4; board++) {
    const top = 8 * board;
    fillRect(ctx, black(0.20), 0, top + 7, 32, 1);
    fillRect(ctx, white(0.14), 0, top, 32, 1);
    for (let v = 0; v < 3; v++) {
      const vy = top + 2 + 2 * v + 1.5 * hash2(seed + board, v);
      const o1 = 2 * (hash2(v, seed) - 0.5), o2 = 2 * (hash2(seed, v) - 0.5);
      strokeCubic(ctx, rgba(90, 55, 25, 0.18), 1, [0, vy, 10, vy + o1, 22, vy + o2, 32, vy]);
    }
    const joint = Math.floor(28 * hash2(seed + 3 * board, 8));
    fillRect(ctx, black(0.20), joint, top, 1, 8);
    fillDisc(ctx, rgba(70, 45, 20, 0.8), joint + 3, top + 4, 1.4);
  }
}

export function bark(ctx, base, seed) {
  grain(ctx, base, 0.22, seed);
  for (let x = 0; x < 32; x += 4) {
    fillRect(ctx, black(0.18), x, 0, 2, 32);
    fillRect(ctx, white(0.10), x + 2, 0, 1, 32);
    for (let y = 0; y < 32; y += 6) {
      if (hash2(seed + x, y) > 0.55) fillRect(ctx, black(0.3), x, y + 4 * hash2(y, x), 4, 1);
    }
  }
}

export function rings(ctx, base, seed) {
  grain(ctx, base, 0.10, seed);
  ctx.lineWidth = 1.6;
  for (const r of [15, 12, 9, 6, 3]) {
    ctx.strokeStyle = r % 6 === 0 ? rgba(160, 115, 60, 0.8) : rgba(122, 82, 40, 0.75);
    ctx.beginPath();
    ctx.arc(16, 16, r, 0, Math.PI * 2);
    ctx.stroke();
  }
  fillDisc(ctx, rgba(90, 60, 30, 0.9), 16, 16, 1.8);
  strokeSquare(ctx, rgba(90, 64, 38, 0.55), 4, 2, 2, 30, 30);
}

export function leaves(ctx, base, seed) {
  grain(ctx, base, 0.30, seed);
  for (let k = 0; k < 34; k++) {
    fillEllipse(ctx, shade(base, 0.72 + 0.50 * hash2(k, seed)),
      30 * hash2(seed + 1.7 * k, 2), 30 * hash2(3, seed + 2.3 * k), 4.2, 2.8, 3 * hash2(seed, k));
  }
  speckle(ctx, [black(0.22)], 30, seed + 9, 4, 3);
  speckle(ctx, [rgba(255, 255, 220, 0.10)], 18, seed + 4, 3, 2);
}

export function ore(ctx, gem, seed, glow) {
  grain(ctx, '#8d9299', 0.20, seed);
  cracks(ctx, seed, black(0.22), 3);
  const spots = [];
  for (let k = 0; k < 6; k++) {
    const x = 3 + 25 * hash2(seed + 3.1 * k, 1), y = 3 + 25 * hash2(2, seed + 2.7 * k);
    spots.push([x, y]);
    fillPolygon(ctx, shade(gem, 0.72), [x, y - 3.4, x + 3.2, y, x, y + 3.4, x - 3.2, y]);
    fillPolygon(ctx, gem, [x, y - 2.4, x + 2.2, y, x, y + 2.4, x - 2.2, y]);
    fillRect(ctx, white(0.9), x - 1, y - 2, 1.6, 1.6);
  }
  if (glow) for (const [x, y] of spots) fillDisc(ctx, shade(gem, 1.2, 0.28), x, y, 5.5);
}

// A checkerboard of 2-unit squares. The squares are opaque and lie on whole
// pixels, so the light ground in one fill and the dark squares as one path
// give the same pixels as a fill per square, in two operations instead of 256.
export function weave(ctx, base, seed) {
  const dark = shade(base, 0.94), light = shade(base, 1.05);
  fillRect(ctx, light, 0, 0, 32, 32);
  ctx.fillStyle = dark;
  ctx.beginPath();
  for (let y = 0; y < 32; y += 2) {
    for (let x = 0; x < 32; x += 2) if (((x + y) / 2) % 2 === 1) ctx.rect(x, y, 2, 2);
  }
  ctx.fill();
  speckle(ctx, [white(0.18), black(0.10)], 34, seed, 3, 1);
}

export function glassTile(ctx, base) {
  ctx.clearRect(0, 0, 32, 32);
  fillRect(ctx, shade(base, 1, 0.20), 0, 0, 32, 32);
  strokeSquare(ctx, shade(base, 0.82, 0.95), 3, 1.5, 1.5, 30.5, 30.5);
  strokeLine(ctx, white(0.75), 2, 6, 26, 18, 6);
  strokeLine(ctx, white(0.75), 2, 14, 27, 25, 9);
  fillRect(ctx, white(0.5), 4, 4, 5, 2);
}

export function dirtLike(ctx, base, seed) {
  grain(ctx, base, 0.30, seed);
  speckle(ctx, [black(0.14), rgba(255, 235, 200, 0.08), shade(base, 0.88), shade(base, 1.10)], 90, seed, 4, 3);
  for (let k = 0; k < 4; k++) {
    fillDisc(ctx, rgba(160, 150, 140, 0.35), 1 + 30 * hash2(seed + k, 6), 1 + 30 * hash2(7, seed + k), 1.3);
  }
}

export function stoneLike(ctx, base, seed) {
  grain(ctx, base, 0.20, seed);
  speckle(ctx, [black(0.16), white(0.13)], 70, seed, 3, 2);
  cracks(ctx, seed, black(0.26), 4);
}

export function cobble(ctx, base, seed) {
  fillRect(ctx, shade(base, 0.55), 0, 0, 32, 32);
  for (let row = 0; row < 4; row++) {
    for (let col = 0; col < 4; col++) {
      const x = 8 * col + 4 + (row % 2 === 1 ? 2 : -1), y = 8 * row + 4;
      fillEllipse(ctx, shade(base, 0.88 + 0.28 * hash2(seed + row, col)), x, y, 4.6, 3.9, 0.6 * hash2(col, row));
      fillEllipse(ctx, white(0.22), x - 1.2, y - 1.4, 2.2, 1.4, -0.5);
      fillEllipse(ctx, black(0.25), x + 0.8, y + 2.2, 3.2, 1.2, 0);
    }
  }
}
