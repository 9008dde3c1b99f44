// For the tests of kept games (reloads, files, rooms): where the progress is
// stored, and a game far from a new one.

export const PROGRESS_KEY = 'tramontilia-progresso-v1';

// In the page: a game far from a new one in every part of the progress, a
// block edit too, and the game paused so that the clock stands still.
export function changeEverything() {
  giveItem('diamond', 7);
  giveItem('stone', 40);
  ownTool('pick', 3, 100);
  wearTool('pick');
  ownTool('sword', 1, 80);
  toggleArmour('helmet');
  holdItem('stone');
  for (let i = 0; i < 3; i++) countStat('wood');
  pickupOcarina();
  setLink(false);
  restoreBody({ health: 6, hunger: 40.5, thirst: 33.25, energy: 12 }, 4, 21.5);
  setGameMode('creative', false);
  takeFromChest('apple');
  takeFromChest('tnt');
  const x = 70.5, z = 30.25;
  placePlayer(x, groundHeight(x, z) + 3, z);
  facePlayer(-2.5);
  updateLoadedChunk(false);
  setBlock(70, 12, 31, 'glass');
  setPaused(true);
  return JSON.parse(JSON.stringify(collectProgress()));
}
