// Throttled saving to local storage: a saver (makeSaver) writes at most
// every SAVE_EVERY_MS after a change is scheduled, further apart when its
// writes are slow, and whatever is still unwritten goes out when the page
// is hidden or closed. Any part of the game that stores state can have one;
// state that changes with nobody telling (a clock, a position) is polled.

const SAVE_EVERY_MS = 250;
// A slow write (a huge map) waits this many times its own cost before the
// next, so saving never takes more than a small share of the page's time.
const SAVE_COST_SHARE = 8;

// Every saver made, flushed together when the page goes.
const SAVERS = [];

let pollTimer = 0;

// write() stores the current state; storage errors are write's to handle.
// With dueOnExit it writes whenever the page goes, changed or not (a write
// that went elsewhere may not have finished).
export function makeSaver(write, dueOnExit = false) {
  const saver = { write, due: false, timer: 0, lastEnd: -Infinity, cost: 0, dueOnExit };
  SAVERS.push(saver);
  return saver;
}

// Something changed: written soon, once, with whatever changes follow.
export function scheduleSave(saver) {
  saver.due = true;
  if (saver.timer) return;
  const gap = Math.max(SAVE_EVERY_MS, SAVE_COST_SHARE * saver.cost);
  const wait = Math.max(0, saver.lastEnd + gap - performance.now());
  saver.timer = setTimeout(() => { saver.timer = 0; flushSave(saver); }, wait);
}

// Writes now what is pending, if anything; leaving, as the page goes
// (write(true)).
export function flushSave(saver, leaving = false) {
  cancelSave(saver, true);
  if (!saver.due) return;
  saver.due = false;
  const start = performance.now();
  saver.write(leaving);
  saver.lastEnd = performance.now();
  saver.cost = saver.lastEnd - start;
}

// Forgets the pending write (the state it would store is gone); with
// keepDue, only the timer.
export function cancelSave(saver, keepDue) {
  if (saver.timer) clearTimeout(saver.timer);
  saver.timer = 0;
  if (!keepDue) saver.due = false;
}

// A polled saver is due every SAVE_EVERY_MS and whenever the page goes: its
// write() compares and leaves out what did not change.
export function pollSaver(saver) {
  saver.polled = true;
  if (!pollTimer) pollTimer = setInterval(schedulePolled, SAVE_EVERY_MS);
}

function schedulePolled() {
  for (const saver of SAVERS) if (saver.polled) scheduleSave(saver);
}

// Every saver writes what it has now (the page goes, or hands the game over).
export function flushAllSaves() {
  for (const saver of SAVERS) {
    if (saver.polled || saver.dueOnExit) saver.due = true;
    flushSave(saver, true);
  }
}

// A hidden page may be closed without another word; pagehide comes on every
// way out (reload, navigation, closing the tab).
export function flushSavesOnExit() {
  window.addEventListener('pagehide', flushAllSaves);
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') flushAllSaves(); });
}
