// Box figures of people: the palettes (`paletteFor`), the person in the
// ordinary and the Link look (`drawPerson`) and the blue instrument
// (`drawOcarina`), plus the local-frame box placement the other figures share.

import { timeNow } from '../base/clock.js';
import { pushBoxTo, hexRGB } from '../render/mesher.js';

const LINK_GREEN = '#2e8b3a';
const PALETTE_ORDINARY = {
  skin: '#f2c48d', hair: '#4a2f1d', shirt: '#4a7a8a', sleeve: '#3f6a78',
  pants: '#3a4a7a', boots: '#3a3a3a', belt: '#65401f', hat: null,
};
const PALETTE_LINK = {
  skin: '#f2c48d', hair: '#f7d154', shirt: LINK_GREEN, sleeve: LINK_GREEN,
  pants: '#f5f0e1', boots: '#7a4a21', belt: '#7a4a21', hat: LINK_GREEN,
};

// Rows of boxes in the figure's local frame, numbers per unit of scale:
// [x, y, z, width, height, depth, colour (palette key or hex), pitch].
// `mirrorRow` lists a row for the left and the right side (x negated).
export const mirrorRow = (row) => [[-row[0], ...row.slice(1)], row];

const PERSON = {
  hipY: 0.8, legLength: 0.8, shoulderY: 1.42, armLength: 0.68,
  walkSwing: 0.75, idleSwing: 0.06, walkBob: 0.06, idleBob: 0.015, danceBob: 0.13,
  playingArms: -1.9, rowArms: -0.9, rowArmSwing: 0.5,
  glove: '#8a5a33', gloveCuff: '#6e4525', bootCuff: '#96683a',
  ocarinaAt: [0.32, 2.05, 0.1], ocarinaScale: 0.55,
};
const PERSON_TRUNK = [
  [0, 1.12, 0, 0.58, 0.68, 0.32, 'shirt'],
  [0, 0.84, 0, 0.6, 0.14, 0.34, 'belt'],
];
const LINK_TUNIC = [
  [0, 1.40, 0.17, 0.34, 0.16, 0.03, '#1f6b2a'],
  [-0.10, 1.36, 0.18, 0.16, 0.22, 0.03, 'skin'],
  [0.02, 1.14, 0.18, 0.62, 0.13, 0.03, '#7a4a21'],
  [0, 0.84, 0.18, 0.18, 0.16, 0.04, '#ffd23f'],
  [0, 0.72, 0, 0.64, 0.22, 0.38, '#257a32'],
  [0, 0.60, 0.17, 0.5, 0.08, 0.04, '#1f6b2a'],
  [0, 1.16, -0.24, 0.52, 0.66, 0.08, '#2b50c8'],
  [0, 1.16, -0.29, 0.40, 0.54, 0.03, '#c8ccd2'],
  [0, 1.30, -0.31, 0.20, 0.20, 0.03, '#c1272d'],
  [0, 1.02, -0.31, 0.28, 0.10, 0.03, '#ffd23f'],
  [0.22, 1.52, -0.22, 0.09, 0.62, 0.09, '#5a3a6e', 0.55],
  [0.38, 1.78, -0.22, 0.22, 0.07, 0.07, '#ffd23f', 0.55],
  [0.46, 1.86, -0.22, 0.08, 0.20, 0.08, '#2b50c8', 0.55],
];
const PERSON_HEAD = [0, 1.72, 0, 0.52, 0.52, 0.5, 'skin'];
const FACE_ORDINARY = [
  ...mirrorRow([0.13, 1.76, 0.26, 0.09, 0.13, 0.03, '#222222']),
  [0, 1.58, 0.26, 0.16, 0.05, 0.03, '#b5654a'],
];
const FACE_LINK = [
  ...mirrorRow([0.13, 1.76, 0.26, 0.11, 0.15, 0.03, '#ffffff']),
  ...mirrorRow([0.13, 1.75, 0.28, 0.07, 0.11, 0.03, '#2b6fd9']),
  ...mirrorRow([0.115, 1.79, 0.30, 0.03, 0.04, 0.02, '#ffffff']),
  ...mirrorRow([0.13, 1.87, 0.26, 0.13, 0.04, 0.03, '#c8a03a']),
  ...mirrorRow([0.20, 1.62, 0.26, 0.09, 0.06, 0.02, '#f2a488']),
  [0, 1.66, 0.28, 0.06, 0.10, 0.05, '#e0aa72'],
  [0, 1.55, 0.26, 0.15, 0.045, 0.03, '#a85438'],
];
const HAIR_ORDINARY = [
  [0, 2.0, 0, 0.56, 0.14, 0.54, 'hair'],
  [0, 1.82, -0.24, 0.56, 0.4, 0.08, 'hair'],
];
const HAIR_LINK = [
  ...mirrorRow([0.29, 1.62, 0, 0.08, 0.55, 0.44, 'hair']),
  [0, 1.94, 0.1, 0.46, 0.16, 0.3, 'hair'],
  // Four fringe strands, the odd ones longer and a shade darker.
  ...[-0.18, -0.06, 0.06, 0.18].map((hx, k) => [hx, 1.90, 0.26, 0.10, 0.20 + 0.08 * (k % 2), 0.04, k % 2 ? '#e8c33a' : 'hair']),
  [0, 1.72, -0.27, 0.5, 0.5, 0.06, 'hair'],
  [0, 2.02, 0, 0.58, 0.18, 0.56, 'hat'],
  [0, 1.96, 0, 0.60, 0.07, 0.58, '#1f6b2a'],
  [0, 2.2, -0.1, 0.44, 0.24, 0.42, 'hat', 0.25],
  [0, 2.42, -0.26, 0.3, 0.26, 0.3, 'hat', 0.5],
  [0, 2.62, -0.46, 0.16, 0.3, 0.18, 'hat', 0.85],
  ...mirrorRow([0.36, 1.78, 0, 0.16, 0.07, 0.1, 'skin']),
];

