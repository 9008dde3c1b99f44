// A room's life over PeerJS: creating, joining and leaving (the room
// controls), the peer and its connections, and the room's tick that keeps
// the room alive and notices dead connections.

import { $, onClick } from '../base/base.js';
import { toast } from '../base/toast.js';
import { shutConnection, guardConnection, gateOffers, receivingLong, destroyPeer } from './channel.js';
import {
  goHome, updateHomeBtn, leftRoomText, hasKeptGame, keepOwnGameFirst, KEPT_TEXT,
} from './kept-game.js';
import {
  watchConnection, connectionLost, connectionAge, memberQuiet, hostQuiet,
} from './liveness.js';
import { peerJSLoaded } from './peerjs-source.js';
import {
  mpStatus, takePlayerName, showRoomBox, mpPlayersText, playerName, copyRoomCode,
} from './room-box.js';
import { mpCleanup } from './room-end.js';
import { isPeerId } from './room-messages.js';
import {
  guestReceive, hostReceive, guestConnectionClosed, takingWelcome,
} from './room-protocol.js';
import { mpSendAll, sendTo, sendKeepAlive } from './room-send.js';
import {
  mp, ROOM_TEXT, keepGuest, dropGuest, isWelcomed, setPeer, startAttempt, endAttempt, openAsHost,
  joinAsGuest, setJoinTimer, markLeaving, setRoomTick,
} from './room-state.js';
import { watchServerLink, checkServerLink, serverBack } from './server-link.js';
import {
  newRoomPeer, signalTrouble, signalLinkTrouble, showSignalServer,
} from './signal-server.js';
import { REMOTES_MAX, HOST_KEY, isRemote } from '../scene/remote-figures.js';

const ROOM_ID_PREFIX = 'tramontilia-';
const CODE_ALPHABET = 'ABCDEFGHJKMNPQRSTUVWXYZ23456789';
const CODE_LENGTH = 6;
const CODE_MIN_LENGTH = 4;
const CREATE_ATTEMPTS = 4;
const JOIN_TIMEOUT_MS = 12000;
// A welcome still arriving or being taken when the join's time is up gets
// this much longer each time.
const WELCOME_GRACE_MS = 2000;
const CONNECTIONS_MAX = 2 * REMOTES_MAX;   // guests in the room and guests still saying hello
const ROOM_TICK_MS = 1000;

export function wireRoomControls() {
  onClick($('mpCreate'), mpCreateRoom);
  onClick($('mpJoin'), mpJoinRoom);
  onClick($('mpLeave'), mpLeaveRoom);
  onClick($('mpCopy'), copyRoomCode);
  onClick($('homeBtn'), goHome);
  updateHomeBtn();
  showSignalServer();
  const code = $('mpCode');
  if (code) code.addEventListener('keydown', (ev) => { if (ev.key === 'Enter') mpJoinRoom(); });
}

export function mpCreateRoom() {
  if (!peerJSLoaded()) { mpStatus(ROOM_TEXT.noPeerJS); return; }
  if (mp.connecting || mp.role) return;
  takePlayerName();
  startAttempt(true);
  const code = drawRoomCode();
  mpStatus(ROOM_TEXT.creating);
  const peer = newPeer(roomPeerId(code));
  if (!peer) { creationFailed({}); return; }
  wireHostPeer(peer, code);
}

// Before the room is open an error ends its creation; after it, an error
// concerns one connection at most (one that could not be made, an offer
// that makes no sense), or the link to the signalling server, which the
// peer finds its way back to.
function wireHostPeer(peer, code) {
  gateOffers(peer, admitOffer);
  peer.on('open', () => {
    if (mp.peer !== peer) return;
    if (mp.role === 'host') serverBack();
    else roomCreated(code);
  });
  peer.on('connection', (conn) => { if (mp.peer === peer && mp.role === 'host') acceptGuest(conn); else shutConnection(conn); });
  peer.on('error', (err) => { if (mp.peer === peer && mp.role !== 'host') creationFailed(err); });
  watchServerLink(peer, replaceHostPeer);
}

// The room's id taken again by a new peer: true when one was made.
function replaceHostPeer() {
  const peer = newPeer(roomPeerId(mp.code));
  if (peer) wireHostPeer(peer, mp.code);
  return !!peer;
}

