// The player step in node, from the module itself: walking, jumping,
// collisions, flying and swimming. Damage, breath, the block body and what
// the page shows of the water are in player.test.mjs.
import test from 'node:test';
import assert from 'node:assert/strict';
import { passTime } from '../base/clock.js';
import { storeGameMode, storeEffMods } from '../base/settings.js';
import { keyState, heldState } from '../sim/input.js';
import { camYaw, turnCamera } from '../sim/look.js';
import { player, resetPlayer, placePlayer, stepPlayer } from '../sim/player.js';
import { followWith } from '../world/chunks.js';
import { buildWorld } from '../world/generation.js';
import { H, setBlockRaw, groundHeight } from '../world/voxels.js';
import { near } from './body-fixtures.mjs';

// What the step touches of the page: the body's classes and the oxygen pill.
globalThis.document ??= { body: { classList: { toggle() {}, remove() {} } }, getElementById: () => null };

buildWorld(true);
// The chunk window follows the player, as start-up sets it.
followWith(() => player);

const MODS = { jump: 1, speed: 1, gravity: 1, size: 1 };

// A new player in survival with no mods, looking along +z.
function newBody() {
  resetPlayer();
  storeGameMode('survival');
  storeEffMods({ ...MODS });
  setYaw(0);
  for (const code of ['KeyW', 'KeyD', 'Space', 'ShiftLeft']) keyState(code, false);
}

function setYaw(yaw) {
  turnCamera(yaw - camYaw, 0);
}

// The page's test step: the dive and jump buttons held for this step only.
function step(dt, dive, jump) {
  heldState('dive', !!dive);
  heldState('jump', !!jump);
  try {
    stepPlayer(dt || 0.016);
  } finally {
    heldState('dive', false);
    heldState('jump', false);
  }
}

function steps(n, { dive = false, jump = false } = {}) {
  for (let i = 0; i < n; i++) { passTime(1 / 60); step(1 / 60, dive, jump); }
  return { ...player };
}

// Clears a square of columns to air above a stone floor whose top is at
// groundY, and puts the player in its middle on the floor.
function flatArena({ x0 = 60, z0 = 60, size = 24, groundY = 6 } = {}) {
  for (let x = x0; x < x0 + size; x++) {
    for (let z = z0; z < z0 + size; z++) {
      for (let y = 0; y < H; y++) setBlockRaw(x, y, z, y < groundY ? 'stone' : null);
    }
  }
  const mid = { x: x0 + size / 2 + 0.5, y: groundY, z: z0 + size / 2 + 0.5 };
  placePlayer(mid.x, mid.y, mid.z);
  player.onGround = true;
  return mid;
}

// Fills the arena's columns with water from y = 1 up to (not including) top.
function fillWater({ x0 = 60, z0 = 60, size = 24, top = 9 } = {}) {
  for (let x = x0; x < x0 + size; x++) {
    for (let z = z0; z < z0 + size; z++) {
      setBlockRaw(x, 0, z, 'stone');
      for (let y = 1; y < H; y++) setBlockRaw(x, y, z, y < top ? 'water' : null);
    }
  }
}

test('walking on flat ground reaches 5.4 blocks/s, times the speed mod', () => {
  newBody();
  const start = flatArena();
  keyState('KeyW', true);
  steps(60);
  const a = steps(60);
  near(Math.hypot(a.vx, a.vz), 5.4, 0.01, 'walking speed');
  near(a.vz, 5.4, 0.01, 'forward is +z at yaw 0');
  assert.ok(a.z - start.z > 5.4 * 1.6, `walked ${a.z - start.z} in 2 s`);
  near(a.y, start.y, 1e-9, 'stays on the floor');
  storeEffMods({ ...MODS, speed: 1.5 });
  placePlayer(72.5, 6, 62.5);
  const b = steps(60);
  near(Math.hypot(b.vx, b.vz), 8.1, 0.01, 'with the speed mod');
  keyState('KeyW', false);
  keyState('KeyD', true);
  storeEffMods({ ...MODS });
  placePlayer(72.5, 6, 72.5);
  const c = steps(60);
  near(c.vx, -5.4, 0.01, 'D walks to the screen right, -x at yaw 0');
  keyState('KeyD', false);
});

