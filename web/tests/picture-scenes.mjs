// The pinned pictures of the 3D view: fixed scenes (viewpoint, hour, game
// time, weather, quality and mods), each drawn by one render() and read
// back as RGB. The pictures test compares them with the PNGs under
// web/tests/pictures/<engine>/; `node web/tests/pin-pictures.mjs` draws them
// anew from a build (only after a change meant to alter the picture).
import path from 'node:path';
import { ROOT } from './paths.mjs';

export const PICTURES_DIR = path.join(ROOT, 'web/tests/pictures');
// Small, so the suite stays quick; "leve" draws 0.7 of it.
export const PICTURE_VIEW = { width: 200, height: 160 };

// Where the camera stands and looks from.
const SHORE = { camera: 'third', x: 27.5, z: 24.5, yaw: 0.75, pitch: 0.32, dist: 8 };
const HOUSE = { camera: 'first', x: 12.5, z: 21.5, yaw: Math.PI + 0.25, pitch: -0.05 };
const LAKE_FLOOR = { camera: 'first', x: 35.5, z: 35.5, y: 1.2, yaw: 2.2, pitch: 0.15 };
// Up at the evening sky, toward the low sun: the backdrop's top edge, moon, stars and clouds.
const EVENING_SKY = { camera: 'first', x: 20.5, z: 28.5, yaw: 4.4, pitch: -0.5 };

const CLEAR = { rain: 0, cloud: 0, wet: 0 };

export const SCENES = [
  ...['leve', 'bonito', 'ultra'].map((quality) => ({ name: `shore-${quality}`, view: SHORE, quality, hour: 10, time: 37.25, weather: CLEAR })),
  { name: 'shore-ultra-rain', view: SHORE, quality: 'ultra', hour: 15, time: 81.5, weather: { rain: 0.8, cloud: 0.5, wet: 0.7 } },
  { name: 'shore-leve-realistic', view: SHORE, quality: 'leve', hour: 10, time: 37.25, weather: CLEAR, mods: { realistic: true } },
  { name: 'shore-bonito-rainbow', view: SHORE, quality: 'bonito', hour: 10, time: 37.25, weather: CLEAR, mods: { blocks: 'rainbow' } },
  { name: 'shore-ultra-candy', view: SHORE, quality: 'ultra', hour: 10, time: 37.25, weather: CLEAR, mods: { blocks: 'candy', sky: '#ffd6ec' } },
  ...['leve', 'bonito', 'ultra'].map((quality) => ({ name: `house-night-${quality}`, view: HOUSE, quality, hour: 21.5, time: 12.75, weather: CLEAR })),
  ...['leve', 'bonito', 'ultra'].map((quality) => ({ name: `lake-floor-${quality}`, view: LAKE_FLOOR, quality, hour: 12, time: 55.5, weather: CLEAR })),
  ...['bonito', 'ultra'].map((quality) => ({ name: `evening-sky-${quality}`, view: EVENING_SKY, quality, hour: 17.6, time: 140.25, weather: CLEAR })),
];

// In the page: puts the game into the scene, draws one frame and reads it
// back in the same task (the drawing buffer is not kept): { w, h, rgb }
// with rgb as Base64 of the rows top first. Nothing random is drawn: the
// sparkles, motes and rain that a frame may spawn are held off.
export function drawScene(scene) {
  const random = Math.random;
  const mods = effMods;
  Math.random = () => 0.9;
  try {
    started = true;
    paused = true;
    window.__tramo.setVoxelMod(false);
    storeEffMods({ ...effMods, blocks: null, sky: null, realistic: false, ...(scene.mods || {}) });
    setQuality(scene.quality, false, false);
    dprScale = 1;
    hour = scene.hour;
    timeNow = scene.time;
    Object.assign(weather, scene.weather);
    animals.length = 0;
    birds.length = 0;
    drops.length = 0;
    particles.length = 0;
    const v = scene.view;
    window.__tramo.setPos(v.x, v.y === undefined ? groundHeight(v.x, v.z) : v.y, v.z);
    Object.assign(player, { vx: 0, vy: 0, vz: 0, walk: 0, yaw: v.yaw });
    camMode = v.camera;
    camYaw = v.yaw;
    camPitch = v.pitch;
    camDist = v.dist || 7.5;
    // The sun's direction and matrix of the last shadow pass, where none runs.
    sunDirNow = [0.5, 0.8, -0.3];
    shadowMVPNow = null;
    render();
    const w = canvas.width, h = canvas.height;
    const px = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
    // readPixels starts at the bottom row.
    const rgb = new Uint8Array(w * h * 3);
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const from = ((h - 1 - y) * w + x) * 4, to = (y * w + x) * 3;
        rgb[to] = px[from]; rgb[to + 1] = px[from + 1]; rgb[to + 2] = px[from + 2];
      }
    }
    let text = '';
    for (let k = 0; k < rgb.length; k += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(k, k + 0x8000));
    return { w, h, rgb: btoa(text) };
  } finally {
    Math.random = random;
    storeEffMods(mods);
  }
}

// How far two pictures of one scene are apart: the largest difference of
// a channel, and how many pixels differ by more than `tolerance` in any.
export function compareRGB(a, b, tolerance) {
  let worst = 0, off = 0;
  for (let k = 0; k < a.length; k += 3) {
    const d = Math.max(Math.abs(a[k] - b[k]), Math.abs(a[k + 1] - b[k + 1]), Math.abs(a[k + 2] - b[k + 2]));
    if (d > worst) worst = d;
    if (d > tolerance) off++;
  }
  return { worst, off };
}
