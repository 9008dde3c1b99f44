// The shared input state (`keys`, `joy`, `btn`, `mouseMine`, `touchMode`,
// `padState`) and its set-up: `setupInput` installs every handler once,
// `setTouchMode` picks what the touch action button does, `bindHold` makes
// a hold button. The handlers live in keyboard.js, pointer.js, touch.js and
// gamepad.js.


let keys = {};
let joy = { x: 0, y: 0, active: false };
let btn = { jump: false, action: false, flyUp: false, flyDown: false, dive: false };
let mouseMine = false;
let touchMode = 'mine';
// Keys and hold buttons pressed since the player last stepped, so that a
// press that begins and ends between two frames still counts once.
let pressedSinceStep = {};

function setupInput() {
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  if (coarse || 'ontouchstart' in window) document.body.classList.add('coarse');
  setupKeyboard();
  setupCanvasPointer();
  setupTouchControls();
}

// The handlers' way to change the shared state: a key held or let go, a
// hold button, the joystick, and the mouse's hold to break.
function setKey(code, down) {
  keys[code] = down;
  if (down && playerSteps()) pressedSinceStep[code] = true;
}

function setHeld(name, on) {
  btn[name] = on;
  if (on && playerSteps()) pressedSinceStep['btn.' + name] = true;
}

// Held now, or pressed and let go again since the last player step.
function keyPressed(code) { return !!keys[code] || !!pressedSinceStep[code]; }
function heldPressed(name) { return !!btn[name] || !!pressedSinceStep['btn.' + name]; }

// The player step has seen this step's presses.
function clearPressedSinceStep() {
  pressedSinceStep = {};
}

function setJoystick(x, y, active) {
  joy.x = x;
  joy.y = y;
  joy.active = active;
}

function setMouseMine(on) {
  mouseMine = on;
}

// Focus left the page: nothing stays held.
function releaseAllInput() {
  keys = {};
  pressedSinceStep = {};
  btn.jump = btn.action = btn.flyUp = btn.flyDown = false;
  mouseMine = false;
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


// While the game runs a panel takes every input.
function playing() { return started && !anyPanelOpen(); }
// The frame loop steps the player: playing, not paused, nobody asleep.
function playerSteps() { return playing() && !paused && sleeping <= 0; }