function roomCreated(code) {
  openAsHost(code);
  showRoomBox(code);
  mpStatus('✅ Sala criada! Passe o código ' + code + ' para o seu amigo entrar.');
  toast('🌐 Sala ' + code + ' criada! Passe o código para o amigo!', 4200);
  mpPlayersText();
  startRoomTick();
}

// A taken id is another room's code: try a fresh one, 4 attempts in all.
function creationFailed(err) {
  endAttempt();
  if (err && err.type === 'unavailable-id' && mp.createTries < CREATE_ATTEMPTS) {
    dropPeer();
    mpCreateRoom();
    return;
  }
  mpStatus(signalTrouble(err) || ROOM_TEXT.createFailed);
  mpCleanup(false);
}

export function mpJoinRoom() {
  if (!peerJSLoaded()) { mpStatus(ROOM_TEXT.noPeerJS); return; }
  if (mp.connecting || mp.role) return;
  const code = String($('mpCode').value).trim().toUpperCase().slice(0, CODE_LENGTH);
  if (code.length < CODE_MIN_LENGTH) { mpStatus(ROOM_TEXT.typeCode); return; }
  takePlayerName();
  startAttempt(false);
  mpStatus('🌐 Entrando na sala ' + code + '…');
  const peer = newPeer();
  if (!peer) { joinFailed(); return; }
  // A guest talks to the host alone, though every member learns its id:
  // it takes no offer.
  gateOffers(peer, () => false);
  peer.on('open', () => {
    if (mp.peer !== peer) return;
    if (mp.hostConn) serverBack();
    else connectToHost(peer, code);
  });
  // Until the host's connection opens an error ends the attempt; then it
  // is the signalling server's, which the peer finds its way back to.
  peer.on('error', (err) => { if (mp.peer === peer && !(mp.hostConn && mp.hostConn.open)) joinFailed(err); });
  peer.on('connection', shutConnection);
  watchServerLink(peer, () => false);
}

function connectToHost(peer, code) {
  const conn = peer.connect(roomPeerId(code), { reliable: true });
  if (!conn || !guardConnection(conn, true)) { joinFailed(); return; }
  joinAsGuest(conn, code);
  watchConnection(conn);
  conn.on('open', () => { if (mp.hostConn === conn) hostConnectionOpened(conn); });
  conn.on('data', (raw) => { if (mp.hostConn === conn) receiveSafely(guestReceive, raw); });
  conn.on('close', () => { if (mp.hostConn === conn) hostConnectionClosed(); });
  conn.on('error', () => { /* the close that follows, the room's watch or the time-out ends it */ });
  // Bound to this peer: a later join never inherits this time-out.
  setJoinTimer(setTimeout(() => { if (mp.peer === peer) joinTimedOut(peer); }, JOIN_TIMEOUT_MS));
  startRoomTick();
}

// The own game is made ready to be kept first: a guest that cannot keep
// it says no hello, so the room never announces it.
function hostConnectionOpened(conn) {
  keepOwnGameFirst().then((ready) => {
    if (mp.hostConn !== conn) return;
    endAttempt();
    if (!ready) { mpStatus(KEPT_TEXT.cannotKeep); mpCleanup(false); return; }
    sendTo(conn, { t: 'hello', name: playerName, keepAlive: true });
    showRoomBox(mp.code);
    mpStatus(ROOM_TEXT.receiving);
  });
}

// A welcome still on its way (a large world on a slow link) is waited for.
function joinTimedOut(peer) {
  if (mp.role !== 'guest' || mp.myId) return;
  if (receivingLong(mp.hostConn) || takingWelcome()) {
    setJoinTimer(setTimeout(() => { if (mp.peer === peer) joinTimedOut(peer); }, WELCOME_GRACE_MS));
    return;
  }
  // Still connecting: the server knew the room, the pages found no way to each other.
  mpStatus((mp.connecting && signalLinkTrouble()) || ROOM_TEXT.notFound);
  mpCleanup(false);
}

// Before the welcome any peer error ends the attempt; after it, none does.
function joinFailed(err) {
  endAttempt();
  if (mp.myId) return;
  mpStatus(signalTrouble(err) || ROOM_TEXT.joinFailed);
  mpCleanup(false);
}

