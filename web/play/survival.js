// The body and the day: the four needs (`needs`, `stepNeeds`), the clock
// (`day`, `hour`, `stepClock`), drinking at the lake and sleeping in the bed.

import { sfx } from '../audio/sfx.js';
import { clamp, $ } from '../base/base.js';
import { setDayHour, START_HOUR, hour, timeNow, day, holdForSleep } from '../base/clock.js';
import { flyingMode, effMods } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { hurt } from './damage.js';
import { updateHUD } from './hud.js';
import { countStat, checkQuests } from './quests.js';
import { spawnParticles } from '../scene/particles.js';
import { updateWeather } from '../scene/weather.js';
import { player } from '../sim/player.js';
import { bedPos } from '../world/generation.js';
import { waterDepthAt, groundHeight, getBlock } from '../world/voxels.js';

export const FULL_HEALTH = 10;
export const FULL_NEED = 100;          // hunger, thirst and energy when nothing is missing
const DAY_SECONDS = 420;
// Night by the clock, with the edges each rule uses: the clock shows the
// moon, the body tires faster, the bed lets the player sleep.
export const NIGHT_HOURS = { clock: { from: 18, until: 6 }, tiring: { from: 19, until: 6 }, bed: { from: 18.5, until: 6.5 } };
const DAYLOCK_HOUR = { day: 10, night: 22 };
const WAKE_HOUR = 7;
const NEED_DECAY = {            // per second: [moving, still]
  hunger: [0.55, 0.3],
  thirst: [0.7, 0.4],
};
const ENERGY_DECAY = { night: 0.85, day: 0.32 };
const EMPTY_NEED_MSG = [
  ['hunger', '🍗 Você está com muita fome! Coma uma maçã!'],
  ['thirst', '💧 Você está com muita sede! Beba água no lago!'],
  ['energy', '💤 Você está com muito sono! Durma na cama!'],
];
const EMPTY_NEED_HURT_EVERY = 4;
const REGEN_CHANCE = 0.08;
const REGEN_ABOVE = 70;         // hunger and thirst both above this slowly heal
const SLEEP_HEAL = 3;
const SLEEP_HOLD = 2.2;
const WAKE_AFTER_MS = 1400;
const WATER_REACH = 2.5;
const BED_REACH = 3.2;

export let needs = freshNeeds();

export function freshNeeds() {
  return { health: FULL_HEALTH, hunger: FULL_NEED, thirst: FULL_NEED, energy: FULL_NEED };
}

export function resetNeeds() {
  needs = freshNeeds();
}

export function resetClock() {
  setDayHour(1, START_HOUR);
}

// A kept game's needs, day and hour, already checked.
export function restoreBody(kept, keptDay, keptHour) {
  needs = Object.assign(freshNeeds(), kept);
  setDayHour(keptDay, keptHour);
}

// Health holds 0 to FULL_HEALTH, the other needs 0 to FULL_NEED.
export function changeNeed(need, delta) {
  needs[need] = clamp(needs[need] + delta, 0, need === 'health' ? FULL_HEALTH : FULL_NEED);
}

export function fillNeed(need) {
  needs[need] = need === 'health' ? FULL_HEALTH : FULL_NEED;
}

// Waking from a faint: full health and at least floor of every other need.
export function reviveNeeds(floor) {
  needs.health = FULL_HEALTH;
  for (const need of ['hunger', 'thirst', 'energy']) needs[need] = Math.max(floor, needs[need]);
}

// The flying modes have no needs.
export function stepNeeds(dt) {
  if (!player || flyingMode()) return;
  const moving = Math.hypot(player.vx, player.vz) > 1;
  for (const need of Object.keys(NEED_DECAY)) {
    needs[need] = clamp(needs[need] - dt * NEED_DECAY[need][moving ? 0 : 1], 0, FULL_NEED);
  }
  const night = hour >= NIGHT_HOURS.tiring.from || hour < NIGHT_HOURS.tiring.until;
  needs.energy = clamp(needs.energy - dt * (night ? ENERGY_DECAY.night : ENERGY_DECAY.day), 0, FULL_NEED);
  const empty = EMPTY_NEED_MSG.find(([need]) => needs[need] <= 0);
  // hurt acts only in survival: adventure runs down without damage.
  if (empty && timeNow - (player.hurtAt || 0) > EMPTY_NEED_HURT_EVERY) hurt(1, empty[1]);
  if (needs.hunger > REGEN_ABOVE && needs.thirst > REGEN_ABOVE && needs.health < FULL_HEALTH && Math.random() < dt * REGEN_CHANCE) {
    needs.health = Math.min(FULL_HEALTH, needs.health + 1);
    updateHUD();
  }
}

export function stepClock(dt) {
  const lock = effMods && effMods.daylock;
  if (lock === 'day' || lock === 'night') { setDayHour(day, DAYLOCK_HOUR[lock]); return; }
  updateWeather(dt);
  setDayHour(day, hour + dt * 24 / DAY_SECONDS);
  if (hour >= 24) {
    setDayHour(day + 1, hour - 24);
    toast('🌅 Dia ' + day + ' no Tramontília!', 3000);
  }
}

// From the feet to the bottom centre of a block cell; 999 without one.
export function distTo(p) {
  if (!p || !player) return 999;
  return Math.hypot(player.x - (p.x + 0.5), player.y - p.y, player.z - (p.z + 0.5));
}

// In the water, or beside a water column whose bed is near the feet.
export function nearWater() {
  if (!player) return false;
  if (player.inWater) return true;
  const px = Math.floor(player.x), pz = Math.floor(player.z);
  for (let dx = -1; dx <= 1; dx++) {
    for (let dz = -1; dz <= 1; dz++) {
      const x = px + dx, z = pz + dz;
      if (waterDepthAt(x, z) > 0 && Math.abs(groundHeight(x, z) - player.y) <= WATER_REACH) return true;
    }
  }
  return false;
}

export function drinkWater() {
  if (!nearWater()) { toast('💧 Chegue perto do lago para beber água!', 2600); return; }
  fillNeed('thirst');
  countStat('drank');
  sfx('drink');
  toast('💧 Glup glup! Sede matada!', 2000);
  spawnParticles(player.x, player.y + 1.4, player.z, 10, ['#7fc4ff', '#ffffff'], 1.8, 0.09, 6, 0.6);
  updateHUD();
  checkQuests();
}

export function trySleep() {
  const onBed = getBlock(Math.floor(player.x), Math.floor(player.y), Math.floor(player.z)) === 'bed';
  if (!(distTo(bedPos) <= BED_REACH || onBed)) { toast('🛏 Chegue perto da cama da casinha para dormir!', 2800); return; }
  const nightLocked = effMods && effMods.daylock === 'night';
  if (hour > NIGHT_HOURS.bed.until && hour < NIGHT_HOURS.bed.from && !nightLocked) { toast('☀️ Ainda é dia! Durma quando anoitecer.', 2600); return; }
  holdForSleep(SLEEP_HOLD);
  sfx('sleep');
  $('fade').style.opacity = '1';
  setTimeout(wakeUp, WAKE_AFTER_MS);
}

function wakeUp() {
  setDayHour(day + 1, WAKE_HOUR);
  needs.energy = FULL_NEED;
  needs.health = Math.min(FULL_HEALTH, needs.health + SLEEP_HEAL);
  countStat('slept');
  $('fade').style.opacity = '0';
  toast('🌅 Bom dia! Dia ' + day + ' no Tramontília!', 3200);
  updateHUD();
  checkQuests();
}
