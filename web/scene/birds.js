// The bird flock: the list `birds`, `birdsToastShown` and `birdChirpTimer`;
// a new flock (`spawnBirds`), flight, perching, songs and feathers
// (`stepBirds`, `findPerch`), how many show (`activeBirdCount`) and the
// bird figure (`drawBird`).

import { soundOn, sfx } from '../audio/sfx.js';
import { hash2, clamp } from '../base/base.js';
import { timeNow, started } from '../base/clock.js';
import { effQuality } from '../base/settings.js';
import { toastShowing, toast } from '../base/toast.js';
import { pushBoxTo } from '../render/mesher.js';
import { mirrorRow, placeFigure, figBox, colourWithAlpha } from './figures.js';
import { particles, spawnFeather } from './particles.js';
import { dayFactor } from './daylight.js';
import { player } from '../sim/player.js';
import { spawnPos, insideBox, HOUSE } from '../world/generation.js';
import { W, D, groundHeight, getBlock, H } from '../world/voxels.js';

const BIRD_PALETTES = [
  { name: 'red and blue parrot', body: '#e63946', wing: '#2b50c8', head: '#f4d35e', tail: '#2b50c8', beak: '#f4f1de', parrot: true },
  { name: 'blue parrot', body: '#2b50c8', wing: '#f4d35e', head: '#7fc4ff', tail: '#e63946', beak: '#f4f1de', parrot: true },
  { name: 'green parrot', body: '#2e9e4f', wing: '#1d7a38', head: '#f4d35e', tail: '#2b50c8', beak: '#e8e3d5', parrot: true },
  { name: 'white dove', body: '#f7f7f2', wing: '#e3e6ea', head: '#ffffff', tail: '#cfd6dd', beak: '#f4842c', parrot: false },
  { name: 'grey dove', body: '#b8c4ce', wing: '#93a5b3', head: '#d7e0e7', tail: '#7d8f9c', beak: '#5c6b76', parrot: false },
  { name: 'little blue bird', body: '#4da3ff', wing: '#2b6fd4', head: '#bfe0ff', tail: '#2b50c8', beak: '#f4842c', parrot: false },
];
const FLOCK_SIZE = 12;
const ACTIVE_BIRDS = { leve: 6, bonito: 9, ultra: 12 };
const BIRD_NIGHT_DF = 0.12;       // at or below this day factor the flock behaves as at night
const BIRD_SONG_DF = 0.25;
const BIRD_TOAST_DF = 0.2;
const BIRD_SONG_RANGE = 30;
const BIRD_PERCH_RANGE = 18;      // perch search half-width around the player, in blocks
const BIRD_PERCH_STEP = 2;
const BIRD_PERCH_MIN_GROUND = 8;
const BIRD_ROOF_AREA = { margin: 2, minGround: 10, bonus: 0.35 };  // the house's roof and a little around it
const BIRD_LANDED_WITHIN = 0.35;
const BIRD_CEILING_ABOVE_WORLD = 6;
const BIRD_FEATHER_LIMIT = 240;   // no feather while the particle list is this long, in every quality
const BIRDS_TOAST = '🐦 Olha as aves! Papagaios e pombinhas voando — olhe pra cima!';
const BIRDS_TOAST_MS = 4200;

export let birds = [];
let birdsToastShown = false;
let birdChirpTimer = 0;

export function activeBirdCount() {
  return ACTIVE_BIRDS[effQuality()] || ACTIVE_BIRDS.bonito;
}

export function spawnBirds() {
  birds = [];
  birdsToastShown = false;
  birdChirpTimer = 3 + 4 * Math.random();
  for (let i = 0; i < FLOCK_SIZE; i++) {
    const ang = 2 * Math.PI * hash2(3.7 * i, 8.1);
    const rad = 6 + 8 * hash2(i, 4.2);
    birds.push({
      pal: BIRD_PALETTES[i % BIRD_PALETTES.length],
      x: spawnPos.x + rad * Math.sin(ang), y: 13.5 + 3.5 * hash2(i, 9.3), z: spawnPos.z + rad * Math.cos(ang),
      yaw: ang + Math.PI / 2, pitch: 0,
      flap: 6.28 * hash2(i, 1.1), flapAmp: 1,
      mode: 'fly', timer: 6 + 16 * hash2(i, 5.5),
      orbit: ang, orbitRad: rad, orbitH: 6.5 + 3.5 * hash2(i, 6.6),
      orbitSpeed: (0.22 + 0.16 * hash2(i, 7.7)) * (i % 3 === 0 ? -1 : 1),
      perch: null, seed: 1.37 * i, featherTimer: 4 + 14 * hash2(i, 2.9),
    });
  }
}

