// The aim ray (`raycastAim`): a voxel walk from the eye of the last 3D frame
// along the camera's heading, to the first block other than water within
// reach of the player's chest. The light 2D map shows no pitch, so there the
// aim is the cell in front of the player instead (`aimAhead2D`).

import { mapControls } from '../base/settings.js';
import { camPos } from './camera.js';
import { camMode, camDist, camYaw, camPitch } from '../sim/look.js';
import { player, playerHeight } from '../sim/player.js';
import { getBlock } from '../world/voxels.js';

const AIM_MAX_CELLS = 90;
const AIM_REACH = { first: 6, third: 7.5 };   // from the chest point to the cell's centre
const AIM_RAY_FIRST = 7;                       // ray length in first person
const AIM_RAY_THIRD_EXTRA = 8;                 // beyond camDist in third person
const CHEST_HEIGHT = 1.2;

export let breakProgress = 0;   // 0..1 on the aimed block; drawn as its darkening

export function setBreakProgress(p) {
  breakProgress = p;
}

// Null, or the cell, the unit normal of the face entered and the block key.
export function raycastAim() {
  if (!player) return null;
  if (mapControls()) return aimAhead2D();
  const third = camMode === 'third';
  const reach = third ? AIM_REACH.third : AIM_REACH.first;
  const maxT = third ? camDist + AIM_RAY_THIRD_EXTRA : AIM_RAY_FIRST;
  const dir = [Math.sin(camYaw) * Math.cos(camPitch), -Math.sin(camPitch), Math.cos(camYaw) * Math.cos(camPitch)];
  const origin = [camPos.x, camPos.y, camPos.z];
  const cell = origin.map(Math.floor);
  const step = [0, 0, 0], tDelta = [0, 0, 0], tMax = [0, 0, 0];
  for (let a = 0; a < 3; a++) {
    step[a] = dir[a] > 0 ? 1 : -1;
    tDelta[a] = Math.abs(1 / (dir[a] || 1e-9));
    const boundary = step[a] > 0 ? cell[a] + 1 - origin[a] : origin[a] - cell[a];
    tMax[a] = boundary * tDelta[a];
  }
  let t = 0;
  const normal = [0, 0, 0];
  const chest = { x: player.x, y: player.y + CHEST_HEIGHT, z: player.z };
  for (let n = 0; n < AIM_MAX_CELLS; n++) {
    const type = getBlock(cell[0], cell[1], cell[2]);
    if (type && type !== 'water' && t > 0.01) {
      const dist = Math.hypot(cell[0] + 0.5 - chest.x, cell[1] + 0.5 - chest.y, cell[2] + 0.5 - chest.z);
      if (dist > reach) return null;
      return { x: cell[0], y: cell[1], z: cell[2], nx: normal[0], ny: normal[1], nz: normal[2], type };
    }
    // Ties go to the later axis.
    const a = tMax[0] < tMax[1] && tMax[0] < tMax[2] ? 0 : tMax[1] < tMax[2] ? 1 : 2;
    cell[a] += step[a];
    t = tMax[a];
    tMax[a] += tDelta[a];
    normal[0] = normal[1] = normal[2] = 0;
    normal[a] = -step[a];
    if (t > maxT) return null;
  }
  return null;
}

// The first column the heading line crosses into from the player's own: its
// lowest block at body height, faced from the player, else the ground there,
// faced from above (a block placed on it stands in front of the player).
function aimAhead2D() {
  const p = player;
  const dir = [Math.sin(camYaw), Math.cos(camYaw)];
  const from = [p.x, p.z];
  const cell = from.map(Math.floor);
  const t = dir.map((d, a) => {
    if (Math.abs(d) < 1e-9) return Infinity;
    return (d > 0 ? cell[a] + 1 - from[a] : from[a] - cell[a]) / Math.abs(d);
  });
  const a = t[0] < t[1] ? 0 : 1;
  const step = dir[a] > 0 ? 1 : -1;
  cell[a] += step;
  const [x, z] = cell;
  const nx = a === 0 ? -step : 0, nz = a === 1 ? -step : 0;
  const y0 = Math.floor(p.y), y1 = Math.floor(p.y + playerHeight() - 0.001);
  for (let y = y0; y <= y1; y++) {
    const type = getBlock(x, y, z);
    if (type && type !== 'water') return { x, y, z, nx, ny: 0, nz, type };
  }
  const ground = getBlock(x, y0 - 1, z);
  if (ground && ground !== 'water') return { x, y: y0 - 1, z, nx: 0, ny: 1, nz: 0, type: ground };
  return null;
}
