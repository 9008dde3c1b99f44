// The guest's own game, kept aside before a room's world takes its place,
// and brought back by "🏠 Voltar ao meu mundo" once outside the room. Only
// the first room takes the own game: later ones find it kept. The game is
// made ready to be kept before the guest says hello (keepOwnGameFirst), so
// a guest that cannot keep it never reaches the host; the welcome then
// keeps it (keepOwnGame). With the browser's database the own world stays
// where it is stored and only the progress goes beside it (edits-store's
// kept slot); without it the whole game is copied to local storage under
// KEPT_KEY, as older versions kept it (and such a copy is read as they
// wrote it). A tab that does not save keeps it in memory. No game file
// replaces the world while a room shares it.

import { sfx } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { holdsGame } from '../base/one-tab.js';
import { toast } from '../base/toast.js';
import { mp, ROOM_TEXT } from './room-state.js';
import { addGameOpenGuard } from '../play/game-file.js';
import { askConfirm } from '../play/panels.js';
import {
  gameRecord, PROGRESS_KEY, checkGameRecord, parseOrNull, replaceGame,
} from '../play/progress.js';
import {
  EDITS_KEY, worldStoreOn, storeWorldNow, keepWorldAside, keptWorld, readKeptWorld, takeBackKeptWorld,
} from '../world/edits-store.js';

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

// A copy in local storage: null until read, "" when there is none.
let keptCopy = null;
// The copy was made for a join that has not been welcomed yet.
let copyUnused = false;
// A tab that does not save keeps the game here: { edits, progress }.
let keptInMemory = null;
// How keepOwnGameFirst made the game ready: 'store', 'copy' or 'memory'.
let keepBy = '';

function keptCopyText() {
  if (keptCopy === null) {
    try { keptCopy = localStorage.getItem(KEPT_KEY) || ''; } catch (e) { keptCopy = ''; }
  }
  return keptCopy;
}

export function hasKeptGame() {
  return !!(keptInMemory || keptWorld() || (keptCopyText() && !copyUnused));
}

// A tab that got the game from another: the kept game is the stored one.
export function reloadKeptGame() {
  keptInMemory = null;
  keptCopy = null;
  copyUnused = false;
  keepBy = '';
}

// Before saying hello to a room: resolves with true when the own game can
// be kept (or is kept already). The world goes to the database now, so
// that keeping it at the welcome needs no room; without a database the
// copy is written now, and without room for it the guest stays out.
export async function keepOwnGameFirst() {
  keepBy = '';
  if (hasKeptGame()) return true;
  if (!holdsGame) { keepBy = 'memory'; return true; }
  if (worldStoreOn() && await storeWorldNow(true)) { keepBy = 'store'; return true; }
  if (writeCopy()) { copyUnused = true; keepBy = 'copy'; return true; }
  if (ownGameStored()) return false;
  keepBy = 'memory';
  return true;
}

// The whole game copied to local storage; true when it went.
function writeCopy() {
  const text = JSON.stringify(gameRecord());
  try {
    localStorage.setItem(KEPT_KEY, text);
  } catch (e) {
    return false;
  }
  keptCopy = text;
  return true;
}

function ownGameStored() {
  if (worldStoreOn()) return true;
  try {
    return localStorage.getItem(EDITS_KEY) !== null || localStorage.getItem(PROGRESS_KEY) !== null;
  } catch (e) {
    return false;
  }
}

// As a welcome replaces the world: true when the own game is kept (or was
// already), false when it cannot be.
export function keepOwnGame() {
  const by = keepBy;
  keepBy = '';
  if (hasKeptGame()) return true;
  if (by === 'memory' || !holdsGame) { keptInMemory = gameRecord(); return true; }
  if (by !== 'copy' && keepWorldAside(gameRecord().progress)) return true;
  // The copy again, as the game is now; the one made before hello otherwise.
  if (writeCopy() || (by === 'copy' && keptCopyText())) {
    copyUnused = false;
    // The own edits live in the copy now: their key makes room for the room's world.
    if (keptCopy === JSON.stringify(gameRecord())) {
      try { localStorage.removeItem(EDITS_KEY); } catch (e) { /* the room's world replaces it */ }
    }
    return true;
  }
  if (ownGameStored()) return false;
  keptInMemory = gameRecord();
  return true;
}

// Offered outside a room while a game is kept. A copy made for a join
// that ended before its welcome goes.
export function updateHomeBtn() {
  if (copyUnused && !mp.role && !mp.connecting) {
    copyUnused = false;
    keptCopy = '';
    try { localStorage.removeItem(KEPT_KEY); } catch (e) { /* it goes with the page */ }
  }
  const b = $('homeBtn');
  if (b) b.classList.toggle('hidden', !hasKeptGame() || !!mp.role);
}

export function goHome() {
  if (mp.role || !hasKeptGame()) return;
  askConfirm(KEPT_TEXT.ask, KEPT_TEXT.yes, bringKeptGameBack);
}

// The kept game is let go only once the game it holds is stored again.
async function bringKeptGameBack() {
  if (keptInMemory) {
    const game = keptInMemory;
    keptInMemory = null;
    await replaceGame(game);
    cameBack(true);
    return;
  }
  const kept = keptWorld();
  if (kept) {
    const maps = await readKeptWorld();
    const game = maps && checkGameRecord({ edits: {}, progress: kept.progresso });
    if (!game || keptWorld() !== kept) { failedToComeBack(); return; }
    game.edits = maps;
    cameBack(await replaceGame(game, takeBackKeptWorld));
    return;
  }
  const game = checkGameRecord(parseOrNull(keptCopyText()));
  if (!game) { failedToComeBack(); return; }
  const stored = await replaceGame(game);
  if (stored) {
    try { localStorage.removeItem(KEPT_KEY); } catch (e) { /* it goes with the page */ }
    keptCopy = '';
  }
  cameBack(stored);
}

function cameBack(stored) {
  toast(stored ? KEPT_TEXT.back : KEPT_TEXT.notStored, stored ? 3600 : 6000);
  updateHomeBtn();
  sfx('quest');
}

function failedToComeBack() {
  toast(KEPT_TEXT.damaged, 4200);
  sfx('error');
}

// The leave toast tells a guest where its own world is.
export function leftRoomText() {
  return hasKeptGame() ? KEPT_TEXT.left : ROOM_TEXT.left;
}
