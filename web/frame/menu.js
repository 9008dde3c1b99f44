// The page's buttons (`wireUI`), wired from the top so that every part's
// buttons can be reached: start screen, menu, panels' close buttons and
// backdrops, hand slots, modes and quality; the layout listeners too.

import { ensureAudio, sfx, setSoundOn, soundOn } from '../audio/sfx.js';
import { onClick, $ } from '../base/base.js';
import { startGame, setPaused, paused } from '../base/clock.js';
import { fallback2D, force2D } from '../base/settings.js';
import { askPersistentStorage } from '../base/store.js';
import { toast } from '../base/toast.js';
import { leave2D } from './init.js';
import { toggleRotate, updateCompact } from './layout.js';
import { resetGame } from './newgame.js';
import { wireModFiles } from '../mods/modfiles.js';
import { openMods, wireModsPanel } from '../mods/panel.js';
import { toggleVoxelScatter, updateVoxelBtn } from '../mods/voxel-button.js';
import { openSala, playerName } from '../online/room-box.js';
import { wireRoomControls } from '../online/rooms.js';
import { openInventory, wireInventoryPanel } from '../play/backpack.js';
import { wireChestPanel } from '../play/chest.js';
import { updateContext } from '../play/context.js';
import { openCraft, wireCraftPanel } from '../play/crafting.js';
import { eatApple } from '../play/eating.js';
import { wireGameFiles, downloadGameFile } from '../play/game-file.js';
import { selectBlock } from '../play/hud.js';
import { addKeyAction } from '../play/keyboard.js';
import { nextQuality, setGameMode } from '../play/modes.js';
import { lockWanted } from '../play/mouse-lock.js';
import {
  menuOpen, closeAllPanels, openMenu, openModePanel, toggleCamera, updateMenuStatus, answerConfirm,
  PANEL_IDS, modsOpen, addMenuStatus, updatePauseBtn, askConfirm, answerConfirmExtra,
} from '../play/panels.js';
import { clearProgress } from '../play/progress.js';
import { updateTocarBtn, updateLinkBtn } from '../play/quests.js';
import { openSettings, wireSettingsPanel } from '../play/settings-panel.js';
import { spawnParticles } from '../scene/particles.js';
import { hasOcarina, setLink, isLink } from '../sim/instrument.js';
import { player } from '../sim/player.js';
import { saveEditsNow } from '../world/edits.js';

// A new world costs the game: asked first, with a way to keep it in a file.
const RESTART_TEXT = {
  ask: 'Começar do zero? Você perde o mundo, a mochila e as estrelas deste jogo.',
  yes: 'Sim',
  no: 'Não',
  file: '💾 Salvar jogo em arquivo',
};
const START_TOAST_QUEST = '👁 Primeira pessoa! Arraste para olhar. 🎵 Missão: pegue o instrumento musical no pedestal, perto da casinha!';
// A desktop whose click will lock the mouse looks without dragging.
const START_TOAST_QUEST_LOCK = '👁 Primeira pessoa! Clique no jogo para olhar com o mouse. 🎵 Missão: pegue o instrumento musical no pedestal, perto da casinha!';

