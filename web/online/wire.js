// What travels on a room's data channels: PeerJS's default BinaryPack form.
// packMessage writes it without the library's packer, which recurses once
// per map entry and overflows the stack on a large world; checkPacked walks
// a received message, bounded by its length, before the library's unpacker
// trusts the counts it declares; unpackSteps reads a long checked message
// (a welcome) as the library does, in steps that may pause.

import { runAtOnce } from '../base/slices.js';
import { W, D, H } from '../world/voxels.js';

const PACK_DEPTH_MAX = 8;          // a welcome is three deep; nothing of ours is deeper
// No map or array of a room message holds more than the world has cells
// (a welcome's edits, at most one per cell).
const PACK_ENTRIES_MAX = W * D * H;
const PACK_KEPT_BYTES = 64 * 1024; // the writer's buffer is kept between messages up to this size
const PROTO_KEY = [...'__proto__'].map((c) => c.charCodeAt(0));
// Items checked or unpacked between two pauses of the steps.
const UNPACK_STEP_ITEMS = 4096;
const LARGE_MAP_ENTRIES = 4096;
const TEXT_RUN_MAX = 4096;   // characters handed to fromCharCode at once
const TEXT_SHORT = 24;       // shorter texts are put together character by character
// Scalars by type byte: how many bytes follow it.
const PACKED_SCALAR = {
  0xc0: 0, 0xc2: 0, 0xc3: 0, 0xca: 4, 0xcb: 8, 0xcc: 1, 0xcd: 2, 0xce: 4, 0xcf: 8, 0xd0: 1, 0xd1: 2, 0xd2: 4, 0xd3: 8,
};
// Types whose length follows them in 2 or 4 bytes: str, bin, array, map.
const PACKED_SIZED = {
  0xd8: ['str', 2], 0xd9: ['str', 4], 0xda: ['bin', 2], 0xdb: ['bin', 4],
  0xdc: ['array', 2], 0xdd: ['array', 4], 0xde: ['map', 2], 0xdf: ['map', 4],
};

const packEncoder = new TextEncoder();
const packScratch = new DataView(new ArrayBuffer(8));
// One writer for every message: a new buffer per message cost more than
// packing a small one.
const packOut = { bytes: new Uint8Array(4096), length: 0 };

// The bytes PeerJS's packer gives for a message of plain objects, arrays,
// texts, numbers, booleans and null, read back by any peer's unpacker as the
// same message. Two numbers differ in form only: a fraction goes out as the
// exact IEEE double, and an integer beyond 32 bits as a double too, where
// the library's own arithmetic can round. Anything else throws.
export function packMessage(value) {
  const out = packOut;
  out.length = 0;
  try {
    packValue(out, value, 0);
    return out.bytes.slice(0, out.length);
  } finally {
    if (out.bytes.length > PACK_KEPT_BYTES) out.bytes = new Uint8Array(4096);
  }
}

function packValue(out, v, depth) {
  if (depth > PACK_DEPTH_MAX) throw new Error('nested too deep to pack');
  if (typeof v === 'string') packString(out, v);
  else if (typeof v === 'number') packNumber(out, v);
  else if (typeof v === 'boolean') packByte(out, v ? 0xc3 : 0xc2);
  else if (v === null || v === undefined) packByte(out, 0xc0);
  else if (Array.isArray(v)) {
    packCount(out, v.length, 0x90, 0xdc);
    for (const item of v) packValue(out, item, depth + 1);
  } else if (isPlainRecord(v)) {
    const keys = Object.keys(v);
    packCount(out, keys.length, 0x80, 0xde);
    for (const k of keys) {
      packString(out, k);
      packValue(out, v[k], depth + 1);
    }
  } else {
    throw new Error('cannot pack ' + Object.prototype.toString.call(v));
  }
}

function isPlainRecord(v) {
  const proto = Object.getPrototypeOf(v);
  return proto === Object.prototype || proto === null;
}

function packRoom(out, n) {
  if (out.length + n <= out.bytes.length) return;
  let size = out.bytes.length * 2;
  while (size < out.length + n) size *= 2;
  const bigger = new Uint8Array(size);
  bigger.set(out.bytes.subarray(0, out.length));
  out.bytes = bigger;
}

function packByte(out, b) {
  if (out.length >= out.bytes.length) packRoom(out, 1);
  out.bytes[out.length++] = b;
}

// A type byte, then n big-endian in `bytes` bytes (1, 2 or 4).
function packTyped(out, type, n, bytes) {
  packByte(out, type);
  for (let shift = 8 * (bytes - 1); shift >= 0; shift -= 8) packByte(out, Math.floor(n / 2 ** shift) & 0xff);
}

// A count in the type byte up to 15, else the 16-bit type and the 32-bit one after it.
function packCount(out, n, small, type16) {
  if (n <= 0x0f) packByte(out, small + n);
  else if (n <= 0xffff) packTyped(out, type16, n, 2);
  else if (n <= 0xffffffff) packTyped(out, type16 + 1, n, 4);
  else throw new Error('too long to pack');
}

