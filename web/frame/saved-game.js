// The saved game and the tabs: at start-up this tab claims the game (or
// learns that another tab of this browser holds it, and asks the player
// what to do); a tab that holds it hands it over when another asks, after
// saving everything; a tab that asks gets it, and the stored game, whole.

import { sfx } from '../audio/sfx.js';
import { onClick, $ } from '../base/base.js';
import { holdsGame, listenForGameRequests, askForGame } from '../base/one-tab.js';
import { flushAllSaves } from '../base/saving.js';
import { runWaiting } from '../base/slices.js';
import { toast } from '../base/toast.js';
import { newGameSteps } from './newgame.js';
import { applyModEffects } from '../mods/model.js';
import { reloadKeptGame, updateHomeBtn } from '../online/kept-game.js';
import { mp } from '../online/room-state.js';
import { askConfirm, closeAllPanels } from '../play/panels.js';
import { restoreProgress } from '../play/progress.js';
import { updateSaveNote } from '../play/save-note.js';
import { readStoredWorldAhead, worldWritesDone } from '../world/edits-store.js';

export const TAB_TEXT = {
  ask: '🗂️ O jogo já está aberto em outra aba. Trazer o jogo para esta aba? A outra aba salva tudo e para de salvar. Ou jogue aqui sem salvar: nada do que fizer nesta aba fica guardado.',
  yes: '🗂️ Jogar nesta aba',
  no: '▶ Jogar sem salvar',
  asking: '⏳ Pedindo o jogo para a outra aba…',
  here: '🗂️ O jogo agora é desta aba: tudo o que fizer aqui fica salvo!',
  gone: '🗂️ O jogo passou para outra aba: o que fizer aqui não fica mais salvo. Para trazê-lo de volta: ☰ MENU → 🗂️ Jogar nesta aba.',
  inRoom: '🌐 Saia da sala antes de trazer o jogo para esta aba!',
};
const TAB_TOAST_MS = 5200;

// Once the game runs: the holder's side of a hand-over, the menu's button,
// and the question for a tab that does not hold the game.
export function wireTabs() {
  listenForGameRequests(saveEverything, () => {
    updateSaveNote();
    updateHomeBtn();
    toast(TAB_TEXT.gone, TAB_TOAST_MS);
  });
  onClick($('takeGameBtn'), takeGameHere);
  if (!holdsGame) askConfirm(TAB_TEXT.ask, TAB_TEXT.yes, takeGameHere, { no: TAB_TEXT.no });
}

// Everything written, the database's writes included.
async function saveEverything() {
  flushAllSaves();
  await worldWritesDone();
}

// The game comes to this tab: the other saves and lets go, then the stored
// game (world, progress, a game kept aside) replaces what was played here
// unsaved. Not inside a room, whose world is everyone's.
async function takeGameHere() {
  if (holdsGame) return;
  if (mp.role || mp.connecting) {
    toast(TAB_TEXT.inRoom, 3600);
    sfx('error');
    return;
  }
  closeAllPanels();
  toast(TAB_TEXT.asking, 3600);
  await askForGame();
  await readStoredWorldAhead();
  await runWaiting(newGameSteps());
  applyModEffects(true);
  restoreProgress();
  reloadKeptGame();
  updateHomeBtn();
  updateSaveNote();
  toast(TAB_TEXT.here, 3600);
  sfx('quest');
}
