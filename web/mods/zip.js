// ZIP archives in memory: writing stored entries (makeZipBlob, crc32) and
// reading stored or deflated ones (zipEntries, entryBytes) within limits.
// Read errors carry a code (err.code); `fatal` ones end a whole import.

const ZIP_SIG_LOCAL = 0x04034b50;
const ZIP_SIG_CENTRAL = 0x02014b50;
const ZIP_SIG_END = 0x06054b50;
const ZIP_LOCAL_SIZE = 30;
const ZIP_CENTRAL_SIZE = 46;
const ZIP_END_SIZE = 22;
const ZIP_END_SCAN = 65557;           // the end record plus the longest comment
const ZIP_VERSION = 20;
const ZIP_FLAG_UTF8 = 0x0800;
const ZIP_DATE_1980 = 0x21;           // 1 January 1980, the first date ZIP knows
const ZIP_STORED = 0;
const ZIP_DEFLATED = 8;

const MIB = 1024 * 1024;
export const ZIP_MAX_FILE = 8 * MIB;
const ZIP_MAX_ENTRIES = 100;
const ZIP_MAX_ENTRY = 2 * MIB;
const ZIP_MAX_DECLARED = 8 * MIB;
// One import, every nesting level together: entries may share their data
// and nesting multiplies them, so the per-archive limits alone do not bound
// the work.
const IMPORT_MAX_BYTES = 32 * MIB;
const IMPORT_MAX_ENTRIES = 1000;
// Deflated data goes to the inflater in small slices, each pulled only when
// the output so far has been read: one slice can grow about a thousandfold,
// and the inflater finishes a slice before the limit can stop it.
const INFLATE_SLICE = 4096;

let crcTable = null;

function crc32(bytes) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let crc = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function zipError(code, fatal) {
  const err = new Error(code);
  err.code = code;
  if (fatal) err.fatal = true;
  return err;
}

function utf8Bytes(data) {
  return typeof data === 'string' ? new TextEncoder().encode(data) : new Uint8Array(data);
}

// files: [{ name, data }] with data a text or bytes; every entry stored.
export function makeZipBlob(files) {
  const parts = [];
  const central = [];
  let offset = 0;
  for (const f of files) {
    const name = utf8Bytes(f.name);
    const data = utf8Bytes(f.data);
    const crc = crc32(data);
    const local = new DataView(new ArrayBuffer(ZIP_LOCAL_SIZE));
    local.setUint32(0, ZIP_SIG_LOCAL, true);
    local.setUint16(4, ZIP_VERSION, true);
    local.setUint16(6, ZIP_FLAG_UTF8, true);
    local.setUint16(8, ZIP_STORED, true);
    local.setUint16(10, 0, true);
    local.setUint16(12, ZIP_DATE_1980, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, data.length, true);
    local.setUint32(22, data.length, true);
    local.setUint16(26, name.length, true);
    local.setUint16(28, 0, true);
    parts.push(local, name, data);

    const dir = new DataView(new ArrayBuffer(ZIP_CENTRAL_SIZE));
    dir.setUint32(0, ZIP_SIG_CENTRAL, true);
    dir.setUint16(4, ZIP_VERSION, true);
    dir.setUint16(6, ZIP_VERSION, true);
    dir.setUint16(8, ZIP_FLAG_UTF8, true);
    dir.setUint16(10, ZIP_STORED, true);
    dir.setUint16(12, 0, true);
    dir.setUint16(14, ZIP_DATE_1980, true);
    dir.setUint32(16, crc, true);
    dir.setUint32(20, data.length, true);
    dir.setUint32(24, data.length, true);
    dir.setUint16(28, name.length, true);
    // extra and comment lengths, disk, attributes: all zero
    dir.setUint32(42, offset, true);
    central.push(dir, name);
    offset += ZIP_LOCAL_SIZE + name.length + data.length;
  }
  const dirSize = central.reduce((n, p) => n + p.byteLength, 0);
  const end = new DataView(new ArrayBuffer(ZIP_END_SIZE));
  end.setUint32(0, ZIP_SIG_END, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, dirSize, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end], { type: 'application/octet-stream' });
}

// What one import may still spend, shared by every archive nested in it.
export function newImportBudget() {
  return { entries: 0, bytes: 0 };
}

function spendEntries(budget, n) {
  if (!budget) return;
  budget.entries += n;
  if (budget.entries > IMPORT_MAX_ENTRIES) throw zipError('zip-grande', true);
}

