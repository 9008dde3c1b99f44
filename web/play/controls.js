// The input's set-up; the held state itself is in the simulation's input.js.
// `setupInput` reads the player's settings and installs every handler once,
// `setTouchMode` picks what the touch action button does, `bindHold` makes a
// hold button. The handlers live in keyboard.js, pointer.js (with the locked
// mouse of mouse-lock.js), touch.js and gamepad.js.

import { $ } from '../base/base.js';
import { started, paused, sleeping } from '../base/clock.js';
import { buildHotbar } from './hud.js';
import { setupKeyboard } from './keyboard.js';
import { anyPanelOpen } from './panels.js';
import { setupCanvasPointer } from './pointer.js';
import { loadSettings } from './settings-panel.js';
import { setupTouchControls } from './touch.js';
import { keyState, heldState } from '../sim/input.js';

export let touchMode = 'mine';

export function setupInput() {
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  if (coarse || 'ontouchstart' in window) document.body.classList.add('coarse');
  loadSettings();
  buildHotbar();
  setupKeyboard();
  setupCanvasPointer();
  setupTouchControls();
}

// The handlers' way to change the shared state: a key held or let go, a
// hold button; a press counts for the next player step only while the
// player steps.
export function setKey(code, down) {
  keyState(code, down, playerSteps());
}

export function setHeld(name, on) {
  heldState(name, on, playerSteps());
}

export function setTouchMode(m) {
  touchMode = m;
  const mine = m === 'mine';
  $('modeMine').classList.toggle('sel', mine);
  $('modePlace').classList.toggle('sel', m === 'place');
  $('actionLabel').textContent = mine ? 'QUEBRAR' : 'COLOCAR';
  const glyph = $('btnAction').firstChild;
  if (glyph && glyph.nodeType === Node.TEXT_NODE) glyph.nodeValue = mine ? '⛏' : '🧱';
}

// Pointer down holds, up or cancel releases; leaving releases only while a
// button is still down (a finger sliding off).
export function bindHold(el, on, off) {
  const release = (ev) => {
    ev.preventDefault();
    el.classList.remove('pressed');
    if (off) off();
  };
  el.addEventListener('pointerdown', (ev) => {
    ev.preventDefault();
    el.classList.add('pressed');
    on();
  });
  el.addEventListener('pointerup', release);
  el.addEventListener('pointercancel', release);
  el.addEventListener('pointerleave', (ev) => { if (ev.buttons) release(ev); });
  el.addEventListener('contextmenu', (ev) => ev.preventDefault());
}


// While the game runs a panel takes every input.
export function playing() { return started && !anyPanelOpen(); }
// The frame loop steps the player: playing, not paused, nobody asleep.
function playerSteps() { return playing() && !paused && sleeping <= 0; }
