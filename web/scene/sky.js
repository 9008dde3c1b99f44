// The sky: sky colour and ambient light by hour, mods and weather
// (`skyColors`), the backdrop wall, and the sun, moon, stars, clouds and sun
// shafts of the frame's dynamic mesh. `clouds` are fixed at load.

import { hash2, clamp, lerp } from '../base/base.js';
import { hour, timeNow, started } from '../base/clock.js';
import { effMods, effQuality } from '../base/settings.js';
import { TILE } from '../render/atlas-tiles.js';
import { hexRGB, pushBoxTo } from '../render/mesher.js';
import { camPos } from './camera.js';
import { dayFactor } from './daylight.js';
import { weather } from './weather.js';
import { camYaw } from '../sim/look.js';
import { player } from '../sim/player.js';

const SKY_DAY = [0.62, 0.80, 0.93];
const SKY_NIGHT = [0.05, 0.08, 0.2];
const SKY_DUSK = [0.98, 0.55, 0.35];
const SKY_OVERCAST = [0.42, 0.47, 0.55];
export const SKY_UNDERWATER = { sky: [0.03, 0.34, 0.66], ambient: 0.82 };
const BACKDROP_DISTANCE = 90;
const BACKDROP_HALF_WIDTH = 110;
const STAR_COUNT = { leve: 30, bonito: 60, ultra: 140 };

const clouds = [];
for (let i = 0; i < 14; i++) clouds.push({ x: hash2(i, 1) * 70 - 10, z: hash2(2, i) * 70 - 10, s: 3 + hash2(i, 3) * 5 });

function duskAmount(df) { return clamp(1 - Math.abs(df - 0.25) * 4, 0, 1); }

function lerp3(a, b, t) { return [lerp(a[0], b[0], t), lerp(a[1], b[1], t), lerp(a[2], b[2], t)]; }

export function skyColors() {
  const df = dayFactor();
  let base = lerp3(SKY_NIGHT, SKY_DAY, df);
  base = lerp3(base, SKY_DUSK, duskAmount(df) * 0.55);
  const modSky = effMods && effMods.sky;
  if (modSky) base = lerp3(base, typeof modSky === 'string' ? hexRGB(modSky) : modSky, 0.75);
  const cloud = weather.cloud;
  if (cloud > 0.01) {
    const k = 0.35 + 0.65 * df;
    base = lerp3(base, [SKY_OVERCAST[0] * k, SKY_OVERCAST[1] * k, SKY_OVERCAST[2] * k], 0.8 * cloud);
  }
  return { sky: base, ambient: lerp(0.50, 0.97, df) * (1 - 0.28 * cloud) };
}

// A wall 90 units ahead: horizon colour below, a paler top band over it.
export function pushSkyBackdrop(b, sky) {
  const [r, g, bl] = sky;
  const cx = camPos.x + BACKDROP_DISTANCE * Math.sin(camYaw);
  const cz = camPos.z + BACKDROP_DISTANCE * Math.cos(camYaw);
  const rx = -Math.cos(camYaw) * BACKDROP_HALF_WIDTH, rz = Math.sin(camYaw) * BACKDROP_HALF_WIDTH;
  const wall = (y0, y1, color) => b.quadFlat(
    cx - rx, y0, cz - rz, cx + rx, y0, cz + rz, cx + rx, y1, cz + rz, cx - rx, y1, cz - rz,
    TILE.white, color[0], color[1], color[2], color[3], 1, 1, 1, 1);
  wall(-14, 74, [Math.min(1, 1.18 * r + 0.10), Math.min(1, 1.10 * g + 0.08), Math.min(1, 1.02 * bl), 1]);
  wall(26, 74, [Math.min(1, 0.72 * r), Math.min(1, 0.82 * g), Math.min(1, 1.05 * bl), 0.88]);
}

