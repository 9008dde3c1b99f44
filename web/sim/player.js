// The player step (`stepPlayer`): input, walking, jumping, gravity, flying,
// swimming and the boat, collisions axis by axis (`collidesAt`, `moveAxis`),
// hard landings, oxygen, the wake, and the page classes that follow the
// water. The record `player` is made here (`resetPlayer`) and changed only
// by this file's functions.

import { sfx } from '../audio/sfx.js';
import { clamp, lerp, wrapAngle, $ } from '../base/base.js';
import { timeNow, started } from '../base/clock.js';
import { gameMode, effMods, mapControls, flyingMode, effQuality } from '../base/settings.js';
import { simHooks } from './hooks.js';
import { heldPressed, keyPressed, clearPressedSinceStep, btn, keys, joy } from './input.js';
import { wearPlayingSong } from './instrument.js';
import { START_YAW, camYaw, turnCamera, camMode } from './look.js';
import { updateWaterState, updateForm, formNow, wearVoxelSplat, countVoxelIdle } from './water.js';
import { updateLoadedChunk } from '../world/chunks.js';
import { spawnPos } from '../world/generation.js';
import { isSolidAt, waterSurfaceAt, W, D, groundHeight, WATER_TOP } from '../world/voxels.js';

// One per page, made anew by each new game.
export let player = null;
export const START_HAND = 'wood';
export let selected = START_HAND;   // the item in hand

export function setSelected(kind) {
  selected = kind;
}
// Countdowns of the player step; a new game leaves them.
let waterWakeTimer = 0;
let bubbleTimer = 0;
let oxygenHurtTimer = 0;
// The launch speed of the jump the player is in the air from, 0 when none:
// landing back at the height it left from is no fall.
let jumpSpeed = 0;

const BODY_HALF = 0.32;           // half width per unit of size
const BODY_HEIGHT = 1.95;         // height per unit of size
const WALK_SPEED = 5.4;
const FLY_SPEED = 9;
const BOAT_SPEED_FACTOR = 1.35;
const SWIM_SPEED_FACTOR = 0.62;
const GROUND_RESPONSE = 14;
const AIR_RESPONSE = 5;
const TURN_RATE = 12;
const GRAVITY = 26;
const MAX_FALL = 30;
const JUMP_SPEED = 8.9;
const FLY_VSPEED = 7.5;
const FLY_VRESPONSE = 10;
const HARD_LANDING_SPEED = 9;
const BANK_REACH = 1;             // a swimmer climbs a bank this far above the water surface
const BANK_PROBE = 0.05;          // how far past the body the bank is looked for
const CLIMB_SPEED = 4;
const FULL_OXYGEN = 100;
const OXYGEN_LOW = 30;            // the oxygen pill warns below this
const OXYGEN_DOTS = 10;
const BREATH_SECONDS = 18;
const BREATH_REFILL = 55;         // oxygen points per second at the surface
const DROWN_EVERY = 2;
const EDGE_MARGIN = 0.6;
const JUMP_DUST = ['#ffffff', '#d9c9a3'];
const WAKE_FOAM = ['#ffffff', '#bfeaff'];
const MOVE_KEYS = {
  KeyW: [0, -1], ArrowUp: [0, -1], KeyS: [0, 1], ArrowDown: [0, 1],
  KeyA: [-1, 0], ArrowLeft: [-1, 0], KeyD: [1, 0], ArrowRight: [1, 0],
};
const NO_MODS = { jump: 1, speed: 1, gravity: 1, size: 1 };


// A new game's player, standing at the spawn point.
export function resetPlayer() {
  player = {
    x: spawnPos.x, y: spawnPos.y, z: spawnPos.z, vx: 0, vy: 0, vz: 0,
    yaw: START_YAW, walk: 0, onGround: false, inWater: false, headUnder: false,
    trunkInWater: false, waterSurface: 0, waterDepth: 0, oxygen: FULL_OXYGEN,
    hurtAt: 0, size: 1,
  };
  jumpSpeed = 0;
}

// Puts the player at (x, y, z), stopped unless keepMoving.
export function placePlayer(x, y, z, keepMoving) {
  player.x = x;
  player.y = y;
  player.z = z;
  if (!keepMoving) { player.vx = 0; player.vy = 0; player.vz = 0; }
}