function spendBytes(budget, n) {
  if (!budget) return;
  budget.bytes += n;
  if (budget.bytes > IMPORT_MAX_BYTES) throw zipError('zip-grande', true);
}

// The end record: the last signature whose comment reaches exactly to the
// end of the file.
function findZipEnd(bytes, view) {
  const stop = Math.max(0, bytes.length - ZIP_END_SCAN);
  for (let p = bytes.length - ZIP_END_SIZE; p >= stop; p--) {
    if (view.getUint32(p, true) === ZIP_SIG_END && p + ZIP_END_SIZE + view.getUint16(p + 20, true) === bytes.length) return p;
  }
  return -1;
}

// bytes → [{ name, method, size, data, budget }]; data is the entry's raw
// (possibly compressed) bytes. Flags, dates, CRCs and descriptors are ignored.
export function zipEntries(bytes, budget) {
  if (bytes.length < ZIP_END_SIZE) throw zipError('zip-pequeno');
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = findZipEnd(bytes, view);
  if (end < 0) throw zipError('nao-e-zip');
  const count = view.getUint16(end + 10, true);
  let p = view.getUint32(end + 16, true);
  if (count > ZIP_MAX_ENTRIES || p >= bytes.length) throw zipError('zip-estranho');
  spendEntries(budget, count);
  const names = new TextDecoder('utf-8');
  const entries = [];
  let declared = 0;
  for (let i = 0; i < count; i++) {
    if (p + ZIP_CENTRAL_SIZE > bytes.length || view.getUint32(p, true) !== ZIP_SIG_CENTRAL) throw zipError('zip-quebrado');
    const method = view.getUint16(p + 10, true);
    const csize = view.getUint32(p + 20, true);
    const usize = view.getUint32(p + 24, true);
    const nameLen = view.getUint16(p + 28, true);
    const extraLen = view.getUint16(p + 30, true);
    const commentLen = view.getUint16(p + 32, true);
    const local = view.getUint32(p + 42, true);
    if (p + ZIP_CENTRAL_SIZE + nameLen > bytes.length) throw zipError('zip-quebrado');
    const name = names.decode(bytes.subarray(p + ZIP_CENTRAL_SIZE, p + ZIP_CENTRAL_SIZE + nameLen));
    declared += usize;
    if (usize > ZIP_MAX_ENTRY || declared > ZIP_MAX_DECLARED) throw zipError('zip-grande');
    if (local + ZIP_LOCAL_SIZE > bytes.length || view.getUint32(local, true) !== ZIP_SIG_LOCAL) throw zipError('zip-quebrado');
    const start = local + ZIP_LOCAL_SIZE + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    if (start + csize > bytes.length) throw zipError('zip-quebrado');
    entries.push({ name, method, size: usize, data: bytes.subarray(start, start + csize), budget });
    p += ZIP_CENTRAL_SIZE + nameLen + extraLen + commentLen;
  }
  return entries;
}

// An entry's contents: stored bytes as they are, deflated ones inflated by
// the browser, stopping as soon as the output passes the entry limit.
export async function entryBytes(entry) {
  if (entry.method === ZIP_STORED) {
    if (entry.data.length > ZIP_MAX_ENTRY) throw zipError('zip-grande');
    spendBytes(entry.budget, entry.data.length);
    return entry.data;
  }
  if (entry.method !== ZIP_DEFLATED) throw zipError('zip-metodo');
  let stream;
  try {
    stream = new DecompressionStream('deflate-raw');
  } catch (e) {
    throw zipError('sem-deflate', true);
  }
  const data = entry.data;
  let fed = 0;
  const source = new ReadableStream({
    pull(ctrl) {
      if (fed >= data.length) { ctrl.close(); return; }
      ctrl.enqueue(data.slice(fed, fed + INFLATE_SLICE));
      fed += INFLATE_SLICE;
    },
  }, { highWaterMark: 0 });
  const reader = source.pipeThrough(stream).getReader();
  const chunks = [];
  let total = 0;
  try {
    for (;;) {
      let step;
      try {
        step = await reader.read();
      } catch (e) {
        throw zipError('zip-quebrado');
      }
      if (step.done) break;
      total += step.value.length;
      spendBytes(entry.budget, step.value.length);
      if (total > ZIP_MAX_ENTRY) throw zipError('zip-grande');
      chunks.push(step.value);
    }
  } catch (err) {
    reader.cancel().catch(() => {});
    throw err;
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const c of chunks) { out.set(c, at); at += c.length; }
  return out;
}
