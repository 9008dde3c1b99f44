// Incoming room data waits in one queue (`inbox`) and is read in slices of
// a few milliseconds: a peer's flood of messages then costs the page its
// messages' own work, spread between frames, never one long stall. A long
// job (a welcome taken in slices) holds the queue until it is done, so that
// what came after it is read after it.

const INBOX_SLICE_MS = 8;
// A hidden page's timers come about once a second: a wake-up that came that
// late may read for as long as it waited (it draws nothing meanwhile), in
// slices of its own, so that the queue keeps up with the room.
const HIDDEN_WAKE_MAX_MS = 1000;

let inbox = [];
let inboxHead = 0;
let inboxTimer = 0;
let inboxAskedAt = 0;
let wakeLeftMs = 0;
let inboxHolds = 0;
let inboxChannel = null;

// take() runs soon, after everything queued before it.
export function queueIncoming(take) {
  inbox.push(take);
  askToRead();
}

// The queue waits until the function returned is called (once).
export function holdInbox() {
  inboxHolds++;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    inboxHolds--;
    if (!inboxHolds && inboxHead < inbox.length) askToRead();
  };
}

function askToRead() {
  if (inboxTimer || inboxHolds) return;
  inboxAskedAt = performance.now();
  inboxTimer = setTimeout(readInbox, 0);
}

function readInbox() {
  inboxTimer = 0;
  if (!wakeLeftMs) wakeLeftMs = wakeBudget(performance.now() - inboxAskedAt);
  const start = performance.now();
  const until = start + Math.min(INBOX_SLICE_MS, wakeLeftMs);
  while (inboxHead < inbox.length && !inboxHolds && performance.now() < until) {
    const take = inbox[inboxHead];
    inbox[inboxHead++] = null;
    take();
  }
  wakeLeftMs = Math.max(0, wakeLeftMs - (performance.now() - start));
  if (inboxHead === inbox.length) {
    inbox = [];
    inboxHead = 0;
    wakeLeftMs = 0;
    return;
  }
  // What was read goes once it is most of the queue.
  if (inboxHead * 2 > inbox.length) {
    inbox = inbox.slice(inboxHead);
    inboxHead = 0;
  }
  if (inboxHolds) { wakeLeftMs = 0; return; }
  if (wakeLeftMs > 0) readSoon();
  else askToRead();
}

// One slice for a visible page, as its timers come at once; more for a
// hidden one that waited.
function wakeBudget(waitedMs) {
  if (typeof document === 'undefined' || !document.hidden) return INBOX_SLICE_MS;
  return Math.min(HIDDEN_WAKE_MAX_MS, Math.max(INBOX_SLICE_MS, waitedMs));
}

// The next slice of a long wake-up: a message to ourselves, which a hidden
// page does not hold back as it holds its timers.
function readSoon() {
  if (typeof MessageChannel !== 'function') { askToRead(); return; }
  if (!inboxChannel) {
    inboxChannel = new MessageChannel();
    inboxChannel.port1.onmessage = () => { if (!inboxTimer) readInbox(); };
  }
  inboxChannel.port2.postMessage(0);
}