// The heading of a kept game.
export function facePlayer(yaw) {
  player.yaw = yaw;
}

// The body size follows the effective mods.
export function setPlayerSize(size) {
  if (player) player.size = size;
}

// The time of the last damage, which paces the next one.
export function markPlayerHurt() {
  player.hurtAt = timeNow;
}

export function playerHalf() { return BODY_HALF * (player.size || 1); }
export function playerHeight() { return BODY_HEIGHT * (player.size || 1); }

// Whether the body box with its feet at (x, y, z) overlaps a solid cell.
export function collidesAt(x, y, z) {
  const hw = playerHalf(), h = playerHeight();
  const x1 = Math.floor(x + hw), y1 = Math.floor(y + h - 0.001), z1 = Math.floor(z + hw);
  for (let cx = Math.floor(x - hw); cx <= x1; cx++) {
    for (let cy = Math.floor(y); cy <= y1; cy++) {
      for (let cz = Math.floor(z - hw); cz <= z1; cz++) {
        if (isSolidAt(cx, cy, cz)) return true;
      }
    }
  }
  return false;
}

// Moves along one axis and snaps against the cell entered; when the snapped
// place still collides, the move is taken back instead. True when a block
// stopped the move.
function moveAxis(axis, amount) {
  if (amount === 0) return false;
  const p = player;
  p[axis] += amount;
  if (gameMode === 'spectator') return false;
  if (!collidesAt(p.x, p.y, p.z)) return false;
  if (axis === 'y') {
    if (amount < 0) {
      p.y = Math.floor(p.y) + 1;
      if (!collidesAt(p.x, p.y, p.z)) p.onGround = true;
      else p.y -= amount;
    } else {
      const h = playerHeight();
      p.y = Math.floor(p.y + h) - h - 0.001;
      if (collidesAt(p.x, p.y, p.z)) p.y -= amount;
    }
    p.vy = 0;
    return true;
  }
  const hw = playerHalf();
  if (amount > 0) p[axis] = Math.floor(p[axis] + hw) - hw - 0.001;
  else p[axis] = Math.floor(p[axis] - hw) + 1 + hw + 0.001;
  if (collidesAt(p.x, p.y, p.z)) p[axis] -= amount;
  p[axis === 'x' ? 'vx' : 'vz'] = 0;
  return true;
}

// A swimmer pushing against a bank no higher than BANK_REACH above the water
// climbs onto it: the rise goes on out of the water for as long as the body
// is against the bank over the water's column. (dx, dz) is the push.
function climbBank(p, dx, dz) {
  if (!p.inWater && p.vy <= 0) return;
  const surface = waterSurfaceAt(p.x, p.z);
  if (surface <= 0) return;
  const ax = p.x + dx * BANK_PROBE, az = p.z + dz * BANK_PROBE;
  for (let top = Math.floor(p.y) + 1; top <= surface + BANK_REACH; top++) {
    if (!collidesAt(ax, top, az)) {
      p.vy = Math.max(p.vy, CLIMB_SPEED);
      return;
    }
  }
}

