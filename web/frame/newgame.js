// A whole new game: a fresh world with the saved edits put back (or, for a
// game opened or brought back, the edits map given, or the maps given in
// order), then each subsystem's own per-game state set back to its start,
// in this order.

import { runAtOnce } from '../base/slices.js';
import { updateVoxelBtn } from '../mods/voxel-button.js';
import { resetChest } from '../play/chest.js';
import { updateHUD } from '../play/hud.js';
import { resetInventory } from '../play/inventory.js';
import { resetOcarina } from '../play/ocarina.js';
import { resetStats, resetQuests, updateTocarBtn, updateLinkBtn } from '../play/quests.js';
import { resetNeeds, resetClock } from '../play/survival.js';
import { spawnBirds } from '../scene/birds.js';
import { resetParticles } from '../scene/particles.js';
import { resetAnimals } from '../sim/animals.js';
import { resetDrops } from '../sim/drops.js';
import { resetCamera } from '../sim/look.js';
import { resetPlayer } from '../sim/player.js';
import { resetBodyForms } from '../sim/water.js';
import { clearLoadedChunks, updateLoadedChunk } from '../world/chunks.js';
import { loadEditsFrom } from '../world/edits.js';
import { buildWorldSteps } from '../world/generation.js';

export function resetGame(savedEdits) {
  runAtOnce(newGameSteps(savedEdits));
}

// resetGame as a sequence that may pause while the world is generated (the
// start of the page runs it in slices).
export function* newGameSteps(savedEdits) {
  yield* buildWorldSteps(savedEdits !== undefined);
  if (savedEdits !== undefined) for (const map of [].concat(savedEdits)) loadEditsFrom(map);
  resetInventory();
  resetChest();
  resetNeeds();
  resetStats();
  resetDrops();
  resetParticles();
  resetClock();
  resetQuests();
  resetOcarina();
  resetBodyForms();
  resetPlayer();
  resetCamera();
  clearLoadedChunks();
  updateLoadedChunk(true);
  resetAnimals();
  spawnBirds();
  updateHUD();
  updateTocarBtn();
  updateLinkBtn();
  updateVoxelBtn();
}
