// Dropped items (`drops`): made by `addDrop`, falling, resting and lifted
// in the lake, and picked up near the player (`stepDrops`), who gets them
// through the inventory's `giveItem`, which the start-up hands in.

import { started } from '../base/clock.js';
import { simHooks } from './hooks.js';
import { player } from './player.js';
import {
  WATER_TOP, waterDepthAt, columnX, columnZ, H, SOLID_ID, world, idx,
} from '../world/voxels.js';

const DROP_GRAVITY = 18;
const DROP_WATER_LIFT = 1.5;      // blocks per second
const DROP_FLOAT_BELOW = 0.2;     // the lake never lifts a drop higher than this below its top
const DROP_PICK_RADIUS = 1.35;
const DROP_CENTRE = 0.3;          // the drop's point above its bottom
const PLAYER_PICK_AT = 0.9;       // the player's point above the feet

export let drops = [];

export function resetDrops() {
  drops = [];
}

// An item of one kind lying at (x, y, z), thrown up at vy.
export function addDrop(kind, x, y, z, vy) {
  drops.push({ kind, x, y, z, vy: vy || 0 });
}

export function stepDrops(dt) {
  for (let i = drops.length - 1; i >= 0; i--) {
    const d = drops[i];
    d.vy -= DROP_GRAVITY * dt;
    d.y += d.vy * dt;
    // Rest on the block below (not on whatever roof or canopy is above it).
    const floor = restHeight(d.x, d.y, d.z);
    if (d.y < floor) { d.y = floor; d.vy = 0; }
    if (d.y < WATER_TOP && waterDepthAt(d.x, d.z) > 0) {
      d.y = Math.min(d.y + DROP_WATER_LIFT * dt, WATER_TOP - DROP_FLOAT_BELOW);
    }
    if (started && player && nearPlayer(d)) {
      drops.splice(i, 1);
      simHooks.pickUp(d.kind, 1, true);
    }
  }
}

// The top of the highest solid block at or below height y in the column.
function restHeight(x, y, z) {
  const cx = columnX(x), cz = columnZ(z);
  for (let cy = Math.min(Math.floor(y), H - 1); cy >= 0; cy--) {
    if (SOLID_ID[world[idx(cx, cy, cz)]] === 1) return cy + 1;
  }
  return 0;
}

function nearPlayer(d) {
  const dx = d.x - player.x, dy = d.y + DROP_CENTRE - (player.y + PLAYER_PICK_AT), dz = d.z - player.z;
  return dx * dx + dy * dy + dz * dz < DROP_PICK_RADIUS * DROP_PICK_RADIUS;
}

