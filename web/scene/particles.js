// The particle list (`particles`): tiny cubes, bubbles and music notes that
// many parts spawn (spawnParticles, spawnBubbles, splashAt, spawnNote), aged
// by stepParticles and drawn into the frame's dynamic mesh (drawParticles).

import { sfx } from '../audio/sfx.js';
import { clamp } from '../base/base.js';
import { timeNow } from '../base/clock.js';
import { effQuality } from '../base/settings.js';
import { pushBoxTo } from '../render/mesher.js';
import { colourWithAlpha } from './figures.js';
import { camMode } from '../sim/look.js';
import { inLoadedChunk } from '../world/chunks.js';
import { waterSurfaceAt, WATER_TOP } from '../world/voxels.js';

// How many particles the spawners keep at most, by effective quality; notes have no cap.
const PARTICLE_CAP = { leve: 90, bonito: 220, ultra: 1000 };
const BUBBLE_COLORS = ['#dff6ff', '#8fd8ff'];
const SPLASH_COLORS = ['#ffffff', '#bfeaff', '#4db8ff'];
const NOTE_COLORS = ['#ffd23f', '#7fe388', '#7fc4ff', '#ff9ecb'];
// Per splash size: particle count in "leve", elsewhere, speed, size, life, bubbles.
const SPLASH = {
  big: { leve: 18, other: 34, speed: 3.6, size: 0.13, life: 0.95, bubbles: 8, sound: 'splashBig' },
  small: { leve: 10, other: 18, speed: 2.4, size: 0.10, life: 0.7, bubbles: 4, sound: 'splash' },
};
// The turn of the particle being drawn, which pushBoxTo reads at once.
const PARTICLE_TURN = { yaw: 0 };

export let particles = [];

export function resetParticles() {
  particles = [];
}

function particleCap() {
  return PARTICLE_CAP[effQuality()] || PARTICLE_CAP.bonito;
}

export function spawnParticles(x, y, z, n, colors, speed, size, grav, life) {
  const cap = particleCap();
  for (let i = 0; i < n && particles.length < cap; i++) {
    particles.push({
      x, y, z,
      vx: (Math.random() - 0.5) * speed,
      vy: 0.9 * speed * Math.random() + 1,
      vz: (Math.random() - 0.5) * speed,
      life: life * (0.6 + 0.7 * Math.random()),
      maxLife: life,
      color: colors[i % colors.length],
      size: size * (0.7 + 0.7 * Math.random()),
      grav,
      note: false,
    });
  }
}

// Bubbles rise and end at the water surface of their column.
export function spawnBubbles(x, y, z, n) {
  const cap = particleCap();
  for (let i = 0; i < n && particles.length < cap; i++) {
    particles.push({
      x: x + 0.55 * (Math.random() - 0.5),
      y: y + 0.5 * Math.random(),
      z: z + 0.55 * (Math.random() - 0.5),
      vx: 0.25 * (Math.random() - 0.5),
      vy: 0.75 + 0.8 * Math.random(),
      vz: 0.25 * (Math.random() - 0.5),
      life: 0.9 + 0.8 * Math.random(),
      maxLife: 1.5,
      color: BUBBLE_COLORS[Math.random() < 0.5 ? 0 : 1],
      size: 0.055 + 0.075 * Math.random(),
      grav: -0.55,
      note: false,
      bubble: true,
    });
  }
}

export function splashAt(x, z, big) {
  const s = big ? SPLASH.big : SPLASH.small;
  const surface = waterSurfaceAt(x, z) || WATER_TOP;
  const n = effQuality() === 'leve' ? s.leve : s.other;
  spawnParticles(x, surface + 0.08, z, n, SPLASH_COLORS, s.speed, s.size, 8, s.life);
  spawnBubbles(x, Math.max(0.5, surface - 0.8), z, s.bubbles);
  sfx(s.sound);
}

// A feather drifting down from a flying bird, in its wing colour.
export function spawnFeather(x, y, z, color) {
  particles.push({
    x, y, z,
    vx: 0.35 * (Math.random() - 0.5), vy: -0.25, vz: 0.35 * (Math.random() - 0.5),
    life: 2.6, maxLife: 2.6, color, size: 0.09, grav: 0.32, note: false,
  });
}

export function spawnNote(x, y, z) {
  particles.push({
    x: x + 0.8 * (Math.random() - 0.5), y, z: z + 0.8 * (Math.random() - 0.5),
    vx: 0.4 * (Math.random() - 0.5), vy: 1.1, vz: 0.4 * (Math.random() - 0.5),
    life: 1.6, maxLife: 1.6,
    color: NOTE_COLORS[Math.floor(Math.random() * NOTE_COLORS.length)],
    size: 0.16, grav: -0.15, note: true,
  });
}

// From the end backwards, so removing during the walk is safe and cheap.
export function stepParticles(dt) {
  for (let i = particles.length - 1; i >= 0; i--) {
    const p = particles[i];
    p.life -= dt;
    if (p.life <= 0) { removeParticle(i); continue; }
    p.vy -= p.grav * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.z += p.vz * dt;
    // Outside water the surface is 0, so such a bubble ends at once.
    if (p.bubble && p.y > waterSurfaceAt(p.x, p.z) - 0.05) { p.life = 0; removeParticle(i); }
  }
}

// Order does not matter: the last entry takes the freed place.
function removeParticle(i) {
  const last = particles.pop();
  if (i < particles.length) particles[i] = last;
}

// Particles of unloaded chunks are skipped, except in first person. Colours
// are parsed once and the turn is scratch: a thousand particles a frame make
// no arrays or objects.
export function drawParticles(b) {
  const all = camMode === 'first';
  for (const p of particles) {
    if (!all && !inLoadedChunk(p.x, p.z)) continue;
    const c = colourWithAlpha(p.color, clamp(p.life / p.maxLife, 0, 1));
    if (p.note) { drawNote(b, p, c); continue; }
    PARTICLE_TURN.yaw = 3 * timeNow + p.x;
    pushBoxTo(b, p.x, p.y, p.z, p.size, p.size, p.size, c, PARTICLE_TURN);
  }
}

function drawNote(b, p, c) {
  const s = p.size;
  PARTICLE_TURN.yaw = 2 * timeNow;
  pushBoxTo(b, p.x, p.y, p.z, s, 0.85 * s, 0.5 * s, c, PARTICLE_TURN);
  pushBoxTo(b, p.x + 0.45 * s, p.y + 1.5 * s, p.z, 0.28 * s, 2.4 * s, 0.28 * s, c);
  pushBoxTo(b, p.x + 0.75 * s, p.y + 2.5 * s, p.z, 0.7 * s, 0.5 * s, 0.28 * s, c);
}