// The highest-scoring tree top or roof column around the player, or null.
function findPerch(bd) {
  const from = player || spawnPos;
  let best = null, bestScore = -Infinity;
  for (let dx = -BIRD_PERCH_RANGE; dx <= BIRD_PERCH_RANGE; dx += BIRD_PERCH_STEP) {
    for (let dz = -BIRD_PERCH_RANGE; dz <= BIRD_PERCH_RANGE; dz += BIRD_PERCH_STEP) {
      const x = Math.floor(from.x + dx), z = Math.floor(from.z + dz);
      if (x < 2 || z < 2 || x >= W - 2 || z >= D - 2) continue;
      const gy = groundHeight(x, z);
      if (gy < BIRD_PERCH_MIN_GROUND) continue;
      const top = getBlock(x, gy - 1, z) || '';
      const leaves = top.includes('leaves');
      const r = BIRD_ROOF_AREA;
      const roof = (top === 'plank' || top === 'log') && insideBox(HOUSE, x, z, r.margin) && gy >= r.minGround;
      if (!leaves && !roof) continue;
      const score = hash2(1.3 * x + bd.seed, 2.1 * z) + (roof ? r.bonus : 0);
      if (score > bestScore) { bestScore = score; best = { x: x + 0.5, y: gy + 0.02, z: z + 0.5 }; }
    }
  }
  return best;
}

export function stepBirds(dt) {
  if (!birds.length) return;
  const df = dayFactor();
  const night = df <= BIRD_NIGHT_DF;
  const t = timeNow;
  const from = player || spawnPos;
  // The flock's centre wanders around the player.
  const centre = { x: from.x + 7 * Math.sin(0.07 * t), y: from.y + 7.5, z: from.z + 7 * Math.cos(0.055 * t) };
  const active = activeBirdCount();
  birds.forEach((bd, i) => {
    bd.timer -= dt;
    const goal = birdGoal(bd, dt, t, night, centre);
    moveBird(bd, goal, dt);
    bd.flap += dt * (7 + 9 * bd.flapAmp);
    dropFeather(bd, i < active, dt);
  });
  birdSong(dt, df, active);
  // Waits for the toast on screen (the start hint) to have had its time.
  if (!birdsToastShown && started && df > BIRD_TOAST_DF && !toastShowing()) {
    birdsToastShown = true;
    toast(BIRDS_TOAST, BIRDS_TOAST_MS);
  }
}

// Chooses this step's target and ease by mode, switching modes as timers run out.
function birdGoal(bd, dt, t, night, centre) {
  let goal;
  const mode = bd.mode;
  if (mode === 'perch' && bd.perch) {
    goal = { x: bd.perch.x, y: bd.perch.y, z: bd.perch.z, ease: 1 };
    bd.flapAmp = Math.max(0, bd.flapAmp - 3 * dt);
    bd.pitch = Math.sin(2.2 * t + 5 * bd.seed) > 0.82 ? 0.55 : 0.08;  // pecking
    if (bd.timer <= 0 && !night) { bd.mode = 'takeoff'; bd.timer = 1.4; }
    return goal;
  }
  if (mode === 'land' && bd.perch) {
    goal = { x: bd.perch.x, y: bd.perch.y, z: bd.perch.z, ease: 0.85 };
    bd.flapAmp = Math.min(1, bd.flapAmp + 2 * dt);
    if (Math.hypot(bd.x - bd.perch.x, bd.y - bd.perch.y, bd.z - bd.perch.z) <= BIRD_LANDED_WITHIN) {
      bd.mode = 'perch';
      bd.timer = night ? 14 + 10 * Math.random() : 4 + 8 * Math.random();
    } else if (bd.timer <= 0) {
      takeWing(bd, 10 + 18 * Math.random());
    }
    return goal;
  }
  if (mode === 'takeoff') {
    goal = { x: bd.x + 4 * Math.sin(bd.yaw), y: bd.y + 3.2, z: bd.z + 4 * Math.cos(bd.yaw), ease: 1.6 };
    if (bd.timer <= 0) takeWing(bd, 12 + 20 * Math.random());
  } else {
    if (bd.mode !== 'fly') takeWing(bd, bd.timer);  // a perch mode without a perch
    bd.orbit += bd.orbitSpeed * dt * (night ? 0.5 : 1);
    goal = {
      x: centre.x + bd.orbitRad * Math.sin(bd.orbit),
      y: centre.y + 0.45 * bd.orbitH + 1.1 * Math.sin(0.8 * t + 3 * bd.seed),
      z: centre.z + bd.orbitRad * Math.cos(bd.orbit),
      ease: 0.55,
    };
    if (bd.timer <= 0) {
      const perch = Math.random() < (night ? 0.8 : 0.45) ? findPerch(bd) : null;
      if (perch) { bd.perch = perch; bd.mode = 'land'; bd.timer = 14; }
      else bd.timer = 8 + 16 * Math.random();
    }
  }
  // Wings follow the climb: full beats going up, a glide now and then.
  const climbing = goal.y > bd.y + 0.4;
  const gliding = !climbing && Math.sin(0.45 * t + 4 * bd.seed) > 0.45;
  bd.flapAmp += ((gliding ? 0.12 : 1) - bd.flapAmp) * Math.min(1, 2.5 * dt);
  return goal;
}

function takeWing(bd, timer) {
  bd.mode = 'fly';
  bd.timer = timer;
  bd.perch = null;
}

