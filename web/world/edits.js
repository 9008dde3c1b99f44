// The edits map: every cell play changed since the world was generated
// ("x,y,z" -> block key, "" for a removed block), saved whole to local
// storage a moment after a change (at most a few times a second, and at
// once when the page is hidden or closed) and put back after generation;
// setBlock, the one tracked change.

import { makeSaver, cancelSave, scheduleSave, flushSave } from '../base/saving.js';
import { markChunkDirty, markMeshDirty } from './chunks.js';
import { setBlockRaw, cellKey, inWorld } from './voxels.js';

export const EDITS_KEY = 'tramontilia-edits-v1';

export let edits = {};

// Rewriting the whole map for every change of a long flood of them costs
// the square of their number: changes are saved together instead.
const editsSaver = makeSaver(saveEdits);

// A new world has no changes yet; the stored ones stay until loaded. A save
// still pending is dropped: a new world was asked for with the stored map
// removed, and a guest taking a room's world writes its own first.
export function clearEdits() {
  cancelSave(editsSaver);
  edits = {};
}

// One change by play ("" for air), saved soon with all the others.
function recordEdit(key, type) {
  edits[key] = type || '';
  scheduleSave(editsSaver);
}

// Writes the changes not saved yet, now.
export function flushEdits() {
  flushSave(editsSaver);
}

// Storage may be missing, full or forbidden: the game then goes on unsaved.
// True when the map was stored.
function saveEdits() {
  try {
    localStorage.setItem(EDITS_KEY, JSON.stringify(edits));
    return true;
  } catch (e) {
    return false;
  }
}

// The whole map written now, pending or not (a game opened or brought
// back); true when it was stored.
export function saveEditsNow() {
  cancelSave(editsSaver);
  return saveEdits();
}

// Applies the saved map on top of the freshly generated world. A failure
// ends the loading silently; members applied before it stay applied.
export function loadEdits() {
  try {
    const text = localStorage.getItem(EDITS_KEY);
    if (text === null) return;
    loadEditsFrom(JSON.parse(text));
  } catch (e) { /* generated world only */ }
}

// A map of edits from elsewhere (a game file, a kept world), taken member
// by member as a saved one is.
export function loadEditsFrom(saved) {
  for (const name of Object.keys(saved)) applySavedEdit(name, saved[name]);
}

// A room's whole edits map, checked, under cell keys, and already written
// into the world: this page's own from now on, saved with the next change.
export function takeRoomEdits(map) {
  edits = map;
}

// One saved member: a cell key of three whole numbers and a block-key text.
// A cell outside the world changes nothing but is kept (and so sent on).
function applySavedEdit(name, value) {
  if (typeof value !== 'string') return;
  const parts = name.split(',');
  if (parts.length !== 3) return;
  const [x, y, z] = parts.map(Number);
  if (parts.every((p) => /^-?\d+$/.test(p))) setBlockRaw(x, y, z, value);
  edits[name] = value;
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