// Sun, moon and stars, clouds, and in "ultra" the sun shafts and lens flares.
export function pushSkyObjects(b, q, df) {
  const ultra = q === 'ultra';
  const sunA = (hour - 6) / 12 * Math.PI;
  const S = { x: camPos.x + 60 * Math.cos(sunA), y: 8 + 42 * Math.sin(sunA), z: camPos.z - 55 };
  if (ultra) {
    pushBoxTo(b, S.x, S.y, S.z, 22, 22, 1, [1, 0.82, 0.45, 0.13]);
    pushBoxTo(b, S.x, S.y, S.z, 14, 14, 1, [1, 0.88, 0.55, 0.20]);
  }
  pushBoxTo(b, S.x, S.y, S.z, 9, 9, 1, [1, 0.8, 0.35, 0.28]);
  pushBoxTo(b, S.x, S.y, S.z, 6, 6, 1, [1, 0.85, 0.3, 1]);
  if (df < 0.4) {
    pushBoxTo(b, camPos.x - 60 * Math.cos(sunA), 30, camPos.z - 55, 4, 4, 1, [0.92, 0.95, 1, 1]);
    const n = STAR_COUNT[q] || STAR_COUNT.bonito;
    for (let i = 0; i < n; i++) {
      pushBoxTo(b, hash2(i, 31) * 110 - 30, 26 + hash2(32, i) * 26, -34, 0.35, 0.35, 0.35, [1, 1, 1, 0.9]);
    }
  }
  pushClouds(b, ultra, df);
  if (ultra && df > 0.15 && weather.cloud < 0.6) pushSunShafts(b, S, df);
}

function pushClouds(b, ultra, df) {
  const count = effQuality() === 'leve' ? 8 : clouds.length;
  const duskC = duskAmount(df), dk = 1 - 0.45 * weather.cloud;
  const top = [dk, dk * (1 - 0.25 * duskC), dk * (1 - 0.45 * duskC), 0.88];
  const bottom = [0.72 * dk, (0.74 - 0.15 * duskC) * dk, (0.82 - 0.25 * duskC) * dk, 0.80];
  for (let i = 0; i < count; i++) {
    const { x, z, s } = clouds[i];
    const cx = ((x + 0.55 * timeNow) % 80) - 16;
    if (ultra) {
      pushBoxTo(b, cx, 19.2, z, s, 0.8, 0.55 * s, bottom);
      pushBoxTo(b, cx, 19.9, z, 0.92 * s, 0.8, 0.5 * s, top);
      pushBoxTo(b, cx + 0.3 * s, 20.7, z + 0.6, 0.6 * s, 0.8, 0.4 * s, top);
      pushBoxTo(b, cx - 0.32 * s, 20.4, z - 0.4, 0.45 * s, 0.7, 0.36 * s, top);
      pushBoxTo(b, cx + 0.05 * s, 21.3, z + 0.2, 0.4 * s, 0.7, 0.3 * s, [1, 1, 1, 0.85]);
    } else {
      pushBoxTo(b, cx, 19.5, z, s, 0.7, 0.55 * s, [1, 1, 1, 0.82]);
      pushBoxTo(b, cx + 0.3 * s, 20.1, z + 0.6, 0.6 * s, 0.6, 0.4 * s, [1, 1, 1, 0.82]);
    }
  }
}

function pushSunShafts(b, S, df) {
  const p = started && player ? player : camPos;
  const shaftAlpha = 0.045 * df * (1 - weather.cloud);
  for (let i = 0; i < 5; i++) {
    pushBoxTo(b, p.x + (i - 2) * 4.5 + 0.8 * Math.sin(0.3 * timeNow + i), 13, p.z - 6 + 2.2 * i,
      1.1 + 0.22 * i, 26, 0.25, [1, 0.88, 0.58, shaftAlpha], { roll: 0.42, yaw: 0.3 });
  }
  [0.35, 0.55, 0.78].forEach((f, k) => {
    const t = f * 0.45, size = 1.6 + 1.5 * k;
    const color = k === 1 ? [0.55, 0.85, 1, 0.10 * df] : [1, 0.72, 0.42, 0.12 * df];
    pushBoxTo(b, camPos.x + (S.x - camPos.x) * t, camPos.y + (S.y - camPos.y) * t, camPos.z + (S.z - camPos.z) * t,
      size, size, 0.2, color);
  });
}
