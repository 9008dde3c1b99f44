// Where the edits map is kept between visits. Local storage holds, under
// EDITS_KEY, the edits not yet in the database: a small world whole (as
// older versions kept it) or a big one's latest changes, written at once,
// also as the page goes. The database (base/store.js) holds the rest: one
// record per chunk of a world slot, an edits map of that chunk's cells
// (one more for members that write no cell), and one pointer record
// naming the game's slot and the slot of a game kept aside for a room, so
// that keeping a game aside or bringing it back moves no edits. OWNER_KEY
// names the slot the local edits belong to: local edits left from a slot
// given up are never put on another.
//
// Every database write lands whole or not at all; local edits are held
// back while the database has not yet taken a change of slot, so that
// what is stored is always one world. Entry points: readStoredWorld and
// adoptStoredWorld at start-up, saveWorld (the edits saver's write),
// saveWorldNow, keepWorldAside and the kept world's readKeptWorld and
// takeBackKeptWorld.

import { holdsGame } from '../base/one-tab.js';
import { noteSaved } from '../base/save-trouble.js';
import { runInSlices } from '../base/slices.js';
import {
  openStore, readRecord, readEach, readKeys, writeRecords, deleteRange,
} from '../base/store.js';
import { CHUNK_SHIFT, CHUNKS_X, CHUNKS_Z } from './chunks.js';
import { inWorld } from './voxels.js';

export const EDITS_KEY = 'tramontilia-edits-v1';
const OWNER_KEY = 'tramontilia-mundo-v1';
const POINTER_KEY = 'jogo';
const WORLD_RECORD = 'mundo';
const ODD_RECORD = -1;             // members that write no cell
const SLOT_MAX = 40;               // characters of a slot name
// Local edits beyond this many characters go to the database instead: a
// write of local storage rewrites all of it, and its room is shared.
const LOCAL_MAX_CHARS = 256 * 1024;
const EDIT_MIN_CHARS = 12;         // the shortest member, "0,0,0":"", with its comma
const MEMBERS_PER_SLICE = 4096;
// A database write that failed is tried again after these waits.
const RETRY_MS = [2000, 5000, 15000, 60000];

// The live map and its size, handed in by edits.js.
let liveMap = () => ({});
let liveCount = () => 0;

let storeOn = false;        // the database opened and was read: saving goes through it
let worldSaving = true;     // false when what is stored could not be read: nothing is written over it
let gameSlot = '';          // the slot the live map is saved to
let stored = null;          // the pointer as the database holds it (or will, before its first write)
let pointerInDb = false;
let wanted = null;          // the pointer as the game needs it
let slotsInDb = new Set();  // slots the database holds records of
let ownerSlot = '';         // the slot OWNER_KEY names
let pendingAll = true;      // nothing of the live map is in the database yet
let pending = new Set();    // members changed since the database last took the live map
let slotReset = false;      // the live map replaced the slot's: its records go first
let resetCount = 0;
let awaitingNewMap = false; // kept aside, the live map is still the old game's until cleared
let inFlight = null;        // { slot, all, keys } of the live map, in the write under way
let keptItems = [];         // [{ slot, map, keys }] a kept game's edits not yet in the database
let flushing = false;
let again = null;           // { live } of a write asked for while one was under way
let waiting = [];           // resolvers for the next write to start
let failedWrites = 0;
let retryTimer = 0;
let localOk = true;

export function watchLiveEdits(map, count) {
  liveMap = map;
  liveCount = count;
}

// A slot name of its own for a new world slot.
function newSlot() {
  return 'm' + Date.now().toString(36) + Math.floor(Math.random() * 1e9).toString(36);
}

function isSlot(v) {
  return typeof v === 'string' && v.length > 0 && v.length <= SLOT_MAX;
}

// The pointer record from the database, checked, or null.
function checkPointer(raw) {
  if (!raw || typeof raw !== 'object' || !isSlot(raw.mundo)) return null;
  const k = raw.guardado;
  const kept = k && typeof k === 'object' && isSlot(k.mundo) && k.mundo !== raw.mundo ? { mundo: k.mundo, progresso: k.progresso } : null;
  return { mundo: raw.mundo, guardado: kept };
}

