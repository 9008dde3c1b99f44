// The game canvas under a mouse, pen or finger: drag to look (no pointer
// lock), hold to break until the pointer has moved more than 6 pixels, the
// right button places, the wheel and a two-finger pinch zoom. A button let
// go anywhere, or the window losing focus, ends the look and the breaking.

import { ensureAudio } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { placeBlock } from './actions.js';
import { playing } from './controls.js';
import { setMouseMine } from '../sim/input.js';
import { camMode, zoomCamera, camDist, turnCamera } from '../sim/look.js';

const LOOK_YAW_PER_PX = 0.0052;
const LOOK_PITCH_PER_PX = 0.0042;
const DRAG_CANCELS_BREAK = 6;     // CSS pixels of movement
const ZOOM_PER_WHEEL = 0.01;
const PINCH_MIN_DIST = 20;

const canvasPointers = new Map(); // pointer id -> { x, y }
let dragPointer = null;           // { id, x, y, moved }
let pinchDist = 0;

export function setupCanvasPointer() {
  const c = $('game');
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

function onCanvasDown(ev) {
  ensureAudio();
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
  turnCamera(-dx * LOOK_YAW_PER_PX, dy * LOOK_PITCH_PER_PX);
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
}

function pointersDistance() {
  const [a, b] = canvasPointers.values();
  return Math.hypot(a.x - b.x, a.y - b.y);
}
