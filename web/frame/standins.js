// Stand-ins, minimal on purpose, for state and functions that later parts of
// the game own (the ocarina, animals and drops, birds, mods, rooms). Delete
// each one when the file that really owns it arrives: the page assembly
// refuses a name declared twice.

// The ocarina.
let hasOcarina = false;
let isLink = false;
let playingSong = 0;

// Creatures, drops and particles.
let animals = [];
let drops = [];
let birds = [];

// Controls, mods and rooms.
let effMods = null;
let activeModIds = [];
let mp = { role: null };

function loadMods() {}
function computeEffMods() {
  return { jump: 1, speed: 1, gravity: 1, size: 1, sky: null, blocks: null, daylock: null,
    apples: false, fastbreak: false, voxelBody: false, realistic: false };
}
function applyModEffects(silent) {
  effMods = computeEffMods();
  if (player) player.size = effMods.size;
  markAllChunksDirty();
}
function realisticModOn() { return !!(effMods && effMods.realistic); }
function updateVoxelBtn() {}

function stepAnimals(dt) {}
function stepDrops(dt) {}
function stepBirds(dt) {}
function spawnBirds() { birds = []; }

function mpSendBlock(x, y, z, type) {}
function mpSendAll(msg) {}
function mpMyState() { return null; }
