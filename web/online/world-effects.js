// The world effects a room shares: what the host sends (worldModState,
// mpBroadcastMods) and a guest taking the host's over (setHostWorldMods),
// at most a few times a second however many the host sends; the mod model
// keeps them and checks them.

import { toast } from '../base/toast.js';
import { computeEffMods, setHostWorldEffects, normalizeWorldEffects } from '../mods/model.js';
import { mpSendAll } from './room-send.js';
import { mp } from './room-state.js';

// A host's switches come a few a second at most; a flood of them is taken
// as its last, re-applied at most this often and announced at most once a second.
const MODS_APPLY_EVERY_MS = 300;
const MODS_TOAST_EVERY_MS = 1000;

// The host's effects as last applied here (checked; null: none), and its
// newest record not applied yet (undefined: none).
let appliedWorld = null;
let pendingWorld;
let pendingTimer = 0;
let lastAppliedAt = -Infinity;
let lastToastAt = -Infinity;

// Sky, block colouring, day lock, apple rain and the realistic look of the
// mods switched on here.
export function worldModState() {
  const eff = computeEffMods();
  return {
    sky: eff.sky || null, blocks: eff.blocks || null, daylock: eff.daylock || null,
    apples: eff.apples === true, realistic: !!eff.realistic,
  };
}

// The welcome's effects are taken at once and silently; the host's later
// switches are merged, and what changes nothing is not announced.
export function setHostWorldMods(data, announce) {
  if (!announce) {
    cancelPendingMods();
    applyWorld(data);
    return;
  }
  pendingWorld = data;
  if (pendingTimer) return;
  const wait = lastAppliedAt + MODS_APPLY_EVERY_MS - performance.now();
  if (wait <= 0) applyPendingMods();
  else pendingTimer = setTimeout(applyPendingMods, wait);
}

function applyPendingMods() {
  pendingTimer = 0;
  const data = pendingWorld;
  pendingWorld = undefined;
  if (data === undefined || mp.role !== 'guest') return;
  lastAppliedAt = performance.now();
  if (!applyWorld(data) || lastAppliedAt - lastToastAt < MODS_TOAST_EVERY_MS) return;
  lastToastAt = lastAppliedAt;
  toast('🧩 Os mods do mundo da sala foram atualizados!', 2800);
}

// True when the record changed anything, and so was applied.
function applyWorld(data) {
  const world = normalizeWorldEffects(data);
  if (JSON.stringify(world) === JSON.stringify(appliedWorld)) return false;
  appliedWorld = world;
  setHostWorldEffects(world);
  return true;
}

function cancelPendingMods() {
  clearTimeout(pendingTimer);
  pendingTimer = 0;
  pendingWorld = undefined;
}

// Outside a room: no host's effects, none waiting.
export function dropHostWorldMods() {
  cancelPendingMods();
  appliedWorld = null;
  setHostWorldEffects(null);
}

export function mpBroadcastMods(mod, turningOn) {
  if (mp.role !== 'host') return;
  mpSendAll({ t: 'mods', world: worldModState() });
  toast('🧩 ' + mod.emoji + ' ' + mod.name + (turningOn ? ' ligado para a sala toda!' : ' desligado para a sala.'), 3000);
}
