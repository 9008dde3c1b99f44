// The game's clock and run state, read by every layer: whether play has
// started, the pause, the sleep hold, the seconds since the page opened and
// the drawing-buffer scale the frame-rate watch may lower; the game's day
// and hour, which survival runs and the sky and shadows read.

export let started = false;
export let paused = false;
export let sleeping = 0;
export let timeNow = 0;
export let dprScale = 1;
export const START_HOUR = 8;
export let day = 1;
export let hour = START_HOUR;

// The play button: from here on the player steps.
export function startGame() {
  started = true;
}

export function setPaused(on) {
  paused = !!on;
}

// Only the scenery moves until the sleep has lasted this long.
export function holdForSleep(seconds) {
  sleeping = seconds;
}

// One frame's time: the clock runs on and the sleep hold runs down.
export function passTime(dt) {
  timeNow += dt;
}

export function passSleep(dt) {
  if (sleeping > 0) sleeping = Math.max(0, sleeping - dt);
}

export function lowerDprScale(scale) {
  dprScale = Math.min(dprScale, scale);
}

export function setDayHour(d, h) {
  day = d;
  hour = h;
}