const slotRange = (slot) => [[WORLD_RECORD, slot], [WORLD_RECORD, slot, []]];
const RECORD_INDEXES = [ODD_RECORD, ...Array.from({ length: CHUNKS_X * CHUNKS_Z }, (_, i) => i)];

// A slot's records, as texts in record order; null when unreadable.
async function readSlot(slot) {
  const values = await readEach(RECORD_INDEXES.map((b) => [WORLD_RECORD, slot, b]));
  return values && values.filter((v) => typeof v === 'string');
}

// What start-up needs of the stored world, read beside generation:
// { store, broken, pointer, records (texts), slots, local (text or null), owner }.
export async function readStoredWorld() {
  const out = { store: await openStore(), broken: false, pointer: null, records: [], slots: new Set(), local: null, owner: '' };
  try {
    out.local = localStorage.getItem(EDITS_KEY);
    out.owner = localStorage.getItem(OWNER_KEY) || '';
  } catch (e) { /* nothing stored here */ }
  if (!out.store) return out;
  const raw = await readRecord(POINTER_KEY);
  const keys = await readKeys([WORLD_RECORD], [WORLD_RECORD, []]);
  out.pointer = raw === undefined ? null : checkPointer(raw);
  if (raw === null || keys === null || (raw !== undefined && !out.pointer)) {
    out.broken = true;
    return out;
  }
  for (const k of keys) out.slots.add(k[1]);
  if (out.pointer) {
    const records = await readSlot(out.pointer.mundo);
    if (records === null) out.broken = true;
    else out.records = records;
    // Local edits of another slot are left from a change of slot.
    if (out.owner !== out.pointer.mundo) out.local = null;
  }
  return out;
}

// The stored world has been put back (localKeys: the members of its local
// edits): saving follows it from here on.
export function adoptStoredWorld(s, localKeys) {
  storeOn = s.store && !s.broken;
  worldSaving = !s.broken;
  gameSlot = s.pointer ? s.pointer.mundo : newSlot();
  stored = s.pointer || { mundo: gameSlot, guardado: null };
  pointerInDb = !!s.pointer;
  wanted = { mundo: stored.mundo, guardado: stored.guardado };
  slotsInDb = s.slots;
  ownerSlot = s.owner;
  pendingAll = !s.pointer;
  pending = new Set(s.pointer ? localKeys : []);
  slotReset = false;
  awaitingNewMap = false;
  inFlight = null;
  keptItems = [];
  again = null;
}

// A member changed in the live map.
export function noteEdit(key) {
  if (!pendingAll) pending.add(key);
}

// The live map was cleared for another world: it replaces the slot's
// records with the next database write.
export function replaceLiveWorld() {
  pendingAll = true;
  pending = new Set();
  if (awaitingNewMap) { awaitingNewMap = false; return; }
  slotReset = true;
  resetCount++;
}

// The live map as local storage would hold it: all of it, or the members
// not yet in the database.
function liveAll() {
  return pendingAll || (inFlight !== null && inFlight.slot === gameSlot && inFlight.all);
}

function liveDelta(map) {
  const out = {};
  const add = (k) => { if (typeof map[k] === 'string') out[k] = map[k]; };
  pending.forEach(add);
  if (inFlight && inFlight.slot === gameSlot) inFlight.keys.forEach(add);
  return out;
}

// Local edits may be written while the database holds the game's slot as
// the live map's: not before a change of slot, or a replaced world, is in.
function localAllowed() {
  if (!storeOn) return true;
  const oldRecords = slotReset && (slotsInDb.has(gameSlot) || (inFlight !== null && inFlight.slot === gameSlot));
  return !awaitingNewMap && !oldRecords && wanted.mundo === stored.mundo;
}

// Too many waiting members for local storage, whatever their text.
function tooBigForLocal() {
  const waiting = liveAll() ? liveCount() : pending.size + (inFlight !== null && inFlight.slot === gameSlot ? inFlight.keys.size : 0);
  return waiting * EDIT_MIN_CHARS > LOCAL_MAX_CHARS;
}

