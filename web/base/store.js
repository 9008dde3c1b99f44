// The browser's database (IndexedDB), for what local storage has no room
// for: one database holding one store of records. openStore opens it once;
// then reads, and writes in which every request of one call lands together
// or none does. A database that cannot be opened, or fails, leaves the
// game to local storage alone.

const DB_NAME = 'tramontilia';
const DB_VERSION = 1;
const RECORDS = 'registros';
// A database that has not opened by then counts as missing (a browser may
// leave the request hanging, as some private modes do).
const OPEN_TIMEOUT_MS = 4000;
// A read or write not finished by then is taken as failed; a write that
// lands later anyway is written again, which changes nothing.
const WORK_TIMEOUT_MS = 8000;

let db = null;
let opening = null;

// Resolves with true once the database is open, false when there is none.
export function openStore() {
  if (!opening) opening = new Promise(tryOpen);
  return opening;
}

function tryOpen(resolve) {
  let settled = false;
  const settle = (d) => {
    if (settled) { if (d) d.close(); return; }
    settled = true;
    db = d;
    resolve(!!d);
  };
  setTimeout(() => settle(null), OPEN_TIMEOUT_MS);
  try {
    const req = indexedDB.open(DB_NAME, DB_VERSION);
    req.onupgradeneeded = () => {
      if (!req.result.objectStoreNames.contains(RECORDS)) req.result.createObjectStore(RECORDS);
    };
    req.onsuccess = () => {
      const d = req.result;
      // A newer version of the page wants the database: let it have it.
      d.onversionchange = () => { d.close(); if (db === d) db = null; };
      settle(d);
    };
    req.onerror = () => settle(null);
  } catch (e) {
    settle(null);
  }
}

// One transaction over the records: issue(records, keep) makes its
// requests, keep(value) names the answer. Resolves with { ok, value }.
function transact(mode, issue) {
  return new Promise((resolve) => {
    let settled = false, value;
    const settle = (ok) => { if (!settled) { settled = true; resolve({ ok, value }); } };
    if (!db) { settle(false); return; }
    const timer = setTimeout(() => settle(false), WORK_TIMEOUT_MS);
    let tx = null;
    try {
      tx = db.transaction(RECORDS, mode);
      tx.oncomplete = () => { clearTimeout(timer); settle(true); };
      tx.onerror = tx.onabort = () => { clearTimeout(timer); settle(false); };
      issue(tx.objectStore(RECORDS), (v) => { value = v; });
    } catch (e) {
      // Requests made before the failure must not land without the rest.
      try { if (tx) tx.abort(); } catch (e2) { /* already over */ }
      clearTimeout(timer);
      settle(false);
    }
  });
}

// The record under key (undefined when there is none); null when the
// database could not be read.
export async function readRecord(key) {
  const r = await transact('readonly', (records, keep) => {
    const q = records.get(key);
    q.onsuccess = () => keep(q.result);
  });
  return r.ok ? r.value : null;
}

// The records under each of the keys (undefined where there is none), one
// request each, so that the page takes them in as many short tasks rather
// than in one long one; null on a failure.
export async function readEach(keys) {
  const r = await transact('readonly', (records, keep) => {
    const out = new Array(keys.length);
    keep(out);
    keys.forEach((key, i) => {
      const q = records.get(key);
      q.onsuccess = () => { out[i] = q.result; };
    });
  });
  return r.ok ? r.value : null;
}

// The keys from lower to upper; null on a failure.
export async function readKeys(lower, upper) {
  const r = await transact('readonly', (records, keep) => {
    const q = records.getAllKeys(IDBKeyRange.bound(lower, upper));
    q.onsuccess = () => keep(q.result);
  });
  return r.ok ? r.value : null;
}

// One write: issue(records) puts and deletes (and may read to merge) as it
// likes; resolves with true once all of it is stored, false when none is.
export async function writeRecords(issue) {
  return (await transact('readwrite', (records) => issue(records))).ok;
}

// Deletes every record from lower to upper, inside a write.
export function deleteRange(records, lower, upper) {
  records.delete(IDBKeyRange.bound(lower, upper));
}

// Asks the browser to keep the game's storage under pressure, where it
// offers that; once a page is enough.
let persistAsked = false;

export function askPersistentStorage() {
  if (persistAsked) return;
  persistAsked = true;
  try {
    const s = navigator.storage;
    if (!s || typeof s.persist !== 'function') return;
    const asked = s.persisted().then((yes) => (yes ? true : s.persist()));
    asked.catch(() => {});
  } catch (e) { /* not offered here */ }
}
