// The two other body forms of the voxel-body mod: the swarm of little cubes
// (`drawSwarm`) and the boat with the person rowing in it (`drawBoat`).

import { hash2 } from '../base/base.js';
import { timeNow } from '../base/clock.js';
import { effQuality } from '../base/settings.js';
import { pushBoxTo } from '../render/mesher.js';
import { mirrorRow, placeFigure, figPoint, figColour, drawPerson } from './figures.js';

const SWARM_COUNT = { leve: 40, bonito: 78, ultra: 120 };
const SWARM_COLOURS = ['shirt', 'shirt', 'pants', 'skin', 'hair', 'sleeve', 'boots'];
const SWARM_COLOURS_LINK = ['shirt', 'shirt', 'hat', 'hair', 'skin', 'pants', 'boots'];
const SWARM_STEP = 0.22;      // grid spacing of the compact stack
// Where in the body a cube of the cloud sits, by its zone roll: legs, trunk and arms, head.
const SWARM_ZONES = [
  { below: 0.3, y0: 0, yRange: 0.8, width: 0.5 },
  { below: 0.72, y0: 0.8, yRange: 0.66, width: 0.78 },
  { below: Infinity, y0: 1.46, yRange: 0.55, width: 0.52 },
];

const BOAT_ROW = 'row';  // the oars' pitch follows the rowing
// [x, y, z, width, height, depth, colour (palette key or hex), pitch]
const BOAT_BOXES = [
  [0, 0.18, 0, 1.05, 0.36, 2.1, '#a9743f', 0],
  ...mirrorRow([0.58, 0.48, 0, 0.18, 0.42, 2.2, '#8a5a33', 0]),
  [0, 0.48, -1.02, 1.3, 0.42, 0.18, '#8a5a33', 0],
  [0, 0.55, 1.12, 0.85, 0.5, 0.3, '#a9743f', -0.35],
  [0, 0.82, 1.3, 0.4, 0.42, 0.24, '#8a5a33', -0.5],
  ...mirrorRow([0.68, 0.62, 0, 0.06, 0.16, 2.2, 'shirt', 0]),
  [0, 0.42, -0.45, 0.95, 0.12, 0.4, '#c89b6a', 0],
  [0, 1.5, 0.45, 0.12, 1.9, 0.12, '#65401f', 0],
  [0.3, 1.75, 0.45, 0.55, 1.15, 0.05, 'shirt', 0],
  [0.3, 2.42, 0.45, 0.6, 0.14, 0.05, '#ffd23f', 0],
  ...mirrorRow([0.85, 0.5, -0.3, 0.09, 0.09, 1.1, '#8a5a33', BOAT_ROW]),
];
const BOAT_ROWER_AT = [0, -0.55, -0.45];

// Per cube, the fixed rolls that shape it: zone, height, width, depth, edge.
let swarmShape = null;

function swarmRolls(n) {
  if (!swarmShape || swarmShape.length < n * 5) {
    swarmShape = new Float64Array(n * 5);
    for (let i = 0; i < n; i++) {
      swarmShape.set([hash2(1.31 * i, 7.7), hash2(3.3, 2.17 * i), hash2(0.71 * i, 9.1), hash2(i, 5.5), hash2(i, 8.8)], i * 5);
    }
  }
  return swarmShape;
}

export function drawSwarm(b, x, y, z, yaw, s, pal, spread, compact) {
  const n = SWARM_COUNT[effQuality()] || SWARM_COUNT.bonito;
  const keys = pal.hat ? SWARM_COLOURS_LINK : SWARM_COLOURS;
  const rolls = swarmRolls(n);
  const t = timeNow;
  placeFigure(b, x, y, z, yaw, 1, 0, 1, pal);
  const rot = { yaw: 0, pitch: 0 };
  for (let i = 0; i < n; i++) {
    const r1 = rolls[5 * i], r2 = rolls[5 * i + 1], r3 = rolls[5 * i + 2];
    let lx, ly, lz;
    if (compact) {
      // Neatly stacked, 4 wide and 5 high, layer after layer.
      const gx = i % 4, gy = Math.floor(i / 4) % 5, gz = Math.floor(i / 20);
      lx = (gx - 1.5) * SWARM_STEP * s;
      ly = 0.15 * s + SWARM_STEP * s * gy;
      lz = (gz - 0.5) * SWARM_STEP * s;
    } else {
      const zone = SWARM_ZONES.find((zn) => r1 < zn.below);
      ly = (zone.y0 + zone.yRange * r2) * s;
      lx = zone.width * s * (r3 - 0.5);
      lz = 0.4 * s * (rolls[5 * i + 3] - 0.5);
      // Spread out and wobble.
      lx = lx * spread + 0.05 * s * spread * Math.sin(3.2 * t + 1.7 * i);
      lz = lz * spread + 0.05 * s * spread * Math.cos(2.6 * t + i);
      ly += 0.03 * s * spread * Math.sin(4 * t + 2.3 * i);
    }
    const e = (0.13 + 0.09 * rolls[5 * i + 4]) * s;
    const at = figPoint(lx, ly, lz);
    // Each cube tumbles on its own; the figure's heading only places it.
    rot.yaw = 1.5 * t + i;
    rot.pitch = t + 0.7 * i;
    pushBoxTo(b, at[0], at[1], at[2], e, e, e, figColour(keys[i % keys.length]), rot);
  }
}

// The boat rocks as one rigid body about its bobbing pivot; the rower sits
// over the seat and only shows above the hull.
export function drawBoat(b, x, y, z, yaw, s, pal, walk, moving) {
  const t = timeNow;
  const bobY = 0.05 * Math.sin(2.2 * t);
  const tilt = 0.045 * Math.sin(1.8 * t);
  const row = moving ? 0.45 * Math.sin(5 * t) : 0.15;
  const py = y + bobY;
  placeFigure(b, x, py, z, yaw, s, 0, 1, pal);
  const rot = { yaw, pitch: 0, roll: tilt, px: x, py, pz: z };
  for (const r of BOAT_BOXES) {
    rot.pitch = r[7] === BOAT_ROW ? row : r[7];
    pushBoxTo(b, x + r[0] * s, py + r[1] * s, z + r[2] * s, r[3] * s, r[4] * s, r[5] * s, figColour(r[6]), rot);
  }
  const at = figPoint(BOAT_ROWER_AT[0] * s, BOAT_ROWER_AT[1] * s, BOAT_ROWER_AT[2] * s);
  drawPerson(b, at[0], at[1], at[2], yaw, s, walk, pal, { moving: false, rowing: moving });
}