export function wireUI() {
  const CLICKS = {
    playBtn: pressPlay,
    helpBtn: showHelp,
    restartBtn: askRestart,
    rotateBtn: toggleRotate,
    rotateBtn2: toggleRotate,
    menuBtn: () => { ensureAudio(); if (menuOpen) closeAllPanels(); else openMenu(); },
    craftBtn: () => openCraft(),
    invBtn: () => openInventory(),
    modeBtn: () => openModePanel(),
    modsBtn: () => openMods(),
    modsBtnStart: () => openMods(),
    mpBtn: () => openSala(),
    camBtn: toggleCamera,
    voxelBtn: () => { toggleVoxelScatter(); updateMenuStatus(); },
    linkBtn: toggleLink,
    soundBtn: toggleSound,
    pauseBtn: togglePause,
    settingsBtn: openSettings,
    appleBtn: () => eatApple(),
    menuClose: closeAllPanels,
    craftClose: closeAllPanels,
    invClose: closeAllPanels,
    modeClose: closeAllPanels,
    chestClose: closeAllPanels,
    modsClose: closeAllPanels,
    settingsClose: closeAllPanels,
    confirmNo: closeAllPanels,
    confirmYes: answerConfirm,
    confirmExtra: answerConfirmExtra,
  };
  for (const id of Object.keys(CLICKS)) onClick($(id), CLICKS[id]);
  // A click on the dimmed backdrop, not on the box inside it, closes.
  for (const id of PANEL_IDS) {
    const panel = $(id);
    if (panel) panel.addEventListener('click', (ev) => { if (ev.target === panel) closeAllPanels(); });
  }
  for (const el of document.querySelectorAll('[data-quality-btn]')) onClick(el, nextQuality);
  for (const el of document.querySelectorAll('[data-select]')) onClick(el, () => selectBlock(el.getAttribute('data-select')));
  for (const el of document.querySelectorAll('[data-mode-card]')) onClick(el, () => setGameMode(el.getAttribute('data-mode-card'), true));
  for (const el of document.querySelectorAll('[data-start-mode]')) onClick(el, () => setGameMode(el.getAttribute('data-start-mode'), false));
  wireCraftPanel();
  wireInventoryPanel();
  wireChestPanel();
  wireGameFiles();
  wireModsPanel();
  wireModFiles();
  wireRoomControls();
  wireSettingsPanel();
  addKeyAction('KeyN', () => (modsOpen ? closeAllPanels() : openMods()));
  addKeyAction('KeyV', () => toggleVoxelScatter());
  addMenuStatus(updateVoxelBtn);
  window.addEventListener('resize', updateCompact);
  window.addEventListener('orientationchange', () => setTimeout(updateCompact, 80));
}

function pressPlay() {
  ensureAudio();
  askPersistentStorage();
  if (fallback2D && !force2D) leave2D();
  startGame();
  document.body.classList.add('playing');
  $('overlay').classList.add('hidden');
  updateTocarBtn();
  updateContext();
  const locks = lockWanted() && !document.body.classList.contains('coarse');
  if (!hasOcarina) toast(locks ? START_TOAST_QUEST_LOCK : START_TOAST_QUEST, 4600);
  else toast('🎮 Bom jogo, ' + playerName + '!', 2400);
  sfx('quest');
}

// The start screen is also the help; the game runs on behind it.
function showHelp() {
  closeAllPanels();
  $('overlay').classList.remove('hidden');
}

function askRestart() {
  askConfirm(RESTART_TEXT.ask, RESTART_TEXT.yes, restartWorld, {
    no: RESTART_TEXT.no, extra: { label: RESTART_TEXT.file, act: downloadGameFile },
  });
}

// Mode, quality, mods and any room (and a game kept aside for it) stay;
// the stored world and progress go.
function restartWorld() {
  clearProgress();
  resetGame({});
  saveEditsNow();
  toast('🌍 Mundo novo criado! O instrumento 🎵 está no pedestal de novo.', 3600);
  sfx('quest');
}

function toggleLink() {
  if (!hasOcarina) return;
  setLink(!isLink);
  sfx('transform');
  spawnParticles(player.x, player.y + 1.2, player.z, 26, ['#ffd23f', '#7fe388', '#ffffff'], 3, 0.12, 3, 1);
  toast(isLink ? '🎵 Você virou o Link de novo!' : '🧍 Voltou ao normal (o instrumento continua com você 🎵).', 3200);
  updateLinkBtn();
  updateMenuStatus();
}

function toggleSound() {
  setSoundOn(!soundOn);
  $('soundBtn').textContent = soundOn ? '🔊 Som ligado' : '🔇 Som desligado';
  if (soundOn) sfx('pop');
}

function togglePause() {
  setPaused(!paused);
  updatePauseBtn();
  toast(paused ? '⏸ Jogo pausado.' : '▶ Jogo continuando!', 2000);
  closeAllPanels();
}
