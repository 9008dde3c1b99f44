// A whole new game: a fresh world with the saved edits put back, and every
// per-game record (inventory, chest, needs, clock, quests, player, camera,
// chunk window, animals, birds) set back to its start.

const START_INV = { apple: 2, bread: 1 };
const START_CHEST = [
  ['diamondblock', 1], ['glowstone', 2], ['pumpkin', 2], ['cherryplanks', 8], ['stonebricks', 8],
  ['blueglass', 4], ['redwool', 4], ['tnt', 1], ['obsidian', 2], ['apple', 4], ['bread', 2],
  ['carrot', 3], ['potato', 3], ['melon', 1], ['wood', 6], ['plank', 16], ['stick', 8], ['stone', 8],
  ['cobble', 8], ['sand', 4], ['glass', 4], ['brick', 4], ['wool', 4], ['torch', 6], ['bed', 1],
  ['door', 1], ['fence', 6], ['slab', 4], ['stairs', 4], ['furnace', 1], ['iron', 3], ['coal', 4],
  ['string', 3], ['feather', 2], ['egg', 2], ['wheat', 3], ['bucket', 1], ['map', 1], ['pick', 1],
  ['axe', 1], ['shovel', 1], ['sword', 1],
];
const STAT_NAMES = ['wood', 'crafted', 'tools', 'placed', 'drank', 'ate', 'slept', 'gold', 'ocarina'];
const START_YAW = 1.21;

function resetGame() {
  buildWorld();
  inv = Object.assign({}, START_INV);
  for (const kind of INV_ORDER) if (!(kind in inv)) inv[kind] = 0;
  equipped = {};
  toolDur = freshToolDur();
  tools = {};
  for (const kind of TOOL_KINDS) tools[kind] = 0;
  chest = Object.fromEntries(START_CHEST);
  needs = { health: 10, hunger: 100, thirst: 100, energy: 100 };
  stats = Object.fromEntries(STAT_NAMES.map((name) => [name, 0]));
  resetDrops();
  particles = [];
  day = 1;
  hour = 8;
  stars = 0;
  questIndex = 0;
  resetOcarina();
  resetBodyForms();
  player = newPlayer();
  camYaw = START_YAW;
  camPitch = camMode === 'third' ? 0.42 : 0.12;
  clearLoadedChunks();
  updateLoadedChunk(true);
  resetAnimals();
  spawnBirds();
  updateHUD();
  updateTocarBtn();
  updateLinkBtn();
  updateVoxelBtn();
}

function resetBodyForms() {
  voxelScattered = false;
  voxelSplat = 0;
  voxelIdle = 0;
  boatMode = false;
  formNow = 'normal';
  waterHintShown = false;
  document.body.classList.remove('in-water');
}

function newPlayer() {
  return {
    x: spawnPos.x, y: spawnPos.y, z: spawnPos.z, vx: 0, vy: 0, vz: 0,
    yaw: START_YAW, walk: 0, onGround: false, inWater: false, headUnder: false,
    trunkInWater: false, waterSurface: 0, waterDepth: 0, oxygen: 100,
    hurtAt: 0, size: 1,
  };
}
