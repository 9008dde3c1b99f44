// The weather (`weather`): a slow cycle of sun, clouds and rain that runs
// only in "ultra" (updateWeather), and its own scenery in the frame's
// dynamic mesh: ambient motes and rain streaks (drawMotesAndRain).

import { clamp, hash2 } from '../base/base.js';
import { started, timeNow } from '../base/clock.js';
import { effQuality } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { pushBoxTo } from '../render/mesher.js';
import { dayFactor } from './daylight.js';
import { spawnParticles } from './particles.js';
import { player } from '../sim/player.js';
import { groundHeight } from '../world/voxels.js';

// Order of the cycle, each kind's length in seconds and its announcement.
const WEATHER_NEXT = { sol: 'nublado', nublado: 'chuva', chuva: 'sol' };
const WEATHER_LENGTH = { sol: 95, nublado: 40, chuva: 55 };
const WEATHER_NEWS = {
  chuva: '🌧 Começou a chover no Tramontília! O chão fica molhado e brilhando.',
  nublado: '☁️ O céu nublou…',
  sol: '☀️ O sol voltou!',
};
const WEATHER_RAIN = { sol: 0, nublado: 0, chuva: 1 };
const WEATHER_CLOUD = { sol: 0, nublado: 0.65, chuva: 1 };
const RAIN_STREAKS = 90;          // at full rain
const RAIN_AREA = 26;             // blocks around the player
const RAIN_BAND = 10;             // streaks fall through this many blocks
const RAIN_SPEED = 13;            // blocks per second
const RAIN_COLOR = [0.75, 0.88, 1];
const FIREFLY_COLORS = ['#d8ff8a', '#fff7ae'];
const POLLEN_COLORS = ['#ffffff', '#fff3b0', '#ffe9f4'];

// Not stored and not reset by a new game: every page load starts sunny.
export let weather = { kind: 'sol', t: 70, rain: 0, cloud: 0, wet: 0 };

export function updateWeather(dt) {
  if (effQuality() !== 'ultra') {
    // Fades out smoothly; the kind and its timer wait for "ultra" to return.
    weather.rain -= weather.rain * 0.5 * dt;
    weather.cloud -= weather.cloud * 0.5 * dt;
    weather.wet = Math.max(0, weather.wet - 0.01 * dt);
    return;
  }
  weather.t -= dt;
  if (weather.t <= 0) {
    weather.kind = WEATHER_NEXT[weather.kind];
    weather.t = WEATHER_LENGTH[weather.kind];
    if (started) toast(WEATHER_NEWS[weather.kind], 3600);
  }
  weather.rain += (WEATHER_RAIN[weather.kind] - weather.rain) * Math.min(1, 0.35 * dt);
  weather.cloud += (WEATHER_CLOUD[weather.kind] - weather.cloud) * Math.min(1, 0.3 * dt);
  weather.wet += weather.rain > 0.4 ? 0.05 * dt : -0.012 * dt;
  weather.wet = clamp(weather.wet, 0, 1);
}

// Motes, then rain: only in "ultra" and once the game has started.
export function drawMotesAndRain(b) {
  if (!started || !player || effQuality() !== 'ultra') return;
  if (Math.random() < 0.5) spawnMote();
  if (weather.rain > 0.05) drawRain(b);
}

// Fireflies at night, pollen by day.
function spawnMote() {
  const night = dayFactor() < 0.35;
  spawnParticles(
    player.x + 14 * (Math.random() - 0.5), player.y + 0.6 + 2.6 * Math.random(), player.z + 14 * (Math.random() - 0.5),
    1, night ? FIREFLY_COLORS : POLLEN_COLORS, 0.35, night ? 0.07 : 0.05, -0.12, 2.6);
}

// Streaks are boxes recomputed from hash2 each frame, scattered anew three
// times a second, so they cost no particle entries.
function drawRain(b) {
  const rain = weather.rain;
  const n = Math.round(rain * RAIN_STREAKS);
  const k = Math.floor(3 * timeNow);
  const color = [RAIN_COLOR[0], RAIN_COLOR[1], RAIN_COLOR[2], 0.55 * rain];
  const rot = { roll: 0.12 };
  for (let i = 0; i < n; i++) {
    const x = player.x + RAIN_AREA * (hash2(i, k) - 0.5);
    const z = player.z + RAIN_AREA * (hash2(k, i) - 0.5);
    const y = player.y + 9 - ((RAIN_SPEED * timeNow + 9 * hash2(i, 7)) % RAIN_BAND);
    pushBoxTo(b, x, y, z, 0.035, 0.55, 0.035, color, rot);
  }
  if (Math.random() < 0.8 * rain) {
    spawnParticles(player.x + 12 * (Math.random() - 0.5), groundHeight(player.x, player.z) + 0.1,
      player.z + 12 * (Math.random() - 0.5), 2, ['#cfeaff', '#ffffff'], 0.7, 0.05, 3, 0.35);
  }
}
