// The shared input state (`keys`, `joy`, `btn`, `mouseMine`, `touchMode`,
// `padState`) and its set-up: `setupInput` installs every handler once,
// `setTouchMode` picks what the touch action button does, `bindHold` makes
// a hold button. The handlers live in keyboard.js, pointer.js, touch.js and
// gamepad.js.

const PITCH_LIMITS = { first: [-1.35, 1.35], third: [-0.25, 1.25] };

let keys = {};
let joy = { x: 0, y: 0, active: false };
let btn = { jump: false, action: false, flyUp: false, flyDown: false, dive: false };
let mouseMine = false;
let touchMode = 'mine';

function setupInput() {
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  if (coarse || 'ontouchstart' in window) document.body.classList.add('coarse');
  setupKeyboard();
  setupCanvasPointer();
  setupTouchControls();
}

function setTouchMode(m) {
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
function bindHold(el, on, off) {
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

// The pitch range of the current camera mode; every look input clamps to it.
function clampPitch(pitch) {
  const [lo, hi] = PITCH_LIMITS[camMode] || PITCH_LIMITS.first;
  return clamp(pitch, lo, hi);
}

// While the game runs a panel takes every input.
function playing() { return started && !anyPanelOpen(); }
