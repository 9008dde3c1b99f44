// A room's data connections as this page takes them: every incoming message
// waits in the inbox, is checked (checkPacked) before PeerJS unpacks it,
// chunked messages under way are bounded, connections the room has no use
// for are shut, and what this page sends is packed here and handed to the
// library's own sending.

import { queueIncoming } from './inbox.js';
import { checkPacked, packMessage } from './wire.js';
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

// What failed to go out, each told once on the console.
const sendFailuresTold = new Set();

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
    pending: new Map(), pendingBytes: 0, assembling: false,
  };
  // From the data channel: queued. From the library's reassembly, inside
  // the reading of its last chunk: read at once.
  conn._handleDataMessage = function (ev) {
    if (state.assembling) { readMessage(this, state, ev, messageLimit(state)); return; }
    const bytes = receivedBytes(ev && ev.data);
    if (!bytes || bytes.length > RAW_MAX_BYTES || state.closed) return;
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
    state.assembling = true;
    try {
      assemble.call(this, chunk);
    } finally {
      state.assembling = false;
    }
  };
  // What is still queued or under way goes with the connection.
  conn.on('close', () => {
    state.closed = true;
    state.pending.clear();
    state.pendingBytes = 0;
  });
  return true;
}

function messageLimit(state) {
  return state.largeLeft > 0 ? WELCOME_MAX_BYTES : MESSAGE_MAX_BYTES;
}

// One message, checked and then unpacked by the library, which hands it to
// the connection's "data" listeners (or a chunk of it to _handleChunk).
function readMessage(conn, state, ev, limit) {
  const bytes = receivedBytes(ev && ev.data);
  if (!bytes || bytes.length > limit || !checkPacked(bytes)) return;
  if (bytes.length > MESSAGE_MAX_BYTES) state.largeLeft--;
  try {
    state.unpack.call(conn, ev);
  } catch (e) { /* a text the library cannot decode: dropped */ }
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
// unread, and it is closed.
export function shutConnection(conn) {
  conn._handleDataMessage = () => {};
  conn._handleChunk = () => {};
  try { conn.close(); } catch (e) { /* already gone */ }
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
