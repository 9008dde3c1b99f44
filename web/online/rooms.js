// The room record `mp` and a room's life over PeerJS: creating, joining,
// leaving and clean-up, the peer and its connections, and what this page
// sends (mpSendAll, mpSendBlock, mpMyState).

import { $, wrapAngle } from '../base/base.js';
import { toast } from '../base/toast.js';
import { setHostWorldEffects } from '../mods/model.js';
import { shutConnection, guardConnection, packForSending, sendPacked } from './channel.js';
import {
  leftRoomText, hasKeptGame, updateHomeBtn, keepOwnGameFirst, KEPT_TEXT,
} from './kept-game.js';
import {
  mpStatus, takePlayerName, showRoomBox, mpPlayersText, playerName, hideRoomBox,
} from './room-box.js';
import { isPeerId, wrapPhase } from './room-messages.js';
import { guestReceive, hostReceive, guestConnectionClosed } from './room-protocol.js';
import { peerJSLoaded } from './peerjs-source.js';
import { newRoomPeer, signalTrouble, signalLinkTrouble } from './signal-server.js';
import { horizontalSpeed, WALKING_SPEED } from '../scene/gait.js';
import { REMOTES_MAX, HOST_KEY, clearRemotes } from '../scene/remote-figures.js';
import { isLink } from '../sim/instrument.js';
import { player } from '../sim/player.js';
import { formNow } from '../sim/water.js';

const ROOM_ID_PREFIX = 'tramontilia-';
const CODE_ALPHABET = 'ABCDEFGHJKMNPQRSTUVWXYZ23456789';
const CODE_LENGTH = 6;
const CODE_MIN_LENGTH = 4;
const CREATE_ATTEMPTS = 4;
const JOIN_TIMEOUT_MS = 12000;
const CONNECTIONS_MAX = 2 * REMOTES_MAX;   // guests in the room and guests still saying hello
export const ROOM_TEXT = {
  noPeerJS: '😢 A sala online precisa de internet e não carregou agora. Tente de novo daqui a pouco!',
  creating: '🌐 Criando a sala…',
  createFailed: '😢 Não consegui criar a sala agora. Confira a internet e tente de novo!',
  typeCode: '✏️ Escreva o código da sala do seu amigo!',
  joinFailed: '😢 Não consegui entrar na sala. Confira o código e a internet!',
  notFound: '😢 Não achei essa sala. Confira o código e se o seu amigo criou a sala!',
  receiving: '⏳ Conectado! Recebendo o mundo da sala…',
  closed: '😢 A sala fechou (o dono saiu). Crie outra sala!',
  left: '🚪 Você saiu da sala.',
};

export let mp = freshRoom();

function freshRoom() {
  return {
    role: null, peer: null, code: '', conns: Object.create(null), hostConn: null, myId: '', myColor: 0,
    connecting: false, leaving: false, joinTimer: 0, createTries: 0, welcomed: new WeakSet(),
  };
}

export function mpCreateRoom() {
  if (!peerJSLoaded()) { mpStatus(ROOM_TEXT.noPeerJS); return; }
  if (mp.connecting || mp.role) return;
  takePlayerName();
  mp.connecting = true;
  mp.createTries++;
  const code = drawRoomCode();
  mpStatus(ROOM_TEXT.creating);
  const peer = newPeer(roomPeerId(code));
  if (!peer) { creationFailed({}); return; }
  peer.on('open', () => { if (mp.peer === peer) roomCreated(code); });
  peer.on('connection', (conn) => { if (mp.peer === peer && mp.role === 'host') acceptGuest(conn); else shutConnection(conn); });
  peer.on('error', (err) => { if (mp.peer === peer) creationFailed(err); });
}

function roomCreated(code) {
  mp.role = 'host';
  mp.code = code;
  mp.connecting = false;
  mp.myColor = 0;
  showRoomBox(code);
  mpStatus('✅ Sala criada! Passe o código ' + code + ' para o seu amigo entrar.');
  toast('🌐 Sala ' + code + ' criada! Passe o código para o amigo!', 4200);
  mpPlayersText();
}

// A taken id is another room's code: try a fresh one, 4 attempts in all.
function creationFailed(err) {
  mp.connecting = false;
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
  mp.connecting = true;
  mpStatus('🌐 Entrando na sala ' + code + '…');
  const peer = newPeer();
  if (!peer) { joinFailed(); return; }
  peer.on('open', () => { if (mp.peer === peer) connectToHost(peer, code); });
  peer.on('error', (err) => { if (mp.peer === peer) joinFailed(err); });
  // A guest talks to the host alone, though every member learns its id.
  peer.on('connection', shutConnection);
}

function connectToHost(peer, code) {
  const conn = peer.connect(roomPeerId(code), { reliable: true });
  if (!conn || !guardConnection(conn, true)) { joinFailed(); return; }
  mp.hostConn = conn;
  mp.role = 'guest';
  mp.code = code;
  conn.on('open', () => { if (mp.hostConn === conn) hostConnectionOpened(conn); });
  conn.on('data', (raw) => { if (mp.hostConn === conn) receiveSafely(guestReceive, raw); });
  conn.on('close', () => { if (mp.hostConn === conn) hostConnectionClosed(); });
  conn.on('error', () => { /* the close that follows, or the time-out, ends it */ });
  // Bound to this peer: a later join never inherits this time-out.
  mp.joinTimer = setTimeout(() => { if (mp.peer === peer) joinTimedOut(); }, JOIN_TIMEOUT_MS);
}

