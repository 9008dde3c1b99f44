// The edits map: every cell play changed since the world was generated
// ("x,y,z" -> block key, "" for a removed block), saved a moment after a
// change (at most a few times a second, and at once when the page is
// hidden or closed; where it is kept is edits-store.js's) and put back
// after generation; setBlock, the one tracked change.

import { makeSaver, cancelSave, scheduleSave, flushSave } from '../base/saving.js';
import { markChunkDirty, markMeshDirty } from './chunks.js';
import {
  watchLiveEdits, noteEdit, replaceLiveWorld, saveWorld, saveWorldNow, EDITS_KEY, parseMap,
  takeStoredWorldRead, adoptStoredWorld,
} from './edits-store.js';
import { setBlockRaw, cellKey, inWorld } from './voxels.js';

export let edits = {};
// Members in the map, counted as they come (the map may hold the whole world).
let editCount = 0;

// Rewriting the whole map for every change of a long flood of them costs
// the square of their number: changes are saved together instead. As the
// page goes, the changes still on their way to the database go to local
// storage too.
const editsSaver = makeSaver(saveWorld, true);
watchLiveEdits(() => edits, () => editCount);

// Members applied between two pauses of a sliced load.
const MEMBERS_PER_STEP = 2048;

// A new world has no changes yet. A save still pending is dropped: the
// world it would store is gone; the new one is saved with its first change
// or when its maker saves it.
export function clearEdits() {
  cancelSave(editsSaver);
  edits = {};
  editCount = 0;
  replaceLiveWorld();
}

export function editsCount() {
  return editCount;
}

function keep(key, type) {
  if (!Object.hasOwn(edits, key)) editCount++;
  edits[key] = type;
  noteEdit(key);
}

// One change by play ("" for air), saved soon with all the others.
function recordEdit(key, type) {
  keep(key, type || '');
  scheduleSave(editsSaver);
}

// Writes the changes not saved yet, now.
export function flushEdits() {
  flushSave(editsSaver);
}

// The whole world stored now, pending or not (a game opened or brought
// back); resolves with true once it is.
export function saveEditsNow() {
  cancelSave(editsSaver);
  return saveWorldNow();
}

// Start-up's end of generation: the stored world goes back on top of the
// generated one, the database's records first, then the local edits, in
// slices. Run at once, nothing can be waited for: only the local edits
// are read then. A failure ends the loading silently; members applied
// before it stay applied.
export function* loadEditsSteps() {
  const canWait = yield Promise.resolve(true);
  if (!canWait) { loadLocalEdits(); return; }
  const stored = yield takeStoredWorldRead();
  for (const text of stored.records) {
    yield* loadEditsFromSteps(parseMap(text));
    yield;
  }
  const local = parseMap(stored.local);
  yield* loadEditsFromSteps(local);
  adoptStoredWorld(stored, Object.keys(local));
}

function loadLocalEdits() {
  try {
    const text = localStorage.getItem(EDITS_KEY);
    if (text !== null) loadEditsFrom(JSON.parse(text));
  } catch (e) { /* generated world only */ }
}

// A map of edits from elsewhere (a game file, a kept world), taken member
// by member as a saved one is.
export function loadEditsFrom(saved) {
  for (const name of Object.keys(saved)) applySavedEdit(name, saved[name]);
}

// The same, pausing now and then: a map may hold the whole world.
export function* loadEditsFromSteps(saved) {
  const names = Object.keys(saved);
  for (let i = 0; i < names.length; i++) {
    applySavedEdit(names[i], saved[names[i]]);
    if (i % MEMBERS_PER_STEP === MEMBERS_PER_STEP - 1) yield;
  }
}

// A room's whole edits map of `count` members, checked, under cell keys and
// already written into the world, in place of a map just cleared: this
// page's own from now on, saved soon as a whole new world.
export function takeRoomEdits(map, count) {
  edits = map;
  editCount = count;
  scheduleSave(editsSaver);
}

// One saved member: a cell key of three whole numbers and a block-key text.
// A cell outside the world changes nothing but is kept (and so sent on).
function applySavedEdit(name, value) {
  if (typeof value !== 'string') return;
  const parts = name.split(',');
  if (parts.length !== 3) return;
  const [x, y, z] = parts.map(Number);
  if (parts.every((p) => /^-?\d+$/.test(p))) setBlockRaw(x, y, z, value);
  keep(name, value);
}

// What a local change also does, set by the rooms: send it to the others.
let onLocalBlock = null;

export function setLocalBlockHook(fn) {
  onLocalBlock = fn;
}

// The one way play changes the world: written, recorded, saved, redrawn and
// passed to the room unless it came from there.
export function setBlock(x, y, z, type, fromRemote) {
  if (!inWorld(x, y, z)) return;
  setBlockRaw(x, y, z, type);
  recordEdit(cellKey(x, y, z), type);
  markChunkDirty(x, z);
  markMeshDirty();
  if (fromRemote !== true && onLocalBlock) onLocalBlock(x, y, z, type);
}
