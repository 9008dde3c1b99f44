// A whole new game: a fresh world with the saved edits put back, then each
// subsystem's own per-game state set back to its start, in this order.

function resetGame() {
  buildWorld();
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
