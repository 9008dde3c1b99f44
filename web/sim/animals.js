// The farm animals (`animals`): the five of a new game (`resetAnimals`) and
// their wandering (`stepAnimals`), awake only in the loaded chunks.

import { hash2, lerp, clamp } from '../base/base.js';
import { addDrop } from './drops.js';
import { inLoadedChunk } from '../world/chunks.js';
import { lakeDistance } from '../world/generation.js';
import { groundHeight, W, D, WATER_TOP } from '../world/voxels.js';

const START_ANIMALS = ['pig', 'chicken', 'sheep', 'pig', 'chicken'];
const ANIMAL_SPEED = { chicken: 1.5, other: 1.1 };
// What an animal now and then leaves behind; a chicken picks one at even odds.
const ANIMAL_LEAVINGS = { chicken: ['egg', 'feather'], sheep: ['wool'], pig: ['meat'] };
const ANIMAL_LEAVE_CHANCE = 0.10;
const ANIMAL_LEAVE_AT = 0.4;      // above the feet
const ANIMAL_LEAVE_VY = 1.6;
const ANIMAL_MOVE_CHANCE = 0.65;
const ANIMAL_MAX_STEP = 1.05;     // the highest rise or drop it walks over
const ANIMAL_EDGE = 1.5;          // keeps this far from the world's edge
const ANIMAL_WALK_RATE = 7;
const ANIMAL_SETTLE_RATE = 10;
const ANIMAL_LAKE_CLEARANCE = 11; // start spots this close to the lake centre move aside

export let animals = [];

export function resetAnimals() {
  animals = START_ANIMALS.map(newAnimal);
}

// Spread over the meadow south of the house, never into the lake.
function newAnimal(kind, i) {
  let ax = 6 + hash2(9.1 * i, 3.3) * 30;
  const az = 26 + hash2(4.4, 7.7 * i) * 14;
  if (lakeDistance(ax, az) <= ANIMAL_LAKE_CLEARANCE) ax = 8 + 3 * i;
  return {
    kind, x: ax, y: groundHeight(ax, az), z: az, vy: 0,
    yaw: hash2(i, 1) * 6.28, walk: 0, timer: hash2(i, 2) * 3, moving: false,
  };
}

export function stepAnimals(dt) {
  for (const a of animals) {
    if (!inLoadedChunk(a.x, a.z)) continue;  // it sleeps until its chunk loads again
    a.timer -= dt;
    if (a.timer <= 0) decideAnimal(a);
    if (a.moving) walkAnimal(a, dt);
    a.y = lerp(a.y, groundHeight(a.x, a.z), clamp(ANIMAL_SETTLE_RATE * dt, 0, 1));
  }
}

// A new heading, walking or standing, and sometimes an item left behind.
function decideAnimal(a) {
  a.timer = 1.5 + 3 * Math.random();
  a.moving = Math.random() < ANIMAL_MOVE_CHANCE;
  a.yaw += 2.2 * (Math.random() - 0.5);
  if (Math.random() < ANIMAL_LEAVE_CHANCE) {
    const kinds = ANIMAL_LEAVINGS[a.kind];
    if (kinds) addDrop(kinds[Math.floor(Math.random() * kinds.length)], a.x, a.y + ANIMAL_LEAVE_AT, a.z, ANIMAL_LEAVE_VY);
  }
}

// One step ahead, unless that is the lake, a step too high or low, or the edge:
// then it turns away.
function walkAnimal(a, dt) {
  const speed = ANIMAL_SPEED[a.kind] || ANIMAL_SPEED.other;
  const nx = a.x + Math.sin(a.yaw) * speed * dt;
  const nz = a.z + Math.cos(a.yaw) * speed * dt;
  const gy = groundHeight(nx, nz);
  const inside = nx > ANIMAL_EDGE && nx < W - ANIMAL_EDGE && nz > ANIMAL_EDGE && nz < D - ANIMAL_EDGE;
  if (gy > WATER_TOP && Math.abs(gy - a.y) <= ANIMAL_MAX_STEP && inside) {
    a.x = nx;
    a.z = nz;
    a.walk += ANIMAL_WALK_RATE * dt;
  } else {
    a.yaw += Math.PI * (0.6 + 0.6 * Math.random());
  }
}
