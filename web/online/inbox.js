// Incoming room data waits in one queue (`inbox`) and is read in slices of
// a few milliseconds: a peer's flood of messages then costs the page its
// messages' own work, spread between frames, never one long stall.

const INBOX_SLICE_MS = 8;

let inbox = [];
let inboxHead = 0;
let inboxTimer = 0;

// take() runs soon, after everything queued before it.
export function queueIncoming(take) {
  inbox.push(take);
  if (!inboxTimer) inboxTimer = setTimeout(readInbox, 0);
}

function readInbox() {
  inboxTimer = 0;
  const until = performance.now() + INBOX_SLICE_MS;
  while (inboxHead < inbox.length && performance.now() < until) {
    const take = inbox[inboxHead];
    inbox[inboxHead++] = null;
    take();
  }
  if (inboxHead === inbox.length) {
    inbox = [];
    inboxHead = 0;
    return;
  }
  // What was read goes once it is most of the queue.
  if (inboxHead * 2 > inbox.length) {
    inbox = inbox.slice(inboxHead);
    inboxHead = 0;
  }
  inboxTimer = setTimeout(readInbox, 0);
}