// Eases toward the goal inside the world's bounds, then turns to the way it went.
function moveBird(bd, goal, dt) {
  const k = Math.min(1, 1.7 * goal.ease * dt);
  const ox = bd.x, oy = bd.y, oz = bd.z;
  bd.x = clamp(bd.x + (goal.x - bd.x) * k, 1.5, W - 1.5);
  bd.z = clamp(bd.z + (goal.z - bd.z) * k, 1.5, D - 1.5);
  bd.y = clamp(bd.y + (goal.y - bd.y) * k, groundHeight(bd.x, bd.z) + 0.05, H + BIRD_CEILING_ABOVE_WORLD);
  const vx = bd.x - ox, vy = bd.y - oy, vz = bd.z - oz;
  if (bd.mode !== 'perch' && Math.hypot(vx, vz) > 0.0004) {
    let turn = Math.atan2(vx, vz) - bd.yaw;
    turn -= 2 * Math.PI * Math.round(turn / (2 * Math.PI));
    bd.yaw += turn * Math.min(1, 4 * dt);
    bd.pitch = clamp(-2.2 * vy, -0.45, 0.45);
  }
}

function dropFeather(bd, isActive, dt) {
  bd.featherTimer -= dt;
  if (bd.featherTimer > 0) return;
  bd.featherTimer = 9 + 18 * Math.random();
  if (!isActive || bd.mode !== 'fly' || particles.length >= BIRD_FEATHER_LIMIT) return;
  spawnFeather(bd.x, bd.y - 0.15, bd.z, bd.pal.wing);
}

// Now and then a song, by day, with sound on, when an active bird is near.
function birdSong(dt, df, active) {
  birdChirpTimer -= dt;
  if (birdChirpTimer > 0) return;
  birdChirpTimer = 3.5 + 6 * Math.random();
  if (!started || !soundOn || df <= BIRD_SONG_DF || !player) return;
  const near = birds.slice(0, active).some((bd) => Math.hypot(bd.x - player.x, bd.z - player.z) <= BIRD_SONG_RANGE);
  if (near) sfx('chirp');
}

// ---- the bird figure -------------------------------------------------------

// [x, y, z, width, height, depth, colour key or hex, own pitch]; the parrot
// has a crest and a long tail, the others a short one.
const BIRD_BODY = [
  [0, 0.22, 0, 0.36, 0.32, 0.66, 'body', 0],
  [0, 0.13, 0.08, 0.28, 0.14, 0.48, 'head', 0],
  [0, 0.42, 0.38, 0.32, 0.32, 0.32, 'head', 0],
  [0, 0.36, 0.62, 0.16, 0.13, 0.2, 'beak', 0.35],
  ...mirrorRow([0.13, 0.47, 0.52, 0.06, 0.08, 0.04, '#222222', 0]),
];
const BIRD_PARROT_PARTS = [
  [0, 0.64, 0.34, 0.1, 0.16, 0.22, 'wing', -0.4],
  [0, 0.2, -0.62, 0.2, 0.07, 0.62, 'tail', 0.28],
];
const BIRD_OTHER_PARTS = [[0, 0.2, -0.45, 0.2, 0.07, 0.34, 'tail', 0.12]];
const BIRD_FEET = mirrorRow([0.1, 0.04, 0.05, 0.06, 0.1, 0.06, '#f4842c', 0]);
const BIRD_PERCHED_WINGS = 1.05;

export function drawBird(b, bd) {
  const pal = bd.pal;
  const s = pal.parrot ? 1 : 0.88;
  const perched = bd.mode === 'perch';
  const bob = perched ? 0.03 * Math.abs(Math.sin(3 * timeNow + 6 * bd.seed)) : 0;
  placeFigure(b, bd.x, bd.y, bd.z, bd.yaw, s, bob, 1, pal);
  const tilt = 0.7 * bd.pitch;
  const rows = (list) => { for (const r of list) figBox(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7] + tilt); };
  rows(BIRD_BODY);
  rows(pal.parrot ? BIRD_PARROT_PARTS : BIRD_OTHER_PARTS);
  // Wings and wingtips turn about the shoulder with the wing angle as roll.
  const angle = perched ? BIRD_PERCHED_WINGS : 0.9 * Math.sin(bd.flap) * bd.flapAmp - 0.08;
  const sy = bd.y + 0.3 * s + bob;
  const wing = colourWithAlpha(pal.wing, 1), tip = colourWithAlpha(pal.tail, 1);
  for (const side of [-1, 1]) {
    const rot = { yaw: bd.yaw, roll: side * angle, px: bd.x, py: sy, pz: bd.z };
    pushBoxTo(b, bd.x + 0.48 * side * s, sy, bd.z, 0.78 * s, 0.07 * s, 0.46 * s, wing, rot);
    pushBoxTo(b, bd.x + 0.86 * side * s, sy, bd.z - 0.04 * s, 0.34 * s, 0.06 * s, 0.34 * s, tip, rot);
  }
  if (perched) rows(BIRD_FEET);
}