const OCA = { blue: '#2b6fd9', dark: '#173a75', light: '#7fb2f0', deep: '#1d4f9e', gold: '#ffd23f' };
// [x, y, z, width, height, depth, colour, pitch, roll]
const OCARINA_BOXES = [
  [0, -0.10, 0, 0.52, 0.20, 0.42, OCA.deep],
  [0, 0.02, 0, 0.66, 0.30, 0.54, OCA.blue],
  [0, 0.18, 0, 0.54, 0.20, 0.44, OCA.blue],
  [-0.08, 0.30, 0.05, 0.36, 0.12, 0.32, OCA.light],
  [-0.16, 0.34, 0.10, 0.16, 0.06, 0.16, '#cfe8ff'],
  [0, -0.02, 0, 0.70, 0.09, 0.58, OCA.gold],
  [0, 0.10, 0.29, 0.16, 0.16, 0.04, OCA.gold, 0, 0.78],
  [0.30, 0.20, 0.30, 0.20, 0.15, 0.38, OCA.deep, -0.25],
  [0.34, 0.28, 0.46, 0.17, 0.13, 0.16, OCA.dark, -0.25],
  [0.34, 0.33, 0.52, 0.13, 0.05, 0.10, OCA.gold, -0.25],
  // Six finger holes: a gold rim with a dark hole on top.
  ...[[-0.20, 0.10], [-0.02, 0.16], [0.16, 0.10], [-0.12, -0.10], [0.08, -0.12], [0.24, -0.04]].flatMap(([hx, hz]) => [
    [hx, 0.30, hz, 0.13, 0.05, 0.13, OCA.gold],
    [hx, 0.33, hz, 0.09, 0.05, 0.09, OCA.dark],
  ]),
];

// The figure being drawn: where it stands, its heading and scale, the bob
// added to every box centre, the alpha of every colour and its palette.
// Figures keep no state between frames; this is only scratch for one call.
const FIG = { b: null, x: 0, y: 0, z: 0, yaw: 0, cos: 1, sin: 0, s: 1, bob: 0, alpha: 1, pal: PALETTE_ORDINARY };
const FIG_ROT = { yaw: 0, pitch: 0, roll: 0, px: undefined, py: undefined, pz: undefined };
const figureColors = new Map();
const FIG_FADED = [0, 0, 0, 1];

export function paletteFor(link, shirtHex) {
  if (link) return Object.assign({}, PALETTE_LINK);
  const pal = Object.assign({}, PALETTE_ORDINARY);
  if (shirtHex) { pal.shirt = shirtHex; pal.sleeve = shirtHex; }
  return pal;
}

