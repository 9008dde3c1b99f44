// The guest's own game, kept aside (KEPT_KEY) before a room's world takes
// its place, and brought back by "🏠 Voltar ao meu mundo" once outside the
// room. Only the first room takes the own game: later ones find it kept.
// No game file replaces the world while a room shares it.

import { sfx } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { toast } from '../base/toast.js';
import { mp, ROOM_TEXT } from './room-state.js';
import { addGameOpenGuard } from '../play/game-file.js';
import { askConfirm } from '../play/panels.js';
import {
  gameRecord, PROGRESS_KEY, checkGameRecord, parseOrNull, replaceGame,
} from '../play/progress.js';
import { EDITS_KEY } from '../world/edits.js';

const KEPT_KEY = 'tramontilia-guardado-v1';
export const KEPT_TEXT = {
  cannotKeep: '😢 Não coube o seu mundo no navegador para guardar antes de entrar na sala. Salve seu jogo em arquivo (☰ MENU) e tente de novo!',
  ask: '🏠 Voltar ao seu mundo? Você volta com o mundo, a mochila, as estrelas e o dia de quando entrou na sala; o que fez no mundo da sala fica para trás.',
  yes: '🏠 Voltar ao meu mundo',
  back: '🏠 De volta ao seu mundo! Tudo como você deixou.',
  damaged: '😢 O seu mundo guardado está quebrado e não dá para voltar a ele.',
  notStored: '⚠️ Você voltou ao seu mundo, mas ele não coube no armazenamento do navegador: salve em arquivo antes de fechar a página!',
  left: '🚪 Você saiu da sala. Seu mundo ficou guardado: ☰ MENU → 🏠 Voltar ao meu mundo.',
  noFileInRoom: '🌐 Saia da sala antes de abrir um jogo de arquivo: o mundo da sala é de todos!',
};

addGameOpenGuard(() => (mp.role || mp.connecting ? KEPT_TEXT.noFileInRoom : ''));

// The kept game's text: null until read from storage, "" when none is kept.
let keptGame = null;

export function keptGameText() {
  if (keptGame === null) {
    try { keptGame = localStorage.getItem(KEPT_KEY) || ''; } catch (e) { keptGame = ''; }
  }
  return keptGame;
}

// Before a welcome replaces the world: true when the own game is kept (or
// was already). Without room in storage it is kept in memory only, and
// only when nothing of it is stored either; else the room must wait.
export function keepOwnGame() {
  if (keptGameText()) return true;
  const text = JSON.stringify(gameRecord());
  try {
    localStorage.setItem(KEPT_KEY, text);
  } catch (e) {
    if (ownGameStored()) return false;
  }
  keptGame = text;
  return true;
}

function ownGameStored() {
  try {
    return localStorage.getItem(EDITS_KEY) !== null || localStorage.getItem(PROGRESS_KEY) !== null;
  } catch (e) {
    return false;
  }
}

// Offered outside a room while a game is kept.
export function updateHomeBtn() {
  const b = $('homeBtn');
  if (b) b.classList.toggle('hidden', !keptGameText() || !!mp.role);
}

export function goHome() {
  if (mp.role || !keptGameText()) return;
  askConfirm(KEPT_TEXT.ask, KEPT_TEXT.yes, bringKeptGameBack);
}

// The kept copy goes only once the game it holds is stored again.
function bringKeptGameBack() {
  const game = checkGameRecord(parseOrNull(keptGameText()));
  if (!game) {
    toast(KEPT_TEXT.damaged, 4200);
    sfx('error');
    return;
  }
  if (replaceGame(game)) {
    try { localStorage.removeItem(KEPT_KEY); } catch (e) { /* it goes with the page */ }
    keptGame = '';
    toast(KEPT_TEXT.back, 3600);
  } else {
    toast(KEPT_TEXT.notStored, 6000);
  }
  updateHomeBtn();
  sfx('quest');
}

// The leave toast tells a guest where its own world is.
export function leftRoomText() {
  return keptGameText() ? KEPT_TEXT.left : ROOM_TEXT.left;
}