// The live map's waiting members into local storage; false when they did
// not go (too many for it, refused, or not allowed yet).
function saveLocally(leaving) {
  if (!localAllowed()) return false;
  const bounded = storeOn && !leaving;
  if (bounded && tooBigForLocal()) return false;
  const map = liveMap();
  const text = JSON.stringify(liveAll() ? map : liveDelta(map));
  if (bounded && text.length > LOCAL_MAX_CHARS) return false;
  if (!takeLocalForSlot()) return false;
  try {
    if (text === '{}') localStorage.removeItem(EDITS_KEY);
    else localStorage.setItem(EDITS_KEY, text);
    return true;
  } catch (e) {
    return false;
  }
}

// Once the database names a slot, the local edits are that slot's: the old
// ones go before OWNER_KEY names the new slot.
function takeLocalForSlot() {
  if (!pointerInDb || ownerSlot === gameSlot) return true;
  try {
    localStorage.removeItem(EDITS_KEY);
    localStorage.setItem(OWNER_KEY, gameSlot);
  } catch (e) {
    return false;
  }
  ownerSlot = gameSlot;
  return true;
}

// Local edits that may be older than the database's: gone.
function dropLocal() {
  if (!pointerInDb) return;
  try { localStorage.removeItem(EDITS_KEY); } catch (e) { /* unreadable either way */ }
}

// The edits saver's write: local storage when it takes the waiting
// members, else the database. Leaving (the page goes or hides), size is no
// reason to hold back: the database may not finish.
export function saveWorld(leaving) {
  if (!holdsGame || awaitingNewMap) return;
  // What is stored could not be read: it is not written over, and the
  // player hears that this game is not being kept.
  if (!worldSaving) { noteSaved('mundo', false); return; }
  localOk = saveLocally(leaving === true);
  if (localOk && !keptItems.length) { noteSaved('mundo', true); return; }
  if (!storeOn) { noteSaved('mundo', false); return; }
  flushWorld(!localOk && localAllowed());
}

// Everything of the live world stored now; resolves with true once it is.
export function saveWorldNow() {
  if (!holdsGame) return Promise.resolve(true);
  if (!worldSaving) return Promise.resolve(false);
  if (!storeOn) {
    localOk = saveLocally(false);
    noteSaved('mundo', localOk);
    return Promise.resolve(localOk);
  }
  if (!keptItems.length && saveLocally(false)) return Promise.resolve(true);
  return storeWorldNow(localAllowed());
}

// The live world (with live) and whatever else waits, into the database;
// resolves with true once all of it is stored.
export function storeWorldNow(live) {
  if (!holdsGame) return Promise.resolve(true);
  if (!storeOn || !worldSaving) return Promise.resolve(false);
  return new Promise((resolve) => {
    waiting.push(resolve);
    flushWorld(live);
  });
}

export function worldStoreOn() {
  return storeOn;
}

// One database write at a time: the kept game's waiting edits, the live
// map's (with live, or when local storage cannot hold them), the pointer
// and the records of slots no longer used, together.
function flushWorld(live) {
  if (!storeOn || !worldSaving || !holdsGame) { settleWaiters(waiting.splice(0), false); return; }
  if (flushing) {
    again = { live: live || (again !== null && again.live) };
    return;
  }
  clearTimeout(retryTimer);
  flushing = true;
  const waiters = waiting.splice(0);
  const plan = {
    items: keptItems.slice(), live: null, pointer: wanted, pointerChanged: !pointerInDb || !samePointer(wanted, stored),
    reset: slotReset ? gameSlot : '', resetAt: resetCount, drop: [],
  };
  // A change of slot goes in alone, quickly, so that local storage soon
  // takes the live map's changes again; the live map follows.
  const switching = plan.reset !== '' || (plan.pointerChanged && wanted.mundo !== stored.mundo);
  const withLive = !awaitingNewMap && !switching && (live || tooBigForLocal() || (!localOk && localAllowed()));
  for (const slot of slotsInDb) if (!refersTo(wanted, slot)) plan.drop.push(slot);
  if (withLive) {
    inFlight = { slot: gameSlot, all: pendingAll, keys: pending };
    plan.live = inFlight;
    plan.items.push({ slot: gameSlot, map: liveMap(), keys: pendingAll ? null : pending });
    pending = new Set();
    pendingAll = false;
  }
  runInSlices(writePlanSteps(plan, (ok) => flushDone(plan, ok, waiters)));
}