test('a jump rises about 1.6 blocks, higher with the jump mod, and clears one block but not two', () => {
  newBody();
  const start = flatArena();
  const apex = (jumpMod) => {
    storeEffMods({ ...MODS, jump: jumpMod });
    placePlayer(72.5, 6, 72.5);
    player.onGround = true;
    let top = player.y;
    step(1 / 60, false, true);
    for (let i = 0; i < 200; i++) { step(1 / 60); top = Math.max(top, player.y); }
    return { rise: top - 6, landed: player.onGround, y: player.y };
  };
  const plain = apex(1);
  near(plain.rise, 1.6, 0.01, 'rise with default mods');
  assert.ok(plain.landed && plain.y === start.y, 'lands back on the floor');
  const modded = apex(2);
  near(modded.rise, (8.9 * 2 ** 0.72) ** 2 / 52, 0.15, 'rise with jump x2');
  // A one-block step ahead is climbed by walking and jumping; two are not.
  const climb = (height) => {
    storeEffMods({ ...MODS });
    for (let y = 6; y < 6 + height; y++) for (let z = 74; z < 84; z++) for (let x = 60; x < 84; x++) setBlockRaw(x, y, z, 'stone');
    placePlayer(72.5, 6, 72.5);
    player.onGround = true;
    setYaw(0);
    keyState('KeyW', true);
    for (let i = 0; i < 90; i++) step(1 / 60, false, true);
    keyState('KeyW', false);
    for (let i = 0; i < 90; i++) step(1 / 60);
    return { y: player.y, z: player.z };
  };
  const one = climb(1);
  assert.equal(one.y, 7, 'on top of the one-block step');
  assert.ok(one.z > 74, 'and past its edge');
  flatArena();
  const two = climb(2);
  assert.ok(two.z < 74, `stopped before the two-block wall (z ${two.z})`);
});

test('walls and ceilings stop the body just short of the block', () => {
  newBody();
  flatArena();
  for (let y = 6; y < 9; y++) for (let z = 60; z < 84; z++) setBlockRaw(75, y, z, 'stone');
  setYaw(Math.PI / 2);  // facing +x
  keyState('KeyW', true);
  for (let i = 0; i < 120; i++) step(1 / 60);
  keyState('KeyW', false);
  const wall = { x: player.x, vx: player.vx };
  placePlayer(66.5, 6, 66.5);
  setBlockRaw(66, 8, 66, 'stone');  // two blocks above the floor: the head hits it
  player.onGround = true;
  step(1 / 60, false, true);
  let top = player.y;
  for (let i = 0; i < 60; i++) { step(1 / 60); top = Math.max(top, player.y); }
  near(wall.x, 75 - 0.32 - 0.001, 1e-9, 'against the wall');
  assert.equal(wall.vx, 0);
  near(top, 8 - 1.95 - 0.001, 1e-9, 'head just under the ceiling');
  assert.equal(player.y, 6, 'back on the floor');
});

test('creative flies and collides; spectator flies through blocks; below y = 1 the player is put back on the ground', () => {
  newBody();
  flatArena();
  storeGameMode('creative');
  for (let y = 6; y < 12; y++) for (let z = 60; z < 84; z++) setBlockRaw(75, y, z, 'stone');
  keyState('Space', true);
  const up = steps(60);
  near(up.vy, 7.5, 0.01, 'flying up');
  keyState('Space', false);
  const hover = steps(60);
  near(hover.vy, 0, 0.01, 'no gravity in flight');
  keyState('ShiftLeft', true);
  const down = steps(30);
  assert.ok(down.vy < -7, `flying down ${down.vy}`);
  keyState('ShiftLeft', false);
  const fly = (mode) => {
    storeGameMode(mode);
    placePlayer(70.5, 7, 70.5);
    setYaw(Math.PI / 2);
    keyState('KeyW', true);
    for (let i = 0; i < 90; i++) step(1 / 60);
    keyState('KeyW', false);
    return { x: player.x, speed: Math.hypot(player.vx, player.vz) };
  };
  const creative = fly('creative');
  near(creative.x, 75 - 0.321, 1e-9, 'creative stops at the wall');
  const spectator = fly('spectator');
  assert.ok(spectator.x > 78, `spectator passed through to x ${spectator.x}`);
  near(spectator.speed, 9, 0.01, 'flying speed');
  placePlayer(80.5, -3, 80.5);
  step(1 / 60);
  assert.equal(player.y, groundHeight(80.5, 80.5));
  assert.equal(player.vy, 0);
});

test('swimming: buoyancy, 3.348 blocks/s, swimming up and diving', () => {
  newBody();
  fillWater();
  placePlayer(72.5, 3, 72.5);
  const floated = steps(300);
  assert.ok(player.inWater && !player.headUnder, 'floating with the head out');
  near(floated.y, 8.88 - 1.28, 0.05, 'rest height under the surface');
  const dive = steps(40, { dive: true });
  near(dive.vy, -3, 0.05, 'diving');
  assert.ok(dive.y < 6, `dived to ${dive.y}`);
  steps(120, { dive: true });
  const up = steps(60, { jump: true });
  near(up.vy, 3.35, 0.01, 'swimming up');
  setYaw(0);
  keyState('KeyW', true);
  const swim = steps(60);
  near(Math.hypot(swim.vx, swim.vz), 3.348, 0.01, 'swimming speed');
  keyState('KeyW', false);
});