export function drawPerson(b, x, y, z, yaw, s, walk, pal, opts) {
  const o = opts || {};
  const link = !!pal.hat;
  const t = timeNow;
  const w = Math.sin(walk) * (o.moving ? PERSON.walkSwing : PERSON.idleSwing);
  let bob = o.moving ? Math.abs(Math.sin(walk)) * PERSON.walkBob * s : PERSON.idleBob * s * Math.sin(2 * t + x);
  if (o.playing) bob += Math.abs(Math.sin(6 * t)) * PERSON.danceBob * s;
  placeFigure(b, x, y, z, yaw, s, bob, o.alpha === undefined ? 1 : o.alpha, pal);
  // Legs swing about the hips; the boot sits at the swung leg's lower end.
  for (const side of [-1, 1]) {
    const p = w * side, lx = 0.14 * side;
    const fy = PERSON.hipY - PERSON.legLength * Math.cos(p), fz = -PERSON.legLength * Math.sin(p);
    figPivotBox(lx, 0.4, 0, 0.24, 0.8, 0.26, 'pants', p, lx, PERSON.hipY, 0);
    figBox(lx, fy + 0.07, fz + 0.03, 0.26, 0.16, 0.34, 'boots');
    if (link) figBox(lx, fy + 0.20, fz, 0.28, 0.10, 0.30, PERSON.bootCuff);
  }
  figRows(PERSON_TRUNK);
  if (link) figRows(LINK_TUNIC);
  // Arms swing against the legs, reach forward to play, or row.
  for (const side of [-1, 1]) {
    let p = -w * side;
    if (o.playing) p = PERSON.playingArms;
    else if (o.rowing) p = PERSON.rowArms + PERSON.rowArmSwing * Math.sin(5 * t);
    const lx = 0.4 * side;
    const hy = PERSON.shoulderY - PERSON.armLength * Math.cos(p), hz = -PERSON.armLength * Math.sin(p);
    figPivotBox(lx, 1.12, 0, 0.2, 0.68, 0.24, 'sleeve', p, lx, PERSON.shoulderY, 0);
    figBox(lx, hy, hz, 0.2, 0.2, 0.22, link ? PERSON.glove : 'skin');
    if (link) figBox(lx, hy + 0.14, hz, 0.22, 0.10, 0.24, PERSON.gloveCuff);
  }
  figRow(PERSON_HEAD);
  figRows(link ? FACE_LINK : FACE_ORDINARY);
  figRows(link ? HAIR_LINK : HAIR_ORDINARY);
  if (o.holdingOcarina) {
    const [ox, oy, oz] = PERSON.ocarinaAt;
    const at = figPoint(ox * s, oy * s + bob, oz * s);
    drawOcarina(b, at[0], at[1], at[2], PERSON.ocarinaScale * s, yaw, FIG.alpha);
  }
}

// alpha is optional (1): a faded player holds a faded instrument.
export function drawOcarina(b, x, y, z, s, yaw, alpha) {
  placeFigure(b, x, y, z, yaw, s, 0, alpha === undefined ? 1 : alpha, PALETTE_ORDINARY);
  figRows(OCARINA_BOXES);
}

// ---- box placement in a figure's local frame ---------------------------------

export function placeFigure(b, x, y, z, yaw, s, bob, alpha, pal) {
  const f = FIG;
  f.b = b; f.x = x; f.y = y; f.z = z; f.yaw = yaw;
  f.cos = Math.cos(yaw); f.sin = Math.sin(yaw);
  f.s = s; f.bob = bob; f.alpha = alpha; f.pal = pal;
}

// The world point of a local offset (already scaled) of the current figure.
export function figPoint(lx, ly, lz) {
  const f = FIG;
  return [f.x + lx * f.cos + lz * f.sin, f.y + ly, f.z - lx * f.sin + lz * f.cos];
}

export function figRows(rows) {
  for (const r of rows) figBox(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
}

function figRow(r) { figBox(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]); }

// A box turned about its own centre by the figure's yaw (and its own pitch, roll).
export function figBox(lx, ly, lz, sx, sy, sz, colour, pitch, roll) {
  const f = FIG, k = f.s;
  const ax = lx * k, az = lz * k;
  const rot = FIG_ROT;
  rot.yaw = f.yaw; rot.pitch = pitch || 0; rot.roll = roll || 0;
  rot.px = undefined; rot.py = undefined; rot.pz = undefined;
  pushBoxTo(f.b, f.x + ax * f.cos + az * f.sin, f.y + ly * k + f.bob, f.z - ax * f.sin + az * f.cos,
    sx * k, sy * k, sz * k, figColour(colour), rot);
}

// A box pitched about a joint (hip, shoulder) of the figure, then turned by its yaw.
// The bob moves the box, not the joint.
function figPivotBox(lx, ly, lz, sx, sy, sz, colour, pitch, jx, jy, jz) {
  const f = FIG, k = f.s;
  const ax = jx * k, az = jz * k;
  const px = f.x + ax * f.cos + az * f.sin, py = f.y + jy * k, pz = f.z - ax * f.sin + az * f.cos;
  const rot = FIG_ROT;
  rot.yaw = f.yaw; rot.pitch = pitch; rot.roll = 0;
  rot.px = px; rot.py = py; rot.pz = pz;
  pushBoxTo(f.b, px + (lx - jx) * k, py + (ly - jy) * k + f.bob, pz + (lz - jz) * k,
    sx * k, sy * k, sz * k, figColour(colour), rot);
}

// A palette key or a hex colour as RGBA with the figure's alpha. Colours are
// parsed once; a faded colour lives only until pushBoxTo has read it.
export function figColour(colour) {
  const hex = colour.charCodeAt(0) === 35 ? colour : FIG.pal[colour];
  return colourWithAlpha(hex, FIG.alpha);
}

export function colourWithAlpha(hex, alpha) {
  let c = figureColors.get(hex);
  if (!c) { c = hexRGB(hex); figureColors.set(hex, c); }
  if (alpha === 1) return c;
  FIG_FADED[0] = c[0]; FIG_FADED[1] = c[1]; FIG_FADED[2] = c[2]; FIG_FADED[3] = alpha;
  return FIG_FADED;
}