function refersTo(pointer, slot) {
  return pointer.mundo === slot || (pointer.guardado !== null && pointer.guardado.mundo === slot);
}

function samePointer(a, b) {
  return a.mundo === b.mundo && (a.guardado === b.guardado
    || (a.guardado !== null && b.guardado !== null && a.guardado.mundo === b.guardado.mundo && a.guardado.progresso === b.guardado.progresso));
}

// Sorts the plan's members into chunk records (in slices), then one write.
function* writePlanSteps(plan, done) {
  const groups = new Map();
  for (const item of plan.items) {
    if (!refersTo(plan.pointer, item.slot)) continue;
    if (!groups.has(item.slot)) groups.set(item.slot, new Map());
    const buckets = groups.get(item.slot);
    const names = item.keys ? Array.from(item.keys) : Object.keys(item.map);
    for (let i = 0; i < names.length; i += MEMBERS_PER_SLICE) {
      for (const name of names.slice(i, i + MEMBERS_PER_SLICE)) {
        const value = item.map[name];
        if (typeof value !== 'string') continue;
        const b = recordOf(name);
        if (!buckets.has(b)) buckets.set(b, {});
        buckets.get(b)[name] = value;
      }
      yield;
    }
  }
  const ok = yield writeRecords((records) => {
    for (const slot of plan.drop) deleteRange(records, ...slotRange(slot));
    if (plan.reset && !plan.drop.includes(plan.reset)) deleteRange(records, ...slotRange(plan.reset));
    for (const [slot, buckets] of groups) {
      for (const [b, members] of buckets) mergeRecord(records, [WORLD_RECORD, slot, b], members, slot === plan.reset);
    }
    if (plan.pointerChanged) records.put(plan.pointer, POINTER_KEY);
  });
  done(ok);
}

// A chunk record gets the members on top of what it holds (in a record
// just emptied, there is nothing to read).
function mergeRecord(records, key, members, emptied) {
  if (emptied) { records.put(JSON.stringify(members), key); return; }
  const q = records.get(key);
  q.onsuccess = () => {
    try {
      records.put(JSON.stringify(Object.assign(parseMap(q.result), members)), key);
    } catch (e) {
      records.transaction.abort();
    }
  };
}

function flushDone(plan, ok, waiters) {
  flushing = false;
  if (ok) {
    failedWrites = 0;
    keptItems = keptItems.filter((it) => !plan.items.includes(it));
    if (plan.pointerChanged) { stored = plan.pointer; pointerInDb = true; }
    for (const slot of plan.drop) slotsInDb.delete(slot);
    if (plan.reset === gameSlot && plan.resetAt === resetCount) slotReset = false;
    for (const item of plan.items) if (refersTo(plan.pointer, item.slot)) slotsInDb.add(item.slot);
    if (inFlight === plan.live) inFlight = null;
    // The local edits may now be older than what the database holds of
    // the live map: written anew, or gone.
    localOk = saveLocally(false);
    if (!localOk && localAllowed() && plan.live !== null) dropLocal();
  } else {
    failedWrites++;
    if (plan.live && inFlight === plan.live) {
      if (plan.live.slot === gameSlot) {
        pendingAll = pendingAll || plan.live.all;
        plan.live.keys.forEach((k) => pending.add(k));
      }
      inFlight = null;
    }
  }
  const durable = ok && (plan.live !== null || localOk || (!pendingAll && !pending.size));
  if (ok && !durable) {
    // Not all in yet: local storage would not take the live map (the
    // database does, next), or another change of slot came meanwhile.
    waiting.push(...waiters);
    if (localAllowed()) again = { live: true };
  } else {
    noteSaved('mundo', ok);
    settleWaiters(waiters, ok);
  }
  const next = again;
  again = null;
  if (next || (ok && (slotReset || keptItems.length || !samePointer(wanted, stored)))) flushWorld(next ? next.live : false);
  else if (!ok) retryLater();
}

