// The locked mouse of a desktop (Pointer Lock): a mouse click on the 3D game
// captures the mouse and does nothing else; the browser letting it go (Esc,
// the window left) opens the menu, paused; a panel opening lets it go
// quietly. Where the browser refuses, or the player switched it off, the
// canvas drags to look as before (pointer.js).

import { $ } from '../base/base.js';
import { started } from '../base/clock.js';
import { fallback2D } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { anyPanelOpen, onPanelOpen, openPauseMenu } from './panels.js';
import { settings } from './settings-record.js';
import { setMouseMine } from '../sim/input.js';

// Some browsers refuse a new lock this soon after the last one ended.
const RELOCK_PAUSE_MS = 1500;
// An Esc key arriving this soon after the browser let go is the Esc that
// made it let go: the menu it opened stays.
const ESC_ECHO_MS = 500;
const LOCK_HINT = '🖱️ Mouse preso: mexa para olhar, segure o clique para quebrar, botão direito coloca, rodinha troca o bloco. Esc solta e abre o menu.';

let lockRefused = false;         // the browser said no: this visit drags to look
let requestPending = false;
let releasingOnPurpose = false;  // our own release (a panel opened): no menu
let releasedAt = -Infinity;      // performance.now() when a lock last ended
let browserReleasedAt = -Infinity;
let hintShown = false;

export function setupMouseLock() {
  document.addEventListener('pointerlockchange', onLockChange);
  document.addEventListener('pointerlockerror', onLockRefused);
  onPanelOpen(releaseMouse);
}

export function mouseLocked() {
  const c = $('game');
  return !!c && document.pointerLockElement === c;
}

// A mouse click on the game would capture the mouse: the setting is on, the
// browser offers the lock and has not refused it, and the view is 3D (the
// 2D map has nothing to look around).
export function lockWanted() {
  const c = $('game');
  return settings.mouseLock && !lockRefused && !fallback2D && !!c && typeof c.requestPointerLock === 'function';
}

// Asked from a press on the canvas (the request needs that gesture); true
// when the press asked for the lock, and then it does nothing else.
export function captureMouse(ev) {
  if (ev.pointerType !== 'mouse' || mouseLocked() || !lockWanted()) return false;
  if (requestPending) return true;
  requestPending = true;
  let result;
  try {
    result = $('game').requestPointerLock();
  } catch (e) {
    onLockRefused();
    return true;
  }
  if (result && typeof result.then === 'function') result.catch(onLockRefused);
  return true;
}

// Lets the mouse go without opening the menu (a panel opened, the setting went off).
export function releaseMouse() {
  if (!mouseLocked()) return;
  releasingOnPurpose = true;
  document.exitPointerLock();
}

// The Esc that the browser took to let the mouse go, arriving after all.
export function escapeJustHandled() {
  return performance.now() - browserReleasedAt < ESC_ECHO_MS;
}

function onLockChange() {
  requestPending = false;
  if (mouseLocked()) {
    if (!hintShown) {
      hintShown = true;
      toast(LOCK_HINT, 5200);
    }
    return;
  }
  releasedAt = performance.now();
  setMouseMine(false);
  if (releasingOnPurpose) {
    releasingOnPurpose = false;
    return;
  }
  browserReleasedAt = releasedAt;
  if (started && !anyPanelOpen()) openPauseMenu();
}

// Right after a release the refusal is the browser's pause: the next click
// tries again. Any other refusal is for good.
function onLockRefused() {
  if (!requestPending) return;
  requestPending = false;
  if (performance.now() - releasedAt < RELOCK_PAUSE_MS) {
    toast('🖱️ Clique de novo no jogo para prender o mouse.', 2200);
    return;
  }
  lockRefused = true;
  toast('🖱️ O navegador não deixou prender o mouse: arraste com o botão apertado para olhar.', 4200);
}
