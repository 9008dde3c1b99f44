// A whole game in a file (".tramontilia", JSON): a format name and version,
// the world's edits, the progress and what other parts add (the mods adds
// its switched-on mods, addGameFilePart). Saving downloads it (saveGameFile);
// opening checks all of it first (readGameFile), then asks, then replaces
// the current game (openGameFile). A file that cannot be opened changes nothing.

import { sfx } from '../audio/sfx.js';
import {
  downloadBlob, isPlainObject, blobBytes, plainText, onClick, $, wireFilePicker,
} from '../base/base.js';
import { day } from '../base/clock.js';
import { toast } from '../base/toast.js';
import { closeAllPanels, askConfirm } from './panels.js';
import { gameRecord, parseOrNull, checkGameRecord, replaceGame } from './progress.js';
import { stars } from './quests.js';

const GAME_FILE_FORMAT = 'tramontilia-jogo';
const GAME_FILE_VERSION = 1;
const GAME_FILE_EXT = '.tramontilia';
// A world with every cell edited by the longest block key takes 28 MB.
const GAME_FILE_MAX = 32 * 1024 * 1024;
// A damaged game file still names its format near its start.
const FORMAT_LOOKUP_CHARS = 200;
const FILE_NAME_SHOWN = 60;
const GAME_FILE_TEXT = {
  notGame: '😅 Esse arquivo não é um jogo salvo do Tramontília. Escolha um arquivo .tramontilia!',
  damaged: '😢 Esse jogo salvo está quebrado: o arquivo foi cortado ou mexido. Tente outra cópia!',
  newer: '😅 Esse jogo foi salvo numa versão mais nova do Tramontília. Atualize o jogo para abrir!',
  tooBig: '😅 Esse arquivo é grande demais para ser um jogo do Tramontília!',
  unread: '😢 Não consegui ler esse arquivo. Tente de novo!',
  saveFailed: '😢 Não consegui criar o arquivo agora. Tente de novo!',
  notStored: '⚠️ O jogo abriu, mas não coube no armazenamento do navegador: ele dura até fechar a página. Salve em arquivo antes!',
};

// name -> { collect() → data for the file, read(raw) → checked data (never
// fails), take(checked) → done once the player said yes, returning a
// sentence for the player or "" }.
const GAME_FILE_PARTS = {};

export function addGameFilePart(name, part) {
  GAME_FILE_PARTS[name] = part;
}

// Parts above may forbid replacing the game for now (a room, whose world
// is everyone's): each guard returns the sentence to show, or "".
const GAME_OPEN_GUARDS = [];

export function addGameOpenGuard(guard) {
  GAME_OPEN_GUARDS.push(guard);
}

function gameOpenRefusal() {
  for (const guard of GAME_OPEN_GUARDS) {
    const why = guard();
    if (why) return why;
  }
  return '';
}

// Format and version first, so that even a cut file says what it is.
function gameFileText() {
  const file = Object.assign({ format: GAME_FILE_FORMAT, version: GAME_FILE_VERSION }, gameRecord());
  for (const name of Object.keys(GAME_FILE_PARTS)) file[name] = GAME_FILE_PARTS[name].collect();
  return JSON.stringify(file);
}

// "Tramontilia-2025-03-14.tramontilia", by the computer's own date.
function gameFileName() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return 'Tramontilia-' + d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + GAME_FILE_EXT;
}

// The menu closes, so that the toast is seen.
function saveGameFile() {
  closeAllPanels();
  downloadGameFile();
}

// The download alone (a question that offers it stays open); true when
// the file was handed to the browser.
export function downloadGameFile() {
  const name = gameFileName();
  try {
    downloadBlob(new Blob([gameFileText()], { type: 'application/octet-stream' }), name);
  } catch (e) {
    toast(GAME_FILE_TEXT.saveFailed, 3200);
    sfx('error');
    return false;
  }
  toast('💾 Jogo salvo no arquivo ' + name + '! Para continuar aqui ou em outro computador: ☰ MENU → 📂 Abrir jogo de arquivo.', 5200);
  sfx('quest');
  return true;
}

// The file's text as a game ready to open ({ game }), or why not ({ error }).
// Every part is checked here, before anything changes.
function readGameFile(text) {
  const data = parseOrNull(text);
  if (!isPlainObject(data) || data.format !== GAME_FILE_FORMAT) {
    return { error: text.slice(0, FORMAT_LOOKUP_CHARS).includes('"' + GAME_FILE_FORMAT + '"') ? 'damaged' : 'notGame' };
  }
  if (!Number.isInteger(data.version) || data.version < 1) return { error: 'damaged' };
  if (data.version > GAME_FILE_VERSION) return { error: 'newer' };
  const game = checkGameRecord(data);
  if (!game) return { error: 'damaged' };
  game.parts = {};
  for (const name of Object.keys(GAME_FILE_PARTS)) game.parts[name] = GAME_FILE_PARTS[name].read(data[name]);
  return { game };
}

// Reads, checks, asks, and only then replaces the game.
async function openGameFile(file) {
  if (!file) return;
  closeAllPanels();
  if (gameOpenRefusal()) { refuseGameFile(); return; }
  if (file.size > GAME_FILE_MAX) { refuseGameFile('tooBig'); return; }
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(await blobBytes(file));
  } catch (e) {
    refuseGameFile(e instanceof TypeError ? 'notGame' : 'unread');
    return;
  }
  const { game, error } = readGameFile(text);
  if (error) { refuseGameFile(error); return; }
  const name = plainText(file.name || '').slice(0, FILE_NAME_SHOWN);
  askConfirm('📂 Abrir o jogo do arquivo "' + name + '"? O jogo de agora (o mundo, a mochila, as estrelas e o dia) vai ser trocado por ele.',
    '📂 Abrir e trocar', () => takeGame(game));
}

// Without an error, the guard's own sentence.
function refuseGameFile(error) {
  toast(error ? GAME_FILE_TEXT[error] : gameOpenRefusal(), 4200);
  sfx('error');
}

// Asked again: a room may have begun while the question was up.
async function takeGame(game) {
  if (gameOpenRefusal()) { refuseGameFile(); return; }
  const storing = replaceGame(game);
  const notes = Object.keys(GAME_FILE_PARTS).map((name) => GAME_FILE_PARTS[name].take(game.parts[name])).filter(Boolean);
  const opened = '📂 Jogo aberto do arquivo! Dia ' + day + ' · ⭐ ' + stars + '. Bom jogo!';
  const stored = await storing;
  toast([stored ? opened : GAME_FILE_TEXT.notStored].concat(notes).join(' '), stored && !notes.length ? 3600 : 6000);
  sfx('quest');
}

export function wireGameFiles() {
  onClick($('saveGameBtn'), saveGameFile);
  wireFilePicker($('openGameBtn'), $('gameFile'), openGameFile);
}