function settleWaiters(waiters, ok) {
  for (const w of waiters) w(ok);
}

function retryLater() {
  clearTimeout(retryTimer);
  const wait = RETRY_MS[Math.min(failedWrites - 1, RETRY_MS.length - 1)];
  retryTimer = setTimeout(() => flushWorld(!localOk), wait);
}

// The record a member belongs to: the chunk of the cell it writes, so that
// the members writing one cell keep their order, or the odd record for
// members that write none (they are kept all the same).
function recordOf(name) {
  const parts = name.split(',');
  if (parts.length !== 3 || !parts.every((p) => /^-?\d+$/.test(p))) return ODD_RECORD;
  const [x, y, z] = parts.map(Number);
  if (!inWorld(x, y, z)) return ODD_RECORD;
  return (z >> CHUNK_SHIFT) * CHUNKS_X + (x >> CHUNK_SHIFT);
}

// A stored map's text as an object; nothing when it is not one.
export function parseMap(text) {
  if (typeof text !== 'string') return {};
  try {
    const v = JSON.parse(text);
    return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : {};
  } catch (e) {
    return {};
  }
}

// The game kept aside for a room, as the database holds it: { mundo,
// progresso } or null.
export function keptWorld() {
  return wanted && wanted.guardado;
}

// Before a room's world replaces the live one: the live map's slot becomes
// the kept game's (extra beside it), and the next map (cleared by the new
// world) gets a slot of its own. False without a database.
export function keepWorldAside(extra) {
  if (!storeOn || !worldSaving) return false;
  const map = liveMap();
  const all = liveAll();
  const keys = all ? null : new Set(Object.keys(liveDelta(map)));
  if (all || keys.size) keptItems.push({ slot: gameSlot, map, keys });
  const own = gameSlot;
  gameSlot = newSlot();
  wanted = { mundo: gameSlot, guardado: { mundo: own, progresso: extra } };
  pendingAll = true;
  pending = new Set();
  slotReset = false;
  awaitingNewMap = true;
  return true;
}

// The kept game's edits maps, in the order to apply them; null when they
// cannot be read.
export async function readKeptWorld() {
  const kept = keptWorld();
  if (!kept || !storeOn) return null;
  const records = await readSlot(kept.mundo);
  if (records === null) return null;
  const maps = records.map(parseMap);
  for (const item of keptItems) {
    if (item.slot !== kept.mundo) continue;
    const m = {};
    for (const name of item.keys || Object.keys(item.map)) m[name] = item.map[name];
    maps.push(m);
  }
  return maps;
}

// The kept game's world is the live one again (the caller has put its
// maps back): its slot is the game's, the room's copy goes. Resolves with
// true once the database has taken it.
export function takeBackKeptWorld() {
  const kept = keptWorld();
  if (!kept) return Promise.resolve(false);
  gameSlot = kept.mundo;
  wanted = { mundo: kept.mundo, guardado: null };
  pendingAll = false;
  pending = new Set();
  slotReset = false;
  awaitingNewMap = false;
  return storeWorldNow(false);
}

// The game kept aside is gone for good (brought back another way).
export function forgetKeptWorld() {
  if (wanted && wanted.guardado) {
    wanted = { mundo: wanted.mundo, guardado: null };
    flushWorld(false);
  }
}

// A write under way (or due) finished, for a tab handing the game over.
export function worldWritesDone() {
  if (!storeOn || !holdsGame || (!flushing && !again && !keptItems.length && samePointer(wanted, stored))) return Promise.resolve(true);
  return storeWorldNow(false);
}

// Start-up: runs the read in the background; its promise is taken once.
let readAhead = null;

export function readStoredWorldAhead() {
  readAhead = readStoredWorld();
  return readAhead;
}

export function takeStoredWorldRead() {
  const r = readAhead || readStoredWorld();
  readAhead = null;
  return r;
}
