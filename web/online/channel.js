// A room's data connections as this page takes them: every incoming message
// waits in the inbox, is checked (checkPacked) before PeerJS unpacks it (a
// long one, the welcome, is unpacked here in slices), chunked messages
// under way are bounded, offers and connections the room has no use for are
// refused or shut without a trace in the library's maps, and what this page
// sends is packed here and handed to the library's own sending.

import { queueIncoming, holdInbox } from './inbox.js';
import { checkPacked, checkPackedSteps, packMessage, unpackSteps } from './wire.js';
import { runInSlicesNow } from '../base/slices.js';
import { ID_TYPE } from '../world/catalogue.js';
import { W, D, H } from '../world/voxels.js';

const PEERJS_CHUNK_BYTES = 16300;      // PeerJS cuts anything longer into chunks of this size
const RAW_MAX_BYTES = 64 * 1024;       // one data-channel message: a chunk and its record
const MESSAGE_MAX_BYTES = 64 * 1024;   // every room message but a welcome is far smaller
const CHUNKED_PENDING_MAX = 2;         // an honest peer finishes one before it starts the next
// A connection's messages waiting in the inbox, each counted with this much
// besides its bytes: beyond the limit the peer sends faster than any game
// and is shut out.
const INBOX_ITEM_BYTES = 64;
const INBOX_MAX_BYTES = 4 * 1024 * 1024;
// A welcome may hold an edit for every cell of the world: a cell key
// ("191,21,191") and a block key, each with its type byte, and the players.
const LONGEST_BLOCK_KEY = Math.max(...ID_TYPE.filter(Boolean).map((k) => k.length));
const WELCOME_MAX_BYTES = W * D * H * (1 + 10 + 1 + LONGEST_BLOCK_KEY) + MESSAGE_MAX_BYTES;
// A long message whose last piece came this recently is still under way.
const CHUNKS_UNDER_WAY_MS = 3000;

// What failed to go out, each told once on the console.
const sendFailuresTold = new Set();
// connection -> its guard's state
const guarded = new WeakMap();

// Checks, then hands on to the library, every message of a connection the
// room keeps. `welcomeAllowed`: one message (the welcome from the host) may
// be as large as a whole world; any other is at most MESSAGE_MAX_BYTES. A
// connection without the library's binary receiving is shut instead.
export function guardConnection(conn, welcomeAllowed) {
  const unpack = conn._handleDataMessage, assemble = conn._handleChunk;
  if (conn.serialization !== 'binary' || typeof unpack !== 'function' || typeof assemble !== 'function') {
    shutConnection(conn);
    return false;
  }
  const state = {
    unpack, largeLeft: welcomeAllowed ? 1 : 0, queued: 0, closed: false,
    pending: new Map(), pendingBytes: 0, assembling: false, lastChunkAt: -Infinity, unpacking: false,
    heardAt: performance.now(),
  };
  guarded.set(conn, state);
  const peer = conn.provider;
  // From the data channel: queued. From the library's reassembly, inside
  // the reading of its last chunk: read at once.
  conn._handleDataMessage = function (ev) {
    if (state.assembling) { readMessage(this, state, ev, messageLimit(state)); return; }
    const bytes = receivedBytes(ev && ev.data);
    if (!bytes || bytes.length > RAW_MAX_BYTES || state.closed) return;
    state.heardAt = performance.now();
    const cost = bytes.length + INBOX_ITEM_BYTES;
    if (state.queued + cost > Math.max(INBOX_MAX_BYTES, messageLimit(state))) { shutConnection(this); return; }
    state.queued += cost;
    queueIncoming(() => {
      state.queued -= cost;
      if (!state.closed) readMessage(this, state, ev, RAW_MAX_BYTES);
    });
  };
  // Pieces of a long message: bounded here, put together by the library.
  conn._handleChunk = function (chunk) {
    if (state.assembling || !admitChunk(state, chunk)) return;
    state.lastChunkAt = performance.now();
    state.assembling = true;
    try {
      assemble.call(this, chunk);
    } finally {
      state.assembling = false;
    }
  };
  // What is still queued or under way goes with the connection, and so
  // does its entry in the library's map.
  conn.on('close', () => {
    state.closed = true;
    state.pending.clear();
    state.pendingBytes = 0;
    forgetEmptyEntry(peer, conn.peer);
  });
  return true;
}

// True while a long message (a welcome) is arriving or being unpacked.
export function receivingLong(conn) {
  const state = guarded.get(conn);
  return !!state && (state.unpacking || performance.now() - state.lastChunkAt < CHUNKS_UNDER_WAY_MS);
}

// When the connection last delivered anything (at arrival, however long
// it then waits in the inbox).
export function lastHeard(conn) {
  const state = guarded.get(conn);
  return state ? state.heardAt : -Infinity;
}

function messageLimit(state) {
  return state.largeLeft > 0 ? WELCOME_MAX_BYTES : MESSAGE_MAX_BYTES;
}

// One message, checked and then unpacked by the library, which hands it to
// the connection's "data" listeners (or a chunk of it to _handleChunk).
function readMessage(conn, state, ev, limit) {
  const bytes = receivedBytes(ev && ev.data);
  if (!bytes || bytes.length > limit) return;
  if (bytes.length > MESSAGE_MAX_BYTES) {
    state.largeLeft--;
    unpackLong(conn, state, bytes);
    return;
  }
  if (!checkPacked(bytes)) return;
  try {
    state.unpack.call(conn, ev);
  } catch (e) { /* a text the library cannot decode: dropped */ }
}