// Closed before the welcome, the room did not take this guest (the welcome
// could not be sent): joining failed, the host has not left.
function hostConnectionClosed() {
  if (mp.leaving) return;
  if (mp.myId) toast(ROOM_TEXT.closed, 4200);
  mpStatus(mp.myId ? ROOM_TEXT.closed : ROOM_TEXT.joinFailed);
  mpCleanup(false);
}

// The host's connection died without a close: its page crashed or closed,
// or a network went away. The code stays in its field for joining again.
function hostLost() {
  if (mp.myId) toast(ROOM_TEXT.lostToast, 5200);
  mpStatus(mp.myId ? ROOM_TEXT.lost : ROOM_TEXT.joinFailed);
  mpCleanup(false);
}

// The host takes an offer only from a peer id that would not pass for the
// host on the guests' pages and has no connection yet, and only up to the
// cap, whether its connections said hello or not.
function admitOffer(id) {
  return mp.role === 'host' && isPeerId(id) && id !== HOST_KEY && !mp.conns[id]
    && Object.keys(mp.conns).length < CONNECTIONS_MAX;
}

// A guest's connection on the host, under its peer id; the room's tick
// shuts one that has not said hello when a guest's own join would time
// out, so that silent ones cannot fill the room.
function acceptGuest(conn) {
  const id = conn.peer;
  if (!admitOffer(id)) { shutConnection(conn); return; }
  if (!guardConnection(conn, false)) return;
  keepGuest(id, conn);
  watchConnection(conn);
  conn.on('data', (raw) => { if (mp.conns[id] === conn) receiveSafely((m) => hostReceive(id, m), raw); });
  conn.on('close', () => { if (mp.conns[id] === conn) guestConnectionClosed(id); });
  conn.on('error', () => { /* ignored: a close, or the room's watch, follows */ });
}

export function mpLeaveRoom() {
  markLeaving();
  mpSendAll({ t: 'bye', id: mp.myId });
  mpCleanup(true);
  toast(leftRoomText(), hasKeptGame() ? 4200 : 2600);
}

function startRoomTick() {
  setRoomTick(setInterval(roomTick, ROOM_TICK_MS));
}

// Once a second in a room: the keep-alive, then the connections judged.
function roomTick() {
  if (!mp.role) return;
  const now = performance.now();
  sendKeepAlive();
  if (mp.role === 'host') checkGuests(now);
  else if (mp.hostConn && (connectionLost(mp.hostConn, now) || hostQuiet(mp.hostConn, now))) hostLost();
  if (mp.role) checkServerLink(now);
}

// A dead connection, a member that no longer shows itself as a player (or
// left the room and stayed connected) and one that never said hello go as
// a closed one goes, and the others hear it.
function checkGuests(now) {
  for (const id of Object.keys(mp.conns)) {
    const conn = mp.conns[id];
    const silent = isWelcomed(conn) ? memberQuiet(conn, now, isRemote(id)) : connectionAge(conn, now) >= JOIN_TIMEOUT_MS;
    if (!silent && !connectionLost(conn, now)) continue;
    dropGuest(id);
    guestConnectionClosed(id);
  }
}

function roomPeerId(code) { return ROOM_ID_PREFIX + code.toLowerCase(); }

function drawRoomCode() {
  let code = '';
  for (let i = 0; i < CODE_LENGTH; i++) code += CODE_ALPHABET[Math.floor(Math.random() * CODE_ALPHABET.length)];
  return code;
}

// On the signalling server the address chose, else the library's public one.
function newPeer(id) {
  let peer = null;
  try {
    peer = newRoomPeer(id);
  } catch (e) { /* no peer: the attempt fails */ }
  setPeer(peer);
  return peer;
}

function dropPeer() {
  const peer = mp.peer;
  setPeer(null);
  destroyPeer(peer);
}

// A fault of our own handlers is raised again outside the library, where the
// page's error box sees it; the connection's guard would otherwise swallow it.
function receiveSafely(handler, raw) {
  try {
    handler(raw);
  } catch (e) {
    setTimeout(() => { throw e; }, 0);
  }
}