// The own game is made ready to be kept first: a guest that cannot keep
// it says no hello, so the room never announces it.
function hostConnectionOpened(conn) {
  keepOwnGameFirst().then((ready) => {
    if (mp.hostConn !== conn) return;
    mp.connecting = false;
    if (!ready) { mpStatus(KEPT_TEXT.cannotKeep); mpCleanup(false); return; }
    sendTo(conn, { t: 'hello', name: playerName });
    showRoomBox(mp.code);
    mpStatus(ROOM_TEXT.receiving);
  });
}

function joinTimedOut() {
  if (mp.role !== 'guest' || mp.myId) return;
  // Still connecting: the server knew the room, the pages found no way to each other.
  mpStatus((mp.connecting && signalLinkTrouble()) || ROOM_TEXT.notFound);
  mpCleanup(false);
}

// Before the welcome any peer error ends the attempt; after it, none does.
function joinFailed(err) {
  mp.connecting = false;
  if (mp.myId) return;
  mpStatus(signalTrouble(err) || ROOM_TEXT.joinFailed);
  mpCleanup(false);
}

// Closed before the welcome, the room did not take this guest (full, or the
// welcome could not be sent): joining failed, the host has not left.
function hostConnectionClosed() {
  if (mp.leaving) return;
  mpStatus(mp.myId ? ROOM_TEXT.closed : ROOM_TEXT.joinFailed);
  mpCleanup(false);
}

// The welcome tells a guest who it is in the room.
export function mpTakeIdentity(id, color) {
  mp.myId = id;
  mp.myColor = color;
  clearTimeout(mp.joinTimer);
  mp.joinTimer = 0;
}

// A guest's connection on the host, under its peer id. An id that would
// pass for the host on the guests' pages is refused, and so is a connection
// beyond twice a full room; one that has not said hello when a guest's own
// join would time out is shut, so that silent ones cannot fill the room.
function acceptGuest(conn) {
  const id = conn.peer;
  const crowded = Object.keys(mp.conns).length >= CONNECTIONS_MAX && !mp.conns[id];
  if (!isPeerId(id) || id === HOST_KEY || crowded) { shutConnection(conn); return; }
  if (!guardConnection(conn, false)) return;
  mp.conns[id] = conn;
  conn.on('data', (raw) => { if (mp.conns[id] === conn) receiveSafely((m) => hostReceive(id, m), raw); });
  conn.on('close', () => { if (mp.conns[id] === conn) guestConnectionClosed(id); });
  conn.on('error', () => { /* ignored: a close follows */ });
  setTimeout(() => { if (mp.conns[id] === conn && !mp.welcomed.has(conn)) dropGuest(id); }, JOIN_TIMEOUT_MS);
}

export function forgetGuest(id) { delete mp.conns[id]; }

// A connection gets one welcome: true the first time a guest's connection asks.
export function claimWelcome(id) {
  const conn = mp.conns[id];
  if (!conn || mp.welcomed.has(conn)) return false;
  mp.welcomed.add(conn);
  return true;
}

// A guest the room cannot take after all: its page hears the close.
export function dropGuest(id) {
  const conn = mp.conns[id];
  forgetGuest(id);
  if (conn) shutConnection(conn);
}

export function mpLeaveRoom() {
  mp.leaving = true;
  mpSendAll({ t: 'bye', id: mp.myId });
  mpCleanup(true);
  toast(leftRoomText(), hasKeptGame() ? 4200 : 2600);
}

// Back outside a room. The fresh record goes in before the peer is
// destroyed, so the closings that destroying fires belong to no room.
export function mpCleanup(announce) {
  const old = mp;
  mp = freshRoom();
  clearTimeout(old.joinTimer);
  destroyPeer(old.peer);
  clearRemotes();
  setHostWorldEffects(null);
  hideRoomBox();
  mpPlayersText();
  updateHomeBtn();
  if (announce) mpStatus(ROOM_TEXT.left);
}

export function mpSendAll(msg) {
  mpSendAllBut(null, msg);
}

// Packed once for all: as host to every guest but one (or none), as guest to the host.
export function mpSendAllBut(exceptId, msg) {
  if (!mp.role) return;
  const bytes = packForSending(msg);
  if (mp.role === 'guest') sendPacked(mp.hostConn, bytes);
  else for (const id of Object.keys(mp.conns)) if (id !== exceptId) sendPacked(mp.conns[id], bytes);
}

export function mpSendBlock(x, y, z, type) {
  if (mp.role) mpSendAll({ t: 'block', x, y, z, type: type || '' });
}

// Yaw and walk phase as angles, as every page keeps them from peers.
export function mpMyState() {
  const p = player;
  return {
    t: 'pos', x: p.x, y: p.y, z: p.z, yaw: wrapAngle(p.yaw), walk: wrapPhase(p.walk),
    moving: horizontalSpeed(p) > WALKING_SPEED, form: formNow, link: isLink, size: p.size || 1, name: playerName, color: mp.myColor,
  };
}

// False when it did not go out (a closing connection, or a message that
// cannot be packed, told once on the console).
export function sendTo(conn, msg) {
  return sendPacked(conn, packForSending(msg));
}

function roomPeerId(code) { return ROOM_ID_PREFIX + code.toLowerCase(); }

function drawRoomCode() {
  let code = '';
  for (let i = 0; i < CODE_LENGTH; i++) code += CODE_ALPHABET[Math.floor(Math.random() * CODE_ALPHABET.length)];
  return code;
}

// On the signalling server the address chose, else the library's public one.
function newPeer(id) {
  try {
    mp.peer = newRoomPeer(id);
  } catch (e) {
    mp.peer = null;
  }
  return mp.peer;
}

function dropPeer() {
  const peer = mp.peer;
  mp.peer = null;
  destroyPeer(peer);
}

function destroyPeer(peer) {
  try {
    if (peer) peer.destroy();
  } catch (e) { /* already gone */ }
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
