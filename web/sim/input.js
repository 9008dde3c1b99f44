// The held input the player step reads (`keys`, `joy`, `btn`, `mouseMine`);
// the handlers in play/ change it through these functions.

export let keys = {};
export let joy = { x: 0, y: 0, active: false };
export let btn = { jump: false, action: false, flyUp: false, flyDown: false, dive: false };
export let mouseMine = false;
// Keys and hold buttons pressed since the player last stepped, so that a
// press that begins and ends between two frames still counts once.
let pressedSinceStep = {};

// The handlers' way to change the state: a key held or let go, a hold
// button (counted for the next step when the player steps), the joystick,
// and the mouse's hold to break.
export function keyState(code, down, counts) {
  keys[code] = down;
  if (down && counts) pressedSinceStep[code] = true;
}

export function heldState(name, on, counts) {
  btn[name] = on;
  if (on && counts) pressedSinceStep['btn.' + name] = true;
}

// Held now, or pressed and let go again since the last player step.
export function keyPressed(code) { return !!keys[code] || !!pressedSinceStep[code]; }
export function heldPressed(name) { return !!btn[name] || !!pressedSinceStep['btn.' + name]; }

// The player step has seen this step's presses.
export function clearPressedSinceStep() {
  pressedSinceStep = {};
}

export function setJoystick(x, y, active) {
  joy.x = x;
  joy.y = y;
  joy.active = active;
}

export function setMouseMine(on) {
  mouseMine = on;
}

// Focus left the page: nothing stays held.
export function releaseAllInput() {
  keys = {};
  pressedSinceStep = {};
  btn.jump = btn.action = btn.flyUp = btn.flyDown = false;
  mouseMine = false;
}