function packString(out, s) {
  if (isAscii(s)) {
    packCount(out, s.length, 0xb0, 0xd8);
    packRoom(out, s.length);
    for (let i = 0; i < s.length; i++) out.bytes[out.length++] = s.charCodeAt(i);
    return;
  }
  // At most three UTF-8 bytes per UTF-16 unit, written after room for the
  // longest header and moved down to the header actually used.
  packRoom(out, 5 + 3 * s.length);
  const at = out.length + 5;
  const n = packEncoder.encodeInto(s, out.bytes.subarray(at)).written;
  packCount(out, n, 0xb0, 0xd8);
  out.bytes.copyWithin(out.length, at, at + n);
  out.length += n;
}

// Keys, kinds and cell keys: one byte a character, written without the
// encoder, whose every call costs more than a short text.
function isAscii(s) {
  for (let i = 0; i < s.length; i++) if (s.charCodeAt(i) > 0x7f) return false;
  return true;
}

function packNumber(out, v) {
  if (!Number.isFinite(v)) throw new Error('cannot pack ' + v);
  if (Math.floor(v) !== v || v < -0x80000000 || v > 0xffffffff) {
    packScratch.setFloat64(0, v);
    packByte(out, 0xcb);
    for (let i = 0; i < 8; i++) packByte(out, packScratch.getUint8(i));
  } else if (v >= -0x20 && v <= 0x7f) packByte(out, v & 0xff);
  else if (v >= 0 && v <= 0xff) packTyped(out, 0xcc, v, 1);
  else if (v >= -0x80 && v < 0) packTyped(out, 0xd0, v & 0xff, 1);
  else if (v >= 0 && v <= 0xffff) packTyped(out, 0xcd, v, 2);
  else if (v >= -0x8000 && v < 0) packTyped(out, 0xd1, v & 0xffff, 2);
  else if (v >= 0) packTyped(out, 0xce, v, 4);
  else packTyped(out, 0xd2, v >>> 0, 4);
}

// True when the bytes hold exactly one message whose every declared length
// and count fits in the bytes that follow it, at most PACK_DEPTH_MAX deep
// and PACK_ENTRIES_MAX entries wide, with text keys only (never
// "__proto__") and only the types the library writes. One pass over the
// bytes at most, whatever they declare.
export function checkPacked(bytes) {
  return runAtOnce(checkPackedSteps(bytes));
}

// The same in steps that may pause (yield) every few thousand items: a long
// message (a welcome) is checked in slices.
export function* checkPackedSteps(bytes) {
  const end = bytes.length;
  const outerItems = [], outerMap = [];
  let pos = 0, items = 1, inMap = false, seen = 0;
  for (;;) {
    if (++seen % UNPACK_STEP_ITEMS === 0) yield;
    if (items === 0) {
      if (!outerItems.length) return pos === end;
      items = outerItems.pop();
      inMap = outerMap.pop();
      continue;
    }
    if (pos >= end) return false;
    // A map holds key, value, key, value…: an even number left means a key is next.
    const isKey = inMap && items % 2 === 0;
    items--;
    const item = packedItem(bytes, pos);
    if (!item || pos + item.head > end) return false;
    if (isKey && (item.kind !== 'str' || isProtoKey(bytes, pos + item.head, item.size))) return false;
    pos += item.head;
    if (item.kind === 'array' || item.kind === 'map') {
      const count = item.kind === 'map' ? 2 * item.size : item.size;
      // Every item takes at least one byte.
      if (count > end - pos || item.size > PACK_ENTRIES_MAX || outerItems.length >= PACK_DEPTH_MAX) return false;
      outerItems.push(items);
      outerMap.push(inMap);
      items = count;
      inMap = item.kind === 'map';
    } else {
      pos += item.size;
      if (pos > end) return false;
    }
  }
}

// The item starting at pos: its kind, the bytes of its head (type byte and
// length) and its size (bytes of a text or binary, entries of an array or
// map, the bytes of a scalar); null for a type the library never writes.
function packedItem(bytes, pos) {
  const t = bytes[pos];
  if (t < 0x80 || t >= 0xe0) return { kind: 'int', head: 1, size: 0 };
  if (t <= 0x8f) return { kind: 'map', head: 1, size: t & 0x0f };
  if (t <= 0x9f) return { kind: 'array', head: 1, size: t & 0x0f };
  if (t <= 0xaf) return { kind: 'bin', head: 1, size: t & 0x0f };
  if (t <= 0xbf) return { kind: 'str', head: 1, size: t & 0x0f };
  if (Object.hasOwn(PACKED_SCALAR, t)) return { kind: 'scalar', head: 1, size: PACKED_SCALAR[t] };
  if (!Object.hasOwn(PACKED_SIZED, t)) return null;
  const [kind, n] = PACKED_SIZED[t];
  let size = 0;
  for (let i = 1; i <= n; i++) size = size * 256 + (bytes[pos + i] === undefined ? NaN : bytes[pos + i]);
  return Number.isNaN(size) ? null : { kind, head: 1 + n, size };
}

