// The game canvas under a mouse, pen or finger. With the mouse locked
// (mouse-lock.js) moving looks, the left button held breaks, the right one
// places. Otherwise: drag to look, hold to break until the pointer has moved
// more than 6 pixels, the right button places, a two-finger pinch zooms. The
// wheel zooms in third person and changes the block in hand in first. A
// button let go anywhere, or the window losing focus, ends the look and the
// breaking. Look speeds and the inverted look are the player's settings.

import { ensureAudio } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { placeBlock } from './actions.js';
import { playing } from './controls.js';
import { stepHotbar } from './hud.js';
import { captureMouse, mouseLocked, setupMouseLock } from './mouse-lock.js';
import { settings } from './settings-record.js';
import { setMouseMine } from '../sim/input.js';
import { camMode, zoomCamera, camDist, turnCamera } from '../sim/look.js';

const LOOK_YAW_PER_PX = 0.0052;
const LOOK_PITCH_PER_PX = 0.0042;
const DRAG_CANCELS_BREAK = 6;     // CSS pixels of movement
const ZOOM_PER_WHEEL = 0.01;
const PINCH_MIN_DIST = 20;
// Wheel travel, in pixels, that moves the hand one slot; lines and pages
// (other browsers' wheels) in pixels.
const WHEEL_PER_SLOT = 50;
const WHEEL_UNIT_PX = [1, 40, 800];

const canvasPointers = new Map(); // pointer id -> { x, y }
let dragPointer = null;           // { id, x, y, moved }
let pinchDist = 0;
let wheelTravel = 0;

export function setupCanvasPointer() {
  const c = $('game');
  setupMouseLock();
  // Locked, every event comes to the canvas; mouse events, unlike pointer
  // events, come for a second button pressed while the first is held.
  document.addEventListener('mousemove', onLockedMove);
  document.addEventListener('mousedown', onLockedDown);
  document.addEventListener('mouseup', onLockedUp);
  c.addEventListener('pointerdown', onCanvasDown);
  c.addEventListener('pointermove', onCanvasMove);
  c.addEventListener('pointerup', onCanvasUp);
  c.addEventListener('pointercancel', onCanvasUp);
  c.addEventListener('lostpointercapture', onCanvasUp);
  // Let go over the top bar, a button or outside the page: the canvas may
  // not hear it, the window does.
  window.addEventListener('pointerup', onCanvasUp, true);
  window.addEventListener('pointercancel', onCanvasUp, true);
  window.addEventListener('blur', releaseCanvasPointers);
  c.addEventListener('contextmenu', (ev) => ev.preventDefault());
  c.addEventListener('wheel', onCanvasWheel, { passive: false });
}

// Turns the view by a movement of (dx, dy) pixels at the given look speed.
function lookBy(dx, dy, speed) {
  const pitchSign = settings.invertY ? -1 : 1;
  turnCamera(-dx * LOOK_YAW_PER_PX * speed, pitchSign * dy * LOOK_PITCH_PER_PX * speed);
}

function onLockedMove(ev) {
  if (mouseLocked()) lookBy(ev.movementX || 0, ev.movementY || 0, settings.lookMouse);
}

function onLockedDown(ev) {
  if (!mouseLocked() || !playing()) return;
  if (ev.button === 0) setMouseMine(true);
  else if (ev.button === 2) placeBlock();
}

function onLockedUp(ev) {
  if (mouseLocked() && ev.button === 0) setMouseMine(false);
}

function onCanvasDown(ev) {
  ensureAudio();
  // Locked, the mouse events above act; the click that locks does nothing else.
  if (mouseLocked() || (playing() && captureMouse(ev))) return;
  canvasPointers.set(ev.pointerId, { x: ev.clientX, y: ev.clientY });
  if (canvasPointers.size === 2) {
    pinchDist = pointersDistance();
    setMouseMine(false);
    return;
  }
  dragPointer = { id: ev.pointerId, x: ev.clientX, y: ev.clientY, moved: 0 };
  // The drag goes on over the rest of the page until the button is up.
  try { ev.currentTarget.setPointerCapture(ev.pointerId); } catch (e) { /* not an active pointer */ }
  if (!playing()) return;
  if (ev.button === 2) placeBlock();
  else if (ev.pointerType === 'mouse') setMouseMine(true);  // touch and pen never break this way
}

function onCanvasMove(ev) {
  const p = canvasPointers.get(ev.pointerId);
  if (!p) return;
  p.x = ev.clientX;
  p.y = ev.clientY;
  if (canvasPointers.size === 2) {
    const d = pointersDistance();
    if (camMode === 'third') zoomCamera(camDist * pinchDist / Math.max(PINCH_MIN_DIST, d));
    pinchDist = d;
    return;
  }
  if (!dragPointer || dragPointer.id !== ev.pointerId) return;
  // A mouse moving with no button down was let go where nobody heard it.
  if (ev.pointerType === 'mouse' && ev.buttons === 0) { onCanvasUp(ev); return; }
  const dx = ev.clientX - dragPointer.x, dy = ev.clientY - dragPointer.y;
  dragPointer.x = ev.clientX;
  dragPointer.y = ev.clientY;
  dragPointer.moved += Math.abs(dx) + Math.abs(dy);
  if (dragPointer.moved > DRAG_CANCELS_BREAK) setMouseMine(false);
  lookBy(dx, dy, ev.pointerType === 'touch' ? settings.lookTouch : settings.lookMouse);
}

function onCanvasUp(ev) {
  canvasPointers.delete(ev.pointerId);
  if (dragPointer && dragPointer.id === ev.pointerId) {
    dragPointer = null;
    setMouseMine(false);
  }
}

// Focus left the window: no pointer is down any more.
function releaseCanvasPointers() {
  canvasPointers.clear();
  dragPointer = null;
  pinchDist = 0;
  setMouseMine(false);
}

function onCanvasWheel(ev) {
  ev.preventDefault();
  if (camMode === 'third') zoomCamera(camDist + ev.deltaY * ZOOM_PER_WHEEL);
  else if (playing()) wheelHand(ev);
}

// One slot per notch; a touchpad's small steps add up to one, and turning
// back starts counting anew.
function wheelHand(ev) {
  const dy = ev.deltaY * (WHEEL_UNIT_PX[ev.deltaMode] || 1);
  if (dy === 0) return;
  if (Math.sign(dy) !== Math.sign(wheelTravel)) wheelTravel = 0;
  wheelTravel += dy;
  if (Math.abs(wheelTravel) < WHEEL_PER_SLOT) return;
  stepHotbar(Math.sign(wheelTravel));
  wheelTravel = 0;
}

function pointersDistance() {
  const [a, b] = canvasPointers.values();
  return Math.hypot(a.x - b.x, a.y - b.y);
}
