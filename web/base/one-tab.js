// One game, one tab: the game's saves belong to the one tab of this browser
// that holds the game lock (the Web Locks API). Another tab plays without
// saving, until it asks for the game: the holder hears it on a broadcast
// channel, saves everything, lets go of the lock and says so, and the
// asking tab gets the lock. Where the browser has no locks, every tab
// holds the game, as before.

const LOCK_NAME = 'tramontilia-jogo';
const CHANNEL_NAME = 'tramontilia-abas';
const ASK = 'pedir-o-jogo';

// This tab may write the game's saves.
export let holdsGame = true;

let releaseLock = null;
let channel = null;
// Set by the game: save(), resolving once everything is stored, and
// gone(), which tells the player this tab no longer saves.
let handOver = null;
// Another tab asked before this one could hand the game over.
let askedEarly = false;

function locks() {
  const l = typeof navigator !== 'undefined' && navigator.locks;
  return l && typeof l.request === 'function' ? l : null;
}

// At start-up: resolves with true when this tab got the game, false when
// another tab holds it. The channel opens at once, so that a request that
// comes while the game starts waits for it.
export function claimGame() {
  const l = locks();
  if (!l) return Promise.resolve(true);
  openChannel();
  return new Promise((resolve) => {
    const asked = l.request(LOCK_NAME, { ifAvailable: true }, (lock) => {
      holdsGame = !!lock;
      resolve(holdsGame);
      return lock ? keepLock() : null;
    });
    asked.catch(() => { holdsGame = true; resolve(true); });
  });
}

// The lock is held until releaseLock() settles this.
function keepLock() {
  return new Promise((release) => { releaseLock = release; });
}

function openChannel() {
  if (typeof BroadcastChannel !== 'function' || channel) return;
  try {
    channel = new BroadcastChannel(CHANNEL_NAME);
    channel.onmessage = (ev) => { if (ev.data === ASK) letGo(); };
  } catch (e) {
    channel = null;
  }
}

// The holder's side of a hand-over, wired once the game can save.
export function listenForGameRequests(save, gone) {
  handOver = { save, gone };
  openChannel();
  if (askedEarly) letGo();
}

// Another tab asked: everything saved first, then the lock goes.
async function letGo() {
  askedEarly = !handOver;
  if (!holdsGame || !releaseLock || !handOver) return;
  await handOver.save();
  if (!holdsGame || !releaseLock) return;
  holdsGame = false;
  const release = releaseLock;
  releaseLock = null;
  release();
  handOver.gone();
}

// This tab asks for the game; resolves once it holds it (the other tab
// has saved and let go, or has closed).
export function askForGame() {
  const l = locks();
  if (!l || holdsGame) return Promise.resolve();
  return new Promise((resolve) => {
    l.request(LOCK_NAME, () => {
      holdsGame = true;
      resolve();
      return keepLock();
    }).catch(() => { holdsGame = true; resolve(); });
    try { if (channel) channel.postMessage(ASK); } catch (e) { /* the lock still comes when the other tab closes */ }
  });
}
