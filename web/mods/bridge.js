// The script objects for tests and tools: window.TramontiliaMods (mod files
// and the block body) and window.TramontiliaGame (the player and the ocarina).

import { $, ON_PAGE } from '../base/base.js';
import { started, hour, day } from '../base/clock.js';
import { effMods, gameMode } from '../base/settings.js';
import { normalizeModData, allMods, isModOn } from './model.js';
import { modFileBlob, mcaddonBlob, importModFile } from './modfiles.js';
import { toggleVoxelScatter } from './voxel-button.js';
import { inv } from '../play/inventory.js';
import { playSariaSong } from '../play/ocarina.js';
import { pickupOcarina } from '../play/quests.js';
import { isLink, hasOcarina } from '../sim/instrument.js';
import { player, placePlayer } from '../sim/player.js';
import { voxelScattered, voxelSplat, formNow, boatMode } from '../sim/water.js';
import { updateLoadedChunk } from '../world/chunks.js';
import { ocarinaPos } from '../world/generation.js';
import { WATER_TOP } from '../world/voxels.js';

const MODS_OBJECT = {
  buildFile(data, format) {
    const m = normalizeModData(data);
    if (!m) return Promise.reject(new Error('mod-invalido'));
    return modFileBlob(m, format || 'mcpack');
  },
  buildBundle(list) {
    const mods = (Array.isArray(list) ? list : []).map(normalizeModData).filter(Boolean);
    return mcaddonBlob(mods);
  },
  installFile: (file) => importModFile(file),
  list() {
    return allMods().map((m) => ({
      id: m.id, name: m.name, on: isModOn(m.id), custom: !!m.custom, voxelBody: !!m.voxelBody, realistic: !!m.realistic,
    }));
  },
  voxelState() {
    const b = $('voxelBtn');
    return {
      on: !!(effMods && effMods.voxelBody), scattered: voxelScattered, splat: voxelSplat, form: formNow, boat: boatMode,
      inWater: !!(player && player.inWater), headUnder: !!(player && player.headUnder),
      trunkInWater: !!(player && player.trunkInWater),
      btnVisible: !!(b && b.classList.contains('show')), btnLabel: b ? b.textContent : '',
    };
  },
  toggleScatter: () => toggleVoxelScatter(),
};

const GAME_OBJECT = {
  state() {
    return {
      started, mode: gameMode, form: formNow, isLink, hasOcarina,
      x: player.x, y: player.y, z: player.z,
      inWater: player.inWater, headUnder: player.headUnder, trunkInWater: player.trunkInWater,
      hour, day,
      ocarina: { x: ocarinaPos.x, y: ocarinaPos.y, z: ocarinaPos.z },
      waterTop: WATER_TOP,
      inv: Object.assign({}, inv),
    };
  },
  // A position that is not three numbers would leave the player nowhere.
  teleport(x, y, z) {
    if (![x, y, z].every(Number.isFinite)) return;
    placePlayer(x, y, z);
    updateLoadedChunk(false);
  },
  pickupOcarina: () => pickupOcarina(),
  playSong: () => playSariaSong(),
};

// Not in the atlas worker, which runs this script without a page.
if (ON_PAGE) {
  window.TramontiliaMods = MODS_OBJECT;
  window.TramontiliaGame = GAME_OBJECT;
}
