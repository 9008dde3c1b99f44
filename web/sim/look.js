// Where the player looks: the heading and pitch (`camYaw`, `camPitch`), the
// third-person distance and the camera mode, and the only functions that
// change them. The player's step walks along the heading; the scene's camera
// draws from it.

import { clamp } from '../base/base.js';
export const START_YAW = 1.21;           // the heading of a new game, the camera's too
export let camYaw = 0.6;            // heading; forward is (sin, cos)
export let camPitch = 0.12;         // positive looks down
export let camDist = 7.5;           // third-person distance
export let camMode = 'first';

const START_PITCH = { first: 0.12, third: 0.42 };
const PITCH_LIMITS = { first: [-1.35, 1.35], third: [-0.25, 1.25] };
const CAM_DIST_MIN = 3.5;
const CAM_DIST_MAX = 13;

// A new game looks the way the player faces; the camera mode stays.
export function resetCamera() {
  camYaw = START_YAW;
  camPitch = START_PITCH[camMode === 'third' ? 'third' : 'first'];
}

// A kept game looks the way its player faced.
export function setCamYaw(yaw) {
  camYaw = yaw;
}

// Looking around: the heading turns freely, the pitch stays in its range.
export function turnCamera(dYaw, dPitch) {
  camYaw += dYaw;
  camPitch = clampPitch(camPitch + dPitch);
}

// The pitch range of the current camera mode; every look input clamps to it.
function clampPitch(pitch) {
  const [lo, hi] = PITCH_LIMITS[camMode] || PITCH_LIMITS.first;
  return clamp(pitch, lo, hi);
}

// The third-person distance, kept within its range.
export function zoomCamera(dist) {
  camDist = clamp(dist, CAM_DIST_MIN, CAM_DIST_MAX);
}

// First person to third and back; the pitch moves into the new range.
export function switchCamMode() {
  camMode = camMode === 'first' ? 'third' : 'first';
  camPitch = clampPitch(camPitch);
}
