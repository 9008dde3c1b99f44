// The body and the day: the four needs (`needs`, `stepNeeds`), the clock
// (`day`, `hour`, `stepClock`), drinking at the lake and sleeping in the bed.

const DAY_SECONDS = 420;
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
const SLEEP_HOLD = 2.2;
const WAKE_AFTER_MS = 1400;
const WATER_REACH = 2.5;
const START_HOUR = 8;

let needs = { health: 10, hunger: 100, thirst: 100, energy: 100 };
let day = 1;
let hour = START_HOUR;

function resetNeeds() {
  needs = { health: 10, hunger: 100, thirst: 100, energy: 100 };
}

function resetClock() {
  day = 1;
  hour = START_HOUR;
}

// Health holds 0 to FULL_HEALTH, the other needs 0 to 100.
function changeNeed(need, delta) {
  needs[need] = clamp(needs[need] + delta, 0, need === 'health' ? FULL_HEALTH : 100);
}

function fillNeed(need) {
  needs[need] = need === 'health' ? FULL_HEALTH : 100;
}

// Waking from a faint: full health and at least floor of every other need.
function reviveNeeds(floor) {
  needs.health = FULL_HEALTH;
  for (const need of ['hunger', 'thirst', 'energy']) needs[need] = Math.max(floor, needs[need]);
}

function stepNeeds(dt) {
  if (!player || gameMode === 'creative' || gameMode === 'spectator') return;
  const moving = Math.hypot(player.vx, player.vz) > 1;
  for (const need of Object.keys(NEED_DECAY)) {
    needs[need] = clamp(needs[need] - dt * NEED_DECAY[need][moving ? 0 : 1], 0, 100);
  }
  const night = hour >= 19 || hour < 6;
  needs.energy = clamp(needs.energy - dt * (night ? ENERGY_DECAY.night : ENERGY_DECAY.day), 0, 100);
  const empty = EMPTY_NEED_MSG.find(([need]) => needs[need] <= 0);
  // hurt acts only in survival: adventure runs down without damage.
  if (empty && timeNow - (player.hurtAt || 0) > EMPTY_NEED_HURT_EVERY) hurt(1, empty[1]);
  if (needs.hunger > 70 && needs.thirst > 70 && needs.health < 10 && Math.random() < dt * REGEN_CHANCE) {
    needs.health = Math.min(10, needs.health + 1);
    updateHUD();
  }
}

function stepClock(dt) {
  const lock = effMods && effMods.daylock;
  if (lock === 'day') { hour = 10; return; }
  if (lock === 'night') { hour = 22; return; }
  updateWeather(dt);
  hour += dt * 24 / DAY_SECONDS;
  if (hour >= 24) {
    hour -= 24;
    day++;
    toast('🌅 Dia ' + day + ' no Tramontília!', 3000);
  }
}

// From the feet to the bottom centre of a block cell; 999 without one.
function distTo(p) {
  if (!p || !player) return 999;
  return Math.hypot(player.x - (p.x + 0.5), player.y - p.y, player.z - (p.z + 0.5));
}

// In the water, or beside a water column whose bed is near the feet.
function nearWater() {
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

function drinkWater() {
  if (!nearWater()) { toast('💧 Chegue perto do lago para beber água!', 2600); return; }
  fillNeed('thirst');
  countStat('drank');
  sfx('drink');
  toast('💧 Glup glup! Sede matada!', 2000);
  spawnParticles(player.x, player.y + 1.4, player.z, 10, ['#7fc4ff', '#ffffff'], 1.8, 0.09, 6, 0.6);
  updateHUD();
  checkQuests();
}

function trySleep() {
  const onBed = getBlock(Math.floor(player.x), Math.floor(player.y), Math.floor(player.z)) === 'bed';
  if (!(distTo(bedPos) <= 3.2 || onBed)) { toast('🛏 Chegue perto da cama da casinha para dormir!', 2800); return; }
  const nightLocked = effMods && effMods.daylock === 'night';
  if (hour > 6.5 && hour < 18.5 && !nightLocked) { toast('☀️ Ainda é dia! Durma quando anoitecer.', 2600); return; }
  holdForSleep(SLEEP_HOLD);
  sfx('sleep');
  $('fade').style.opacity = '1';
  setTimeout(wakeUp, WAKE_AFTER_MS);
}

function wakeUp() {
  day++;
  hour = 7;
  needs.energy = 100;
  needs.health = Math.min(10, needs.health + 3);
  countStat('slept');
  $('fade').style.opacity = '0';
  toast('🌅 Bom dia! Dia ' + day + ' no Tramontília!', 3200);
  updateHUD();
  checkQuests();
}
