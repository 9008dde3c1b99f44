// What this page sends to its room: to everybody (mpSendAll, mpSendAllBut),
// to one connection (sendTo), its block changes (mpSendBlock), its player
// (mpMyState) and the keep-alive that stands for the player while the page
// sends nothing else.

import { wrapAngle } from '../base/base.js';
import { packForSending, sendPacked } from './channel.js';
import { playerName } from './room-box.js';
import { wrapPhase } from './room-messages.js';
import { mp } from './room-state.js';
import { horizontalSpeed, WALKING_SPEED } from '../scene/gait.js';
import { isLink } from '../sim/instrument.js';
import { player } from '../sim/player.js';
import { formNow } from '../sim/water.js';

// Paused, on the start screen or in a hidden tab the frame loop sends no
// positions: once a second the page's own position goes out instead, so
// the others know it is there (and, hidden, that it is away). Every build
// of the game takes a position.
const KEEP_ALIVE_MS = 1000;

let lastPosSentAt = -Infinity;

export function mpSendAll(msg) {
  mpSendAllBut(null, msg);
}

// Packed once for all: as host to every guest but one (or none), as guest to the host.
export function mpSendAllBut(exceptId, msg) {
  if (!mp.role) return;
  const bytes = packForSending(msg);
  if (msg.t === 'pos' && exceptId === null) lastPosSentAt = performance.now();
  if (mp.role === 'guest') sendPacked(mp.hostConn, bytes);
  else for (const id of Object.keys(mp.conns)) if (id !== exceptId) sendPacked(mp.conns[id], bytes);
}

// A guest's changes belong to the room once it is in the room's world.
export function mpSendBlock(x, y, z, type) {
  if (mp.role === 'host' || mp.myId) mpSendAll({ t: 'block', x, y, z, type: type || '' });
}

// Yaw and walk phase as angles, as every page keeps them from peers.
export function mpMyState() {
  const p = player;
  return {
    t: 'pos', x: p.x, y: p.y, z: p.z, yaw: wrapAngle(p.yaw), walk: wrapPhase(p.walk),
    moving: horizontalSpeed(p) > WALKING_SPEED, form: formNow, link: isLink, size: p.size || 1, name: playerName, color: mp.myColor,
  };
}

// The own position, when none went out for a while; `away` while hidden.
export function sendKeepAlive() {
  if (performance.now() - lastPosSentAt < KEEP_ALIVE_MS) return;
  const msg = mpMyState();
  if (document.hidden) msg.away = true;
  mpSendAll(msg);
}

// False when it did not go out (a closing connection, or a message that
// cannot be packed, told once on the console).
export function sendTo(conn, msg) {
  return sendPacked(conn, packForSending(msg));
}
