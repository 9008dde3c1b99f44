// Whether a room's connection still lives. The library does not always
// fire "close" when the other side's tab or network dies, so the room asks
// the connection itself (its data channel and its ICE state), and listens
// for silence from a page that said it speaks at least once a second (its
// position, or a keep-alive): the host from its members, a guest from its
// host. A member of an older build is only asked to show itself once.

import { lastHeard } from './channel.js';

// A connection whose ICE state says "disconnected" this long is taken for
// dead: the other side's page crashed, closed or lost its network. (ICE
// calls it "failed" only after some 30 s.)
const ICE_LOST_MS = 2000;
// A member that sent no position for this long is gone (or never was a
// player at all); so is a host that sent nothing at all for HOST_QUIET_MS.
const MEMBER_QUIET_MS = 8000;
const HOST_QUIET_MS = 6000;
const ICE_ALIVE = ['new', 'checking', 'connected', 'completed'];

// connection -> { watchedAt, opened, lostSince, shownAt, shown, speaks }
const watchedConns = new WeakMap();

export function watchConnection(conn) {
  watchedConns.set(conn, { watchedAt: performance.now(), opened: false, lostSince: 0, shownAt: 0, shown: false, speaks: false });
}

// How long ago the connection was first watched (its join).
export function connectionAge(conn, now) {
  const w = watchedConns.get(conn);
  return w ? now - w.watchedAt : Infinity;
}

// True once the connection is closed, or its ICE failed or has been
// disconnected for ICE_LOST_MS.
export function connectionLost(conn, now) {
  const w = watchedConns.get(conn);
  if (!w) return true;
  if (conn.open) w.opened = true;
  else if (w.opened) return true;
  const pc = conn.peerConnection;
  const ice = pc ? pc.iceConnectionState : 'closed';
  if (ICE_ALIVE.includes(ice)) {
    w.lostSince = 0;
    return false;
  }
  if (ice !== 'disconnected') return true;
  if (!w.lostSince) w.lostSince = now;
  return now - w.lostSince >= ICE_LOST_MS;
}

// The other side said it speaks at least once a second.
export function noteSpeaks(conn) {
  const w = watchedConns.get(conn);
  if (w) w.speaks = true;
}

// A member's hello starts its time to show itself; a position shows it.
export function noteHello(conn) {
  const w = watchedConns.get(conn);
  if (w) w.shownAt = performance.now();
}

export function noteShown(conn) {
  const w = watchedConns.get(conn);
  if (!w) return;
  w.shownAt = performance.now();
  w.shown = true;
}

// Quiet for MEMBER_QUIET_MS; a player of an older build in the room, only
// before its first position. A connection whose player left the room
// (`inRoom` false) has no reason to stay.
export function memberQuiet(conn, now, inRoom) {
  const w = watchedConns.get(conn);
  if (!w) return true;
  if (inRoom && !w.speaks && w.shown) return false;
  return now - w.shownAt >= MEMBER_QUIET_MS;
}

export function hostQuiet(conn, now) {
  const w = watchedConns.get(conn);
  return !!w && w.speaks && now - lastHeard(conn) >= HOST_QUIET_MS;
}
