// The camera: the eye of the last frame (`camPos`), the eye and target of a
// frame (`frameCamera`) from where the player looks, the vertical field of
// view (`fovY`, the player's setting), the view-projection `matMVP` and the
// screen projection `project`.

import { started, timeNow } from '../base/clock.js';
import { horizontalSpeed, WALKING_SPEED } from './gait.js';
import { camYaw, camPitch, camMode, camDist } from '../sim/look.js';
import { player } from '../sim/player.js';
import { loadedChunk, CHUNK } from '../world/chunks.js';
import { groundHeight, waterDepthAt, WATER_TOP } from '../world/voxels.js';

export let camPos = { x: 24, y: 12, z: 38 }; // eye of the last 3D frame: the aim ray starts here
export let lastMVP = null;
let viewWpx = 1, viewHpx = 1;
let fovY = 1.15;                     // radians, vertical
const NEAR_PLANE = 0.1;
const FAR_PLANE = 160;
const ORBIT_SPEED = 0.07;    // radians per second before the game starts
const ORBIT_RADIUS = 13;
const ORBIT_EYE_Y = 15.5;
const ORBIT_TARGET_Y = 8;
export const EYE_HEIGHT = 1.62;          // per unit of size
const HEAD_BOB = 0.05;
const THIRD_TARGET_HEIGHT = 1.55;
const EYE_ABOVE_GROUND = 0.35;
const EYE_ABOVE_LAKE = 0.25;

// What the last drawn frame saw: the eye (the aim ray starts there), its
// view-projection matrix, and the canvas size in CSS pixels.
export function setCamPos(eye) {
  camPos = eye;
}

export function setLastMVP(mvp) {
  lastMVP = mvp;
}

export function setViewSize(w, h) {
  viewWpx = w;
  viewHpx = h;
}

export function setFieldOfView(degrees) {
  fovY = degrees * Math.PI / 180;
}

// Eye and target of this frame: the orbit before the start, else first or third person.
export function frameCamera() {
  if (!started || !player) {
    const a = timeNow * ORBIT_SPEED;
    const c = orbitCentre();
    return {
      eye: { x: c.x + ORBIT_RADIUS * Math.sin(a), y: ORBIT_EYE_Y, z: c.z + ORBIT_RADIUS * Math.cos(a) },
      target: { x: c.x, y: ORBIT_TARGET_Y, z: c.z },
    };
  }
  const s = player.size || 1;
  const fx = Math.sin(camYaw) * Math.cos(camPitch), fy = -Math.sin(camPitch), fz = Math.cos(camYaw) * Math.cos(camPitch);
  if (camMode !== 'third') {
    const walking = player.onGround && horizontalSpeed(player) > WALKING_SPEED;
    const bob = walking ? Math.abs(Math.sin(player.walk || 0)) * HEAD_BOB * s : 0;
    const eye = { x: player.x, y: player.y + EYE_HEIGHT * s + bob, z: player.z };
    return { eye, target: { x: eye.x + fx, y: eye.y + fy, z: eye.z + fz } };
  }
  const target = { x: player.x, y: player.y + THIRD_TARGET_HEIGHT * s, z: player.z };
  const eye = {
    x: target.x - Math.sin(camYaw) * Math.cos(camPitch) * camDist,
    y: target.y + Math.sin(camPitch) * camDist,
    z: target.z - Math.cos(camYaw) * Math.cos(camPitch) * camDist,
  };
  // No camera collision beyond these two: the eye may pass through walls and trees.
  eye.y = Math.max(eye.y, groundHeight(eye.x, eye.z) + EYE_ABOVE_GROUND);
  if (waterDepthAt(eye.x, eye.z) > 0 && eye.y < WATER_TOP + EYE_ABOVE_LAKE) eye.y = WATER_TOP + EYE_ABOVE_LAKE;
  return { eye, target };
}

// The middle of the loaded centre chunk (the player's chunk).
export function orbitCentre() {
  return { x: (loadedChunk.cx + 0.5) * CHUNK, z: (loadedChunk.cz + 0.5) * CHUNK };
}

// Perspective times a right-handed look-at with world up +Y, column-major.
export function matMVP(eye, target, aspect) {
  const f = 1 / Math.tan(fovY / 2);
  const nf = 1 / (NEAR_PLANE - FAR_PLANE);
  const p0 = f / aspect, p5 = f, p10 = (FAR_PLANE + NEAR_PLANE) * nf, p14 = 2 * FAR_PLANE * NEAR_PLANE * nf;
  let zx = eye.x - target.x, zy = eye.y - target.y, zz = eye.z - target.z;
  let len = Math.hypot(zx, zy, zz) || 1;
  zx /= len; zy /= len; zz /= len;
  // x axis = up × z, taken over its x and z parts.
  let xx = zz, xz = -zx;
  len = Math.hypot(xx, xz) || 1;
  xx /= len; xz /= len;
  const xy = 0;
  const yx = zy * xz - zz * xy, yy = zz * xx - zx * xz, yz = zx * xy - zy * xx;
  const tx = -(xx * eye.x + xy * eye.y + xz * eye.z);
  const ty = -(yx * eye.x + yy * eye.y + yz * eye.z);
  const tz = -(zx * eye.x + zy * eye.y + zz * eye.z);
  // View rows: (x, tx), (y, ty), (z, tz), (0, 0, 0, 1); the projection keeps
  // only the four entries above, with -1 in row 3 of column 2.
  return [
    p0 * xx, p5 * yx, p10 * zx, -zx,
    p0 * xy, p5 * yy, p10 * zy, -zy,
    p0 * xz, p5 * yz, p10 * zz, -zz,
    p0 * tx, p5 * ty, p10 * tz + p14, -tz,
  ];
}

// CSS pixel position of a world point in the last 3D frame, or null behind the eye.
export function project(x, y, z) {
  const m = lastMVP;
  if (!m) return null;
  const cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  const cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  const w = m[3] * x + m[7] * y + m[11] * z + m[15];
  if (w <= 0.1) return null;
  return { x: (cx / w * 0.5 + 0.5) * viewWpx, y: (0.5 - cy / w * 0.5) * viewHpx };
}
