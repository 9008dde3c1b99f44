// STAND-INS, minimal on purpose, for the mods (model, effects, panel and the
// block body switch). This whole file goes when the mods land.

let effMods = null;
let activeModIds = [];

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
function openMods() {}
function toggleVoxelScatter() {}
