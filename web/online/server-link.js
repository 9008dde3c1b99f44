// A room's peer and the signalling server: when the server goes away the
// open connections go on carrying the game, and the peer asks the server
// again with a growing wait (the library's reconnect(), with the same id)
// until it answers; the host says so in its status meanwhile. A peer that
// lost its id is replaced by the host (replacePeer), the old one kept for
// the connections it has.

import { destroyPeer } from './channel.js';
import { mpStatus } from './room-box.js';
import { mp, ROOM_TEXT } from './room-state.js';

// Asked again after 1, 2, 4 and 8 s, then every 10 s; a link that has
// stayed open this long is back.
const SERVER_RETRY_FIRST_MS = 1000;
const SERVER_RETRY_MAX_MS = 10000;
const SERVER_STEADY_MS = 1500;

let serverTries = 0;
let serverTimer = 0;
let serverUpSince = 0;
let retiredPeers = [];

// The library tells of a lost server by "disconnected".
export function watchServerLink(peer, replacePeer) {
  peer.on('disconnected', () => { if (mp.peer === peer && mp.role) serverLost(peer, replacePeer); });
}

function serverLost(peer, replacePeer) {
  if (mp.role === 'host') mpStatus(ROOM_TEXT.serverLost);
  serverUpSince = 0;
  clearTimeout(serverTimer);
  const wait = Math.min(SERVER_RETRY_MAX_MS, SERVER_RETRY_FIRST_MS * 2 ** serverTries);
  serverTries++;
  serverTimer = setTimeout(() => { if (mp.peer === peer) retryServer(peer, replacePeer); }, wait);
}

// A failed try ends in "disconnected" again, and so in the next try.
function retryServer(peer, replacePeer) {
  serverTimer = 0;
  if (!peer.disconnected) return;
  if (!peer.destroyed && peer._lastServerId) {
    try {
      peer.reconnect();
      return;
    } catch (e) { /* the id is lost: a new peer */ }
  }
  if (mp.role !== 'host') return;   // a guest in its room needs the server no more
  retiredPeers.push(peer);
  if (!replacePeer()) serverLost(peer, replacePeer);
}

// Back: told by "open" (serverBack), or, where the server still knew this
// peer and says nothing, by its link staying open. Asked once a second.
export function checkServerLink(now) {
  const peer = mp.peer;
  if (!serverTries || !peer || peer.disconnected || !serverSocketOpen(peer)) {
    serverUpSince = 0;
    return;
  }
  if (!serverUpSince) serverUpSince = now;
  else if (now - serverUpSince >= SERVER_STEADY_MS) serverBack();
}

function serverSocketOpen(peer) {
  const s = peer.socket;
  return !!s && typeof s._wsOpen === 'function' && s._wsOpen();
}

export function serverBack() {
  if (!serverTries) return;
  serverTries = 0;
  serverUpSince = 0;
  clearTimeout(serverTimer);
  serverTimer = 0;
  if (mp.role === 'host') mpStatus('✅ O servidor das salas voltou! Passe o código ' + mp.code + ' para o seu amigo entrar.');
}

// Outside a room: no try waiting, and the peers left behind destroyed.
export function endServerLink() {
  clearTimeout(serverTimer);
  serverTimer = 0;
  serverTries = 0;
  serverUpSince = 0;
  for (const peer of retiredPeers) destroyPeer(peer);
  retiredPeers = [];
}
