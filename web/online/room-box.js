// The room box on the start screen: the local player's name (`playerName`),
// the status line, the room code with its copy button (copyRoomCode),
// openSala and the players line.

import { $ } from '../base/base.js';
import { started } from '../base/clock.js';
import { toast } from '../base/toast.js';
import { NAME_MAX } from './room-messages.js';
import { mp } from './room-state.js';
import { closeAllPanels } from '../play/panels.js';
import { remotes, FRIEND_NAME } from '../scene/remote-figures.js';

const DEFAULT_PLAYER_NAME = 'Vurelio';
const ROOM_CONTROLS = ['mpCreate', 'mpJoin', 'mpCode'];

export let playerName = DEFAULT_PLAYER_NAME;

// The name typed in the box: trimmed, the default when empty, 14 characters.
export function takePlayerName() {
  const field = $('mpName');
  const typed = field ? String(field.value).trim() : '';
  playerName = (typed || DEFAULT_PLAYER_NAME).slice(0, NAME_MAX);
}

export function mpStatus(text) {
  const el = $('mpStatus');
  if (el) el.textContent = text;
}

// In a room: the code shown, the leave button, the create and join locked.
export function showRoomBox(code) {
  $('mpCodeBig').textContent = code;
  $('mpRoom').classList.remove('hidden');
  $('mpLeave').classList.remove('hidden');
  for (const id of ROOM_CONTROLS) $(id).disabled = true;
}

export function hideRoomBox() {
  $('mpRoom').classList.add('hidden');
  $('mpLeave').classList.add('hidden');
  for (const id of ROOM_CONTROLS) $(id).disabled = false;
}

export function openSala() {
  closeAllPanels();
  $('overlay').classList.remove('hidden');
  if (started) toast('🌐 Sala online: crie ou entre com o código do amigo!', 3200);
  const box = $('mpBox');
  if (box && box.scrollIntoView) box.scrollIntoView({ behavior: 'smooth', block: 'center' });
}

// The status says copied whether or not the clipboard took it: the code is
// on screen either way.
export function copyRoomCode() {
  const code = mp.code;
  if (!code) return;
  try {
    const done = navigator.clipboard && navigator.clipboard.writeText(code);
    if (done && done.catch) done.catch(() => {});
  } catch (e) { /* no clipboard here */ }
  mpStatus('📋 Código ' + code + ' copiado! Mande para o seu amigo.');
}

// Fills the players line and returns its text; empty outside a room.
export function mpPlayersText() {
  const names = [playerName].concat(Object.keys(remotes).map((k) => remotes[k].name || FRIEND_NAME));
  const text = mp.role ? '👥 Na sala: ' + names.join(', ') : '';
  const el = $('mpPlayers');
  if (el) el.textContent = text;
  return text;
}
