// window.__tramo: hooks for automated checks and the browser console. Every
// member looks its functions up when called, so a member whose part has not
// arrived yet fails only when used.

import { ON_PAGE } from '../base/base.js';
import { fallback2D, quality, effQuality, realisticModOn, effMods } from '../base/settings.js';
import { startedUp } from './init.js';
import {
  activeModIds, setModActive, VOXEL_MOD_ID, saveMods, applyModEffects,
} from '../mods/model.js';
import { renderInventory } from '../play/backpack.js';
import { setHeld } from '../play/controls.js';
import { renderCraft, doCraft } from '../play/crafting.js';
import { useItem } from '../play/eating.js';
import { inv, tools, equipped, giveItem } from '../play/inventory.js';
import { setQuality } from '../play/modes.js';
import { setSongTempo } from '../play/ocarina.js';
import { RECIPES } from '../play/recipes.js';
import { rebuildMesh } from '../render/mesher.js';
import { shadowOK, shadowRes } from '../render/shadow.js';
import { birds, activeBirdCount, stepBirds } from '../scene/birds.js';
import { weather, updateWeather } from '../scene/weather.js';
import { camMode } from '../sim/look.js';
import { player, placePlayer, stepPlayer } from '../sim/player.js';
import { formNow, boatMode, updateWaterState, updateForm } from '../sim/water.js';
import { INV_ORDER } from '../world/catalogue.js';
import {
  loadedCount, loadedChunk, loadedChunks, updateLoadedChunk, markMeshDirty,
} from '../world/chunks.js';
import { editsCount, setBlock } from '../world/edits.js';
import {
  groundHeight, getBlock, isSolidAt, waterDepthAt, waterSurfaceAt,
} from '../world/voxels.js';

function roundTo(v, places) {
  const f = 10 ** places;
  return Math.round(v * f) / f;
}

const TEST_HOOKS = {
  state() {
    return {
      ready: startedUp,
      loadedCount,
      center: { cx: loadedChunk.cx, cz: loadedChunk.cz },
      chunks: Object.keys(loadedChunks),
      player: player && { x: player.x, y: player.y, z: player.z },
      inv, tools, equipped,
      fallback2D,
      camMode,
      items: INV_ORDER.length,
      recipes: RECIPES.length,
      edits: editsCount(),
      quality,
      effQuality: effQuality(),
      realistic: realisticModOn(),
      shadowOK,
      shadowRes,
      weather: { kind: weather.kind, rain: roundTo(weather.rain, 3), wet: roundTo(weather.wet, 3), cloud: roundTo(weather.cloud, 3) },
      birds: birds.length,
      activeBirds: activeBirdCount(),
      birdModes: birds.map((b) => b.mode),
      birdFlap: birds.map((b) => roundTo(b.flap, 2)),
    };
  },
  stepBirds: (dt) => stepBirds(dt),
  updateWeather: (dt) => updateWeather(dt),
  birds() {
    return birds.map((b) => ({
      x: b.x, y: b.y, z: b.z, yaw: b.yaw, mode: b.mode, flapAmp: b.flapAmp,
      parrot: !!(b.pal && b.pal.parrot), perch: b.perch,
    }));
  },
  setQuality: (level, announce, persist) => setQuality(level, announce, persist),
  // Songs started from now on go this many times faster, lights and end included.
  songTempo: (tempo) => setSongTempo(tempo),
  teleport(x, z) {
    placePlayer(x, groundHeight(x, z), z, true);
    updateLoadedChunk(false);
    markMeshDirty();
  },
  setBlock: (x, y, z, type, fromRemote) => setBlock(x, y, z, type, fromRemote),
  getBlock: (x, y, z) => getBlock(x, y, z),
  isSolidAt: (x, y, z) => isSolidAt(x, y, z),
  groundHeight: (x, z) => groundHeight(x, z),
  waterDepthAt: (x, z) => waterDepthAt(x, z),
  waterSurfaceAt: (x, z) => waterSurfaceAt(x, z),
  giveItem: (...args) => giveItem(...args),
  useItem: (...args) => useItem(...args),
  renderInventory: () => renderInventory(),
  renderCraft: () => renderCraft(),
  doCraft: (...args) => doCraft(...args),
  rebuildMesh: () => rebuildMesh(),
  // Vertices of each loaded chunk's solid mesh (4 per quad, 6 indices per quad).
  bufferCounts() {
    return Object.values(loadedChunks).map((e) => (e.solidBuf ? e.solidBuf.count / 6 * 4 : -1));
  },
  waterState() {
    return {
      form: formNow, boatMode, inWater: player.inWater, headUnder: player.headUnder,
      trunk: player.trunkInWater, surface: player.waterSurface, depth: player.waterDepth,
      oxygen: player.oxygen, voxel: !!(effMods && effMods.voxelBody), activeMods: activeModIds.slice(),
      y: player.y, vy: player.vy,
    };
  },
  setPos(x, y, z) {
    placePlayer(x, y, z);
    updateLoadedChunk(false);
  },
  step(dt, dive, jump) {
    setHeld('dive', !!dive);
    setHeld('jump', !!jump);
    try {
      stepPlayer(dt || 0.016);
    } finally {
      setHeld('dive', false);
      setHeld('jump', false);
    }
  },
  setVoxelMod(on) {
    setModActive(VOXEL_MOD_ID, on);
    saveMods();
    applyModEffects(true);
    updateWaterState();
    updateForm();
  },
};

// Not in the atlas worker, which runs this script without a page.
if (ON_PAGE) window.__tramo = TEST_HOOKS;