// pad: this step's gamepad poll, or null.
export function stepPlayer(dt, pad) {
  const p = player;
  if (!p) return;
  const eff = effMods || NO_MODS;
  p.size = eff.size || 1;
  const size = p.size;
  updateWaterState();
  updateForm();
  const wasInWater = p.inWater;
  // The walk wish, turned from the camera's frame into the world's; the 2D
  // map is drawn north up, so there it goes the screen's way and the heading
  // follows it.
  const input = movementInput(pad);
  let wx = Math.sin(camYaw) * -input.z - Math.cos(camYaw) * input.x;
  let wz = Math.cos(camYaw) * -input.z + Math.sin(camYaw) * input.x;
  if (mapControls()) {
    wx = input.x;
    wz = input.z;
    if (input.len > 0.12) faceAlong(wx, wz);
  }
  // Horizontal speed by mode, form and water, eased toward the wish.
  const flying = flyingMode();
  const boat = formNow === 'boat';
  let speed = WALK_SPEED * (eff.speed || 1);
  if (boat) speed *= BOAT_SPEED_FACTOR;
  else if (p.inWater) speed *= SWIM_SPEED_FACTOR;
  if (flying) speed = FLY_SPEED * (eff.speed || 1);
  const response = p.onGround || flying || p.inWater ? GROUND_RESPONSE : AIR_RESPONSE;
  const k = clamp(response * dt, 0, 1);
  p.vx = lerp(p.vx, wx * speed, k);
  p.vz = lerp(p.vz, wz * speed, k);
  turnAndWalk(p, input.len, wx, wz, dt);
  // Vertical speed: flying, the boat, swimming, or gravity and the jump.
  const jump = heldPressed('jump') || keyPressed('Space') || !!(pad && pad.jump);
  clearPressedSinceStep();
  const padDown = !!(pad && pad.down);
  const dive = btn.dive || !!keys.ShiftLeft || !!keys.ShiftRight || !!keys.ControlLeft || padDown;
  if (flying) {
    let target = 0;
    if (jump || btn.flyUp) target += FLY_VSPEED;
    if (keys.ShiftLeft || keys.ShiftRight || btn.flyDown || padDown) target -= FLY_VSPEED;
    p.vy = lerp(p.vy, target, clamp(FLY_VRESPONSE * dt, 0, 1));
  } else if (boat) {
    floatBoat(p, size, jump, dive);
  } else if (p.inWater) {
    swim(p, size, jump, dive, dt);
  } else {
    p.vy = Math.max(-MAX_FALL, p.vy - GRAVITY * (eff.gravity || 1) * dt);
    if (jump && p.onGround) {
      p.vy = JUMP_SPEED * Math.pow(eff.jump || 1, 0.72) * Math.sqrt(Math.max(0.6, eff.gravity || 1));
      jumpSpeed = p.vy;
      p.onGround = false;
      sfx('jump');
      simHooks.particles(p.x, p.y + 0.1, p.z, 5, JUMP_DUST, 1.4, 0.08, 5, 0.45);
    }
  }
  // The move itself, one axis at a time against the blocks.
  const prevVy = p.vy, wasOnGround = p.onGround;
  p.onGround = false;
  const ax = p.vx * dt, az = p.vz * dt;
  const stopX = moveAxis('x', ax), stopZ = moveAxis('z', az);
  if ((stopX || stopZ) && !flying && input.len > 0.12) {
    climbBank(p, stopX ? Math.sign(ax) : 0, stopZ ? Math.sign(az) : 0);
  }
  moveAxis('y', p.vy * dt);
  // Only the fall counts: a plain jump lands about as fast as it left.
  const fallVy = fallSpeed(prevVy);
  if (p.onGround && !wasOnGround && fallVy < -HARD_LANDING_SPEED && !wasInWater && !flying) {
    simHooks.hardLanding(prevVy, fallVy);
  }
  if (p.onGround || wasInWater || flying) jumpSpeed = 0;
  // Kept inside the world, and put back on the ground after falling out of it.
  p.x = clamp(p.x, EDGE_MARGIN, W - EDGE_MARGIN);
  p.z = clamp(p.z, EDGE_MARGIN, D - EDGE_MARGIN);
  updateLoadedChunk(false);
  if (p.y < 1) { p.y = groundHeight(p.x, p.z); p.vy = 0; }
  wearVoxelSplat(dt);
  wearPlayingSong(dt);
  // Water and form once more where the move ended.
  updateWaterState();
  updateForm();
  breathe(p, size, dt);
  leaveWake(p, dt);
  showWaterState(p);
}

// The landing speed of a fall from rest over the same drop: a jump's own
// speed is given back when it lands, so only the height below its start counts.
function fallSpeed(vy) {
  if (!jumpSpeed) return vy;
  return -Math.sqrt(Math.max(0, vy * vy - jumpSpeed * jumpSpeed));
}

// Joystick, keys and the left stick, at most unit length; x right, z back.
function movementInput(pad) {
  let x = joy.active ? joy.x : 0, z = joy.active ? joy.y : 0;
  for (const code of Object.keys(MOVE_KEYS)) {
    if (keys[code]) { x += MOVE_KEYS[code][0]; z += MOVE_KEYS[code][1]; }
  }
  if (pad) { x += pad.mx; z += pad.my; }
  const len = Math.hypot(x, z);
  if (len > 1) { x /= len; z /= len; }
  return { x, z, len };
}

// The heading (the camera's, drawn as the 2D map's heading line) turns to
// the walk at once.
function faceAlong(wx, wz) {
  turnCamera(wrapAngle(Math.atan2(wx, wz) - camYaw), 0);
}