function isProtoKey(bytes, at, size) {
  return size === PROTO_KEY.length && PROTO_KEY.every((c, i) => bytes[at + i] === c);
}

// The value of checked bytes (checkPacked), as the library's unpacker gives
// it: a generator that pauses (yields) every few thousand items and returns
// the value. Texts are decoded as the library decodes them, byte by byte.
// A map of more entries than LARGE_MAP_ENTRIES (a welcome's edits alone)
// comes back as a Map, in the order sent: it is then read entry by entry,
// without gathering its keys first.
export function* unpackSteps(bytes) {
  const r = { bytes, pos: 0, items: 0 };
  const value = yield* unpackItem(r);
  return value;
}

function* unpackItem(r) {
  const t = r.bytes[r.pos];
  if (isContainerType(t)) return yield* unpackContainer(r);
  return unpackScalar(r);
}

function isContainerType(t) {
  return (t >= 0x80 && t <= 0x9f) || (t >= 0xdc && t <= 0xdf);
}

// A map or an array, filled item by item; a nested one is read through.
function* unpackContainer(r) {
  const item = packedItem(r.bytes, r.pos);
  r.pos += item.head;
  const isMap = item.kind === 'map', large = isMap && item.size > LARGE_MAP_ENTRIES;
  const out = large ? new Map() : isMap ? {} : new Array(item.size);
  for (let i = 0; i < item.size; i++) {
    if (++r.items % UNPACK_STEP_ITEMS === 0) yield;
    const key = isMap ? unpackScalar(r) : i;
    const value = isContainerType(r.bytes[r.pos]) ? yield* unpackContainer(r) : unpackScalar(r);
    if (large) out.set(key, value);
    else out[key] = value;
  }
  return out;
}

function unpackScalar(r) {
  const b = r.bytes, t = b[r.pos];
  if (t < 0x80) { r.pos++; return t; }
  if (t >= 0xe0) { r.pos++; return t - 0x100; }
  const item = packedItem(b, r.pos);
  const at = r.pos + item.head;
  r.pos = at + item.size;
  if (item.kind === 'str') return unpackText(b, at, item.size);
  if (item.kind === 'bin') return b.buffer.slice(b.byteOffset + at, b.byteOffset + at + item.size);
  if (t === 0xc0) return null;
  if (t === 0xc2 || t === 0xc3) return t === 0xc3;
  if (t === 0xca) return unpackFloat(readUint(b, at, 4));
  if (t === 0xcb) return unpackDouble(readUint(b, at, 4), readUint(b, at + 4, 4));
  const n = readUint(b, at, item.size);
  const signed = t >= 0xd0;
  return signed && n >= 2 ** (8 * item.size - 1) ? n - 2 ** (8 * item.size) : n;
}

function readUint(b, at, size) {
  let n = 0;
  for (let i = 0; i < size; i++) n = n * 256 + b[at + i];
  return n;
}

// The library's own reading of UTF-8, where a byte below 0xa0 is one
// character: runs of those (keys, kinds, cell keys) are taken whole.
function unpackText(b, at, size) {
  const end = at + size;
  let i = at;
  while (i < end && b[i] < 0xa0) i++;
  if (i === end) return textOfBytes(b, at, end);
  let s = textOfBytes(b, at, i);
  while (i < end) {
    const c = b[i];
    let code;
    if (c < 0xa0) {
      code = c;
      i++;
    } else if ((c ^ 0xc0) < 0x20) {
      code = ((c & 0x1f) << 6) | (b[i + 1] & 0x3f);
      i += 2;
    } else if ((c ^ 0xe0) < 0x10) {
      code = ((c & 0x0f) << 12) | ((b[i + 1] & 0x3f) << 6) | (b[i + 2] & 0x3f);
      i += 3;
    } else {
      code = ((c & 0x07) << 18) | ((b[i + 1] & 0x3f) << 12) | ((b[i + 2] & 0x3f) << 6) | (b[i + 3] & 0x3f);
      i += 4;
    }
    s += String.fromCodePoint(code);
  }
  return s;
}

function textOfBytes(b, from, to) {
  let s = '';
  if (to - from <= TEXT_SHORT) {
    for (let i = from; i < to; i++) s += String.fromCharCode(b[i]);
    return s;
  }
  for (let i = from; i < to; i += TEXT_RUN_MAX) s += String.fromCharCode.apply(null, b.subarray(i, Math.min(to, i + TEXT_RUN_MAX)));
  return s;
}

// IEEE numbers as the library works them out (a zero's sign, infinities
// and NaN come out as it makes them).
function unpackFloat(u) {
  const sign = u >> 31, exp = ((u >> 23) & 0xff) - 127, fraction = (u & 0x7fffff) | 0x800000;
  return (sign === 0 ? 1 : -1) * fraction * 2 ** (exp - 23);
}

function unpackDouble(h, l) {
  const sign = h >> 31, exp = ((h >> 20) & 0x7ff) - 1023, hfrac = (h & 0xfffff) | 0x100000;
  return (sign === 0 ? 1 : -1) * (hfrac * 2 ** (exp - 20) + l * 2 ** (exp - 52));
}
