// Stand-ins, minimal on purpose, for state and functions that later parts of
// the game own (sound, HUD and panels, controls, player, creatures, birds,
// particles, block actions, mods, rooms). Delete each one when the file that
// really owns it arrives: a second `let` of the same name breaks the script.

// Player and body forms.
let player = null;
let formNow = 'normal';
let boatMode = false;
let voxelScattered = false;
let voxelSplat = 0;
let voxelIdle = 0;
let waterHintShown = false;

// Inventory, chest, needs, clock and quests, the ocarina.
let inv = {};
let tools = {};
let chest = {};
let needs = { health: 10, hunger: 100, thirst: 100, energy: 100 };
let stats = {};
let day = 1;
let hour = 8;
let stars = 0;
let questIndex = 0;
let hasOcarina = false;
let isLink = false;
let playingSong = 0;

// Creatures, drops and particles.
let animals = [];
let drops = [];
let birds = [];
let particles = [];

// Modes, quality, controls, mods and rooms.
let gameMode = 'survival';
let quality = 'bonito';
let touchMode = 'mine';
let effMods = null;
let activeModIds = [];
let mp = { role: null };

function toast(msg, ms) {
  const el = $('toast');
  if (!el) return;
  el.textContent = msg;
  el.classList.add('show');
  clearTimeout(toast.timer);
  toast.timer = setTimeout(() => el.classList.remove('show'), ms || 2800);
}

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

function setGameMode(mode, announce) { gameMode = mode; }
function setQuality(level, announce, persist) { quality = level; markAllChunksDirty(); }
function effQuality() {
  if (!realisticModOn()) return quality;
  return quality === 'leve' ? 'bonito' : 'ultra';
}
function anyPanelOpen() { return false; }
function updateHUD() {}

// Until the real wiring arrives, keeps the layout buttons working.
function wireUI() {
  window.addEventListener('resize', updateCompact);
  window.addEventListener('orientationchange', () => setTimeout(updateCompact, 80));
  for (const id of ['rotateBtn', 'rotateBtn2']) { const b = $(id); if (b) b.addEventListener('click', toggleRotate); }
}

function setTouchMode(mode) { touchMode = mode; }
function setupInput() {}
function readGamepad() { return null; }

function stepPlayer(dt) {}
function stepBreaking(dt) {}
function stepClock(dt) {}
function stepNeeds(dt) {}
function updateContext() {}
function updateTocarBtn() {}
function updateLinkBtn() {}
function stepAnimals(dt) {}
function stepDrops(dt) {}
function stepBirds(dt) {}
function spawnBirds() { birds = []; }
function stepParticles(dt) {}

function mpSendBlock(x, y, z, type) {}
function mpSendAll(msg) {}
function mpMyState() { return null; }