// A long message is checked and unpacked in slices, the inbox held
// meanwhile so that what came after it is read after it, and handed to
// the connection's "data" listeners as the library would.
function unpackLong(conn, state, bytes) {
  const release = holdInbox();
  state.unpacking = true;
  runInSlicesNow((function* unpacking() {
    try {
      if (!(yield* checkPackedSteps(bytes))) return;
      let value;
      try {
        value = yield* unpackSteps(bytes);
      } catch (e) {
        return;   // a text the library could not decode either: dropped
      }
      if (!state.closed && value !== null && !(typeof value === 'object' && value.__peerData)) conn.emit('data', value);
    } finally {
      state.unpacking = false;
      release();
    }
  })());
}

// A data channel delivers an ArrayBuffer; the library's reassembly a Uint8Array.
function receivedBytes(data) {
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (data instanceof Uint8Array) return data;
  return null;
}

// A chunk record { __peerData: message number, n, total, data } is kept
// when it fits: whole numbers, a piece not seen before, at most two
// messages under way and their pieces within the connection's limit.
function admitChunk(state, c) {
  const id = c && c.__peerData;
  if (!Number.isSafeInteger(id) || id < 1 || !Number.isSafeInteger(c.total) || !Number.isSafeInteger(c.n)) return false;
  if (c.n < 0 || c.n >= c.total || !(c.data instanceof ArrayBuffer) || c.data.byteLength > PEERJS_CHUNK_BYTES) return false;
  const limit = messageLimit(state);
  let msg = state.pending.get(id);
  if (!msg) {
    if (state.pending.size >= CHUNKED_PENDING_MAX || c.total > Math.ceil(limit / PEERJS_CHUNK_BYTES)) return false;
    msg = { total: c.total, seen: new Uint8Array(c.total), count: 0, bytes: 0 };
    state.pending.set(id, msg);
  }
  const size = c.data.byteLength;
  if (c.total !== msg.total || msg.seen[c.n] || state.pendingBytes + size > limit) return false;
  msg.seen[c.n] = 1;
  msg.count++;
  msg.bytes += size;
  state.pendingBytes += size;
  if (msg.count === msg.total) {
    state.pending.delete(id);
    state.pendingBytes -= msg.bytes;
  }
  return true;
}

// A connection the room does not keep: whatever it delivers is dropped
// unread, and it is closed, leaving nothing in the library's map.
export function shutConnection(conn) {
  const peer = conn.provider;
  conn._handleDataMessage = () => {};
  conn._handleChunk = () => {};
  try { conn.close(); } catch (e) { /* already gone */ }
  forgetEmptyEntry(peer, conn.peer);
}

export function destroyPeer(peer) {
  try {
    if (peer) peer.destroy();
  } catch (e) { /* already gone */ }
}

// The library keeps a list of connections per remote id and never lets go
// of the emptied list: a room that saw many come and go would keep them all.
function forgetEmptyEntry(peer, id) {
  const map = peer && peer._connections;
  if (!(map instanceof Map)) return;
  const list = map.get(id);
  if (Array.isArray(list) && list.length === 0) map.delete(id);
}

// The signalling server's offers to this peer pass admit(src) before the
// library makes anything of them: an offer of a data connection with a
// session description, from a peer the room would take (the host asks for
// one connection per id and the cap; a guest takes none). An answer or an
// ICE candidate counts only for a connection that exists: the library
// would keep the others for good. Anything the library cannot make of a
// server message (a browser out of peer connections) costs that message only.
export function gateOffers(peer, admit) {
  const handle = peer._handleMessage;
  if (typeof handle !== 'function') return;
  peer._handleMessage = function (message) {
    if (!passesGate(this, message, admit)) return;
    try {
      handle.call(this, message);
    } catch (e) { /* that message is lost; the connection it meant never opens */ }
  };
}

function passesGate(peer, message, admit) {
  const type = message && message.type, p = message && message.payload;
  if (type === 'OFFER') return isDataOffer(p) && admit(message.src);
  if (type !== 'ANSWER' && type !== 'CANDIDATE') return true;
  if (!p || !peer.getConnection(message.src, p.connectionId)) return false;
  return type === 'CANDIDATE' || isSessionDescription(p.sdp);
}

function isDataOffer(p) {
  return !!p && p.type === 'data' && p.serialization === 'binary' && typeof p.connectionId === 'string' && isSessionDescription(p.sdp);
}

function isSessionDescription(sdp) {
  return !!sdp && typeof sdp === 'object' && typeof sdp.type === 'string' && typeof sdp.sdp === 'string';
}

// Packed once, however many connections it goes to; null when it cannot be
// packed (told once on the console).
export function packForSending(msg) {
  try {
    return packMessage(msg);
  } catch (e) {
    tellSendFailure(msg, e);
    return null;
  }
}

// The library's own way out for packed bytes: whole, or in its chunks. A
// send to a closing connection is dropped, never raised; false when it did
// not go out.
export function sendPacked(conn, bytes) {
  if (!bytes || !conn || !conn.open) return false;
  try {
    if (bytes.byteLength > PEERJS_CHUNK_BYTES) conn._sendChunks(bytes);
    else conn._bufferedSend(bytes);
    return true;
  } catch (e) {
    tellSendFailure({ t: 'envio' }, e);
    return false;
  }
}

function tellSendFailure(msg, e) {
  const kind = (msg && typeof msg.t === 'string' ? msg.t : '?') + ': ' + String((e && e.message) || e);
  if (sendFailuresTold.has(kind)) return;
  sendFailuresTold.add(kind);
  console.warn('Sala: uma mensagem "' + kind + '" não pôde ser enviada.');
}
