// A whole new game: a fresh world with the saved edits put back (or, for a
// game opened or brought back, the edits map given), then each subsystem's
// own per-game state set back to its start, in this order.

function resetGame(savedEdits) {
  buildWorld(savedEdits !== undefined);
  if (savedEdits !== undefined) loadEditsFrom(savedEdits);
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
