// The one-panel rule: the nine modal panels and their flags, opening and
// closing (a panel opens at its top), panels' status lines brought into
// view, the question that asks before a game is replaced (askConfirm), the
// menu with its status line, the menu that pauses (Esc), and the camera switch.

import { sfx } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { day, paused, setPaused } from '../base/clock.js';
import { gameMode } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { updateContext } from './context.js';
import { updateHUD } from './hud.js';
import { setGameMode, MODE_INFO } from './modes.js';
import { stars, updateLinkBtn } from './quests.js';
import { isLink } from '../sim/instrument.js';
import { camMode, switchCamMode } from '../sim/look.js';
import { formNow } from '../sim/water.js';
import { loadedChunk, loadedCount } from '../world/chunks.js';

export const PANEL_IDS = ['menuPanel', 'craftPanel', 'invPanel', 'modePanel', 'chestPanel', 'modsPanel', 'ocarinaPanel', 'confirmPanel', 'settingsPanel'];
const PANEL_SCROLLERS = '.craft-box, .panel';   // the boxes inside a panel that scroll
const REVEAL_MARGIN = 8;                          // pixels kept around a line brought into view

export let menuOpen = false;
export let craftOpen = false;
export let invOpen = false;
export let modeOpen = false;
let chestOpen = false;
export let modsOpen = false;
export let ocarinaOpen = false;
let confirmOpen = false;
let settingsOpen = false;
// The menu opened with Esc paused the game; it stays paused through the
// panels opened from there, and runs on once they are all closed.
let menuPaused = false;
// Told whenever a panel opens (the locked mouse lets go, so the panel can be clicked).
const panelOpenHooks = [];
// What the confirmation's yes (and its third button, when it has one)
// does; closing the panel any other way forgets it.
let confirmAction = null;
let confirmExtraAction = null;
const CONFIRM_NO = '✖ Cancelar';

export function anyPanelOpen() {
  return menuOpen || craftOpen || invOpen || modeOpen || chestOpen || modsOpen || ocarinaOpen || confirmOpen || settingsOpen;
}

export function closeAllPanels() {
  closePanels(true);
}

function closePanels(resume) {
  menuOpen = craftOpen = invOpen = modeOpen = chestOpen = modsOpen = ocarinaOpen = confirmOpen = settingsOpen = false;
  confirmAction = confirmExtraAction = null;
  for (const id of PANEL_IDS) { const el = $(id); if (el) el.classList.add('hidden'); }
  if (resume && menuPaused) {
    menuPaused = false;
    setPaused(false);
    updatePauseBtn();
  }
  updateContext();
}

export function onPanelOpen(fn) {
  panelOpenHooks.push(fn);
}

// Closes whatever is open first, so at most one panel is ever visible.
export function openPanel(id) {
  closePanels(false);
  const panel = $(id);
  panel.classList.remove('hidden');
  for (const box of panel.querySelectorAll(PANEL_SCROLLERS)) box.scrollTop = 0;
  markPanelOpen(id);
  for (const fn of panelOpenHooks) fn();
}

// Scrolls the panel box holding el (and only that box) until el shows.
export function revealInPanel(el) {
  const box = el && el.closest(PANEL_SCROLLERS);
  if (!box || box.closest('.hidden')) return;
  const r = el.getBoundingClientRect(), b = box.getBoundingClientRect();
  if (r.top < b.top) box.scrollTop -= b.top - r.top + REVEAL_MARGIN;
  else if (r.bottom > b.bottom) box.scrollTop += Math.min(r.bottom - b.bottom + REVEAL_MARGIN, r.top - b.top - REVEAL_MARGIN);
}

// A panel's status line: a new text is brought into view.
export function setPanelStatus(el, text) {
  if (el.textContent === text) return;
  el.textContent = text;
  revealInPanel(el);
}

function markPanelOpen(id) {
  switch (id) {
    case 'menuPanel': menuOpen = true; break;
    case 'craftPanel': craftOpen = true; break;
    case 'invPanel': invOpen = true; break;
    case 'modePanel': modeOpen = true; break;
    case 'chestPanel': chestOpen = true; break;
    case 'modsPanel': modsOpen = true; break;
    case 'ocarinaPanel': ocarinaOpen = true; break;
    case 'confirmPanel': confirmOpen = true; break;
    case 'settingsPanel': settingsOpen = true; break;
  }
}

// Asks before something that cannot be undone: the question, the yes
// button's label, and what yes does. Cancel, Esc and the backdrop say no.
// Options: `no`, the cancel button's label; `extra`, { label, act } for a
// third button that acts and leaves the question up.
export function askConfirm(question, yesLabel, onYes, options = {}) {
  openPanel('confirmPanel');
  $('confirmText').textContent = question;
  $('confirmYes').textContent = yesLabel;
  $('confirmNo').textContent = options.no || CONFIRM_NO;
  const extra = $('confirmExtra');
  extra.classList.toggle('hidden', !options.extra);
  extra.textContent = options.extra ? options.extra.label : '';
  confirmAction = onYes;
  confirmExtraAction = options.extra ? options.extra.act : null;
}

export function answerConfirm() {
  const act = confirmAction;
  closeAllPanels();
  if (act) act();
}

export function answerConfirmExtra() {
  if (confirmExtraAction) confirmExtraAction();
}

export function openMenu() {
  openPanel('menuPanel');
  updateMenuStatus();
  updateHUD();
}

// Esc in play: the menu, with the game paused until it closes (unless the
// player had paused it already).
export function openPauseMenu() {
  openMenu();
  if (paused) return;
  setPaused(true);
  menuPaused = true;
  updatePauseBtn();
}

export function updatePauseBtn() {
  $('pauseBtn').textContent = paused ? '▶ Continuar' : '⏸ Pausar';
}

export function openModePanel() {
  openPanel('modePanel');
  setGameMode(gameMode);
}

const menuStatusExtras = [];

export function updateMenuStatus() {
  const info = MODE_INFO[gameMode];
  let text = info.icon + ' ' + info.name + ' · ⭐ ' + stars + ' · Dia ' + day +
    ' · 🧩 Chunk ' + loadedChunk.cx + ',' + loadedChunk.cz + ' · ' + loadedCount + ' chunks (3×3)';
  const form = formText();
  if (form) text += ' · ' + form;
  $('menuStatus').textContent = text;
  updateCamBtn();
  for (const fn of menuStatusExtras) fn();
  updateLinkBtn();
}

// Buttons of the parts above play that show their state in the menu.
export function addMenuStatus(fn) {
  menuStatusExtras.push(fn);
}

function formText() {
  if (formNow === 'boat') return '⛵ Você é o barco!';
  if (formNow === 'swarm') return '🧊 Corpo de bloquinhos desmanchado!';
  if (isLink) return '🎵 Você é o Link!';
  return '';
}

function updateCamBtn() {
  $('camBtn').textContent = camMode === 'first' ? '👁 Primeira pessoa' : '🎥 Terceira pessoa';
}

export function toggleCamera() {
  switchCamMode();
  updateCamBtn();
  updateMenuStatus();
  toast(camMode === 'first'
    ? '👁 Primeira pessoa: você enxerga pelos olhos do personagem!'
    : '🎥 Terceira pessoa: dá pra ver o personagem inteiro!', 2800);
  sfx('pop');
}