// In first person the body faces the camera; else it turns toward the walk.
function turnAndWalk(p, inputLen, wx, wz, dt) {
  const first = camMode !== 'third';
  if (first) p.yaw = camYaw;
  if (inputLen > 0.12) {
    const target = first ? camYaw : Math.atan2(wx, wz);
    p.yaw += wrapAngle(target - p.yaw) * clamp(TURN_RATE * dt, 0, 1);
    p.walk += dt * Math.hypot(p.vx, p.vz) * 1.9;
    countVoxelIdle(dt, true);
  } else {
    countVoxelIdle(dt, false);
  }
}

// The boat bobs on the surface; diving pulls it under.
function floatBoat(p, size, jump, dive) {
  const bob = 0.07 * Math.sin(2.1 * timeNow + 0.7 * p.x + 0.5 * p.z);
  let height = (p.waterSurface || WATER_TOP) - 0.34 * size + bob;
  if (dive) height -= 2.15 * size;
  p.vy = clamp((height - p.y) * 5.2, -3.4, 4.2);
  if (jump && p.onGround) {
    p.vy = 6;
    simHooks.splash(p.x, p.z, false);
  }
}

// Buoyancy holds the body at its rest height; jump swims up, dive wins.
function swim(p, size, jump, dive, dt) {
  const surface = p.waterSurface || WATER_TOP;
  const rest = surface - (formNow === 'swarm' ? 0.92 : 1.28) * size;
  let target = clamp((rest - p.y) * 3.2, -1.7, 2.1);
  if (jump) target = 3.35;
  if (dive) target = -3.0;
  p.vy = clamp(lerp(p.vy, target, clamp(7 * dt, 0, 1)), -3.4, 3.8);
}

// A full breath lasts BREATH_SECONDS under water in survival; then 1 damage
// every DROWN_EVERY seconds.
function breathe(p, size, dt) {
  if (p.headUnder && formNow !== 'boat' && gameMode === 'survival') {
    p.oxygen = Math.max(0, p.oxygen - dt * FULL_OXYGEN / BREATH_SECONDS);
    const leve = effQuality() === 'leve';
    bubbleTimer -= dt;
    if (bubbleTimer <= 0) {
      bubbleTimer = leve ? 0.55 : 0.32;
      simHooks.bubbles(p.x, p.y + 1.5 * size, p.z, leve ? 2 : 4);
      if (Math.random() < 0.45) sfx('bubble');
    }
    if (p.oxygen <= 0) {
      oxygenHurtTimer -= dt;
      if (oxygenHurtTimer <= 0) {
        oxygenHurtTimer = DROWN_EVERY;
        simHooks.hurt(1, '🫧 Sem ar! Suba pra superfície!');
      }
    }
  } else {
    p.oxygen = Math.min(FULL_OXYGEN, p.oxygen + BREATH_REFILL * dt);
    oxygenHurtTimer = 0;
  }
}

function leaveWake(p, dt) {
  waterWakeTimer -= dt;
  if (!p.inWater || Math.hypot(p.vx, p.vz) <= 1.1 || waterWakeTimer > 0) return;
  const leve = effQuality() === 'leve';
  waterWakeTimer = leve ? 0.22 : 0.12;
  simHooks.particles(p.x - 0.12 * p.vx, p.waterSurface + 0.04, p.z - 0.12 * p.vz, leve ? 2 : 4,
    WAKE_FOAM, 1.15, 0.085, 5.5, 0.55);
}

// Page classes and the oxygen pill.
function showWaterState(p) {
  const inWater = started && p.inWater, under = started && p.headUnder;
  document.body.classList.toggle('in-water', inWater);
  const veil = $('underwater');
  if (veil) veil.classList.toggle('show', under);
  const pill = $('oxygen');
  if (pill) {
    pill.classList.toggle('show', under && formNow !== 'boat' && gameMode === 'survival');
    pill.classList.toggle('low', p.oxygen < OXYGEN_LOW);
  }
  const dots = $('oxygenBubbles');
  if (dots) {
    const n = clamp(Math.round(p.oxygen / (FULL_OXYGEN / OXYGEN_DOTS)), 0, OXYGEN_DOTS);
    const text = '●'.repeat(n) + '○'.repeat(OXYGEN_DOTS - n);
    if (dots.textContent !== text) dots.textContent = text;
  }
}

