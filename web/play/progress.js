// The player's progress, kept beside the world's edits: everything a reload
// would otherwise lose (backpack, tools, hand, stars and quests, day and
// hour, needs, game mode, the instrument, the chest, place and heading).
// Stored under PROGRESS_KEY a moment after it changes and whenever the page
// goes (by the tab that holds the game; a refusal is told), read back at
// start-up and when the game comes from another tab (restoreProgress).
// normalizeProgress is the one door for stored or filed progress: a bad
// field gets its new-game value and the rest is kept.

import { isPlainObject, numberIn, wrapAngle } from '../base/base.js';
import { day, hour, START_HOUR } from '../base/clock.js';
import { holdsGame } from '../base/one-tab.js';
import { noteSaved } from '../base/save-trouble.js';
import { makeSaver, pollSaver, cancelSave } from '../base/saving.js';
import { gameMode, START_MODE } from '../base/settings.js';
import { chestCount, START_CHEST_COUNT, restoreChest } from './chest.js';
import { TOOL_DURABILITY_BASE, TOOL_DURABILITY_PER_LEVEL } from './crafting.js';
import { holdItem, updateHUD } from './hud.js';
import {
  inv, tools, toolDur, equipped, START_INV, MAX_ITEM_COUNT, FRESH_TOOL_USES, restoreInventory,
} from './inventory.js';
import { MODE_INFO, setGameMode } from './modes.js';
import { resetOcarina } from './ocarina.js';
import {
  stars, questIndex, stats, QUESTS, STAT_NAMES, restoreQuests, updateTocarBtn, updateLinkBtn,
} from './quests.js';
import { RECIPES } from './recipes.js';
import { needs, freshNeeds, FULL_HEALTH, FULL_NEED, restoreBody } from './survival.js';
import { hasOcarina, isLink, giveOcarina, setLink } from '../sim/instrument.js';
import { START_YAW, setCamYaw } from '../sim/look.js';
import {
  selected, player, START_HAND, placePlayer, collidesAt, facePlayer,
} from '../sim/player.js';
import { INV_ORDER, ITEM_LABEL } from '../world/catalogue.js';
import { updateLoadedChunk } from '../world/chunks.js';
import { edits, saveEditsNow } from '../world/edits.js';
import { spawnPos } from '../world/generation.js';
import { TOOL_KINDS, ARMOR, CHEST_ORDER } from '../world/items.js';
import { W, D, groundHeight } from '../world/voxels.js';

export const PROGRESS_KEY = 'tramontilia-progresso-v1';
const MAX_STAT = 1e9;                 // quest counters, far past any goal
const STAT_MAX = { ocarina: 1 };      // counters with a bound of their own
const MAX_DAY = 1e9;
const MAX_TOOL_LEVEL = Math.max(...RECIPES.filter((r) => r.tool).map((r) => r.level));
const MAX_TOOL_USES = TOOL_DURABILITY_BASE + TOOL_DURABILITY_PER_LEVEL * MAX_TOOL_LEVEL;
const PLACE_MAX_Y = 64;               // a flying player may be far above the blocks

// The record as last written or read: an unchanged one is not written again.
let progressText = '';
// Until the stored record has been read back, nothing is written over it.
let progressRestored = false;

// The clock, the needs and the place change every frame without a word:
// once restored, the record is compared a few times a second and whenever
// the page goes.
const progressSaver = makeSaver(writeProgress);

// Everything of the game but the world, as plain data.
function collectProgress() {
  return {
    inv: Object.fromEntries(INV_ORDER.map((k) => [k, inv[k] || 0])),
    tools: Object.fromEntries(TOOL_KINDS.map((k) => [k, tools[k] || 0])),
    toolDur: Object.fromEntries(TOOL_KINDS.map((k) => [k, toolDur[k]])),
    equipped: Object.fromEntries(Object.keys(ARMOR).map((k) => [k, !!equipped[k]])),
    selected,
    stars,
    questIndex,
    stats: Object.assign({}, stats),
    day,
    hour,
    needs: Object.assign({}, needs),
    mode: gameMode,
    ocarina: { taken: hasOcarina, link: isLink },
    chest: Object.fromEntries(CHEST_ORDER.map((k) => [k, chestCount(k)])),
    place: { x: player.x, y: player.y, z: player.z, yaw: player.yaw },
  };
}

// Any outside data → a whole progress record. Counts are whole numbers
// within the backpack's bounds, a place lies inside the world; whatever is
// missing or of the wrong kind takes its value in a new game.
function normalizeProgress(raw) {
  const p = isPlainObject(raw) ? raw : {};
  const fresh = freshNeeds();
  const keptNeeds = fieldsOf(p.needs);
  const levels = wholesOf(p.tools, TOOL_KINDS, () => 0, () => MAX_TOOL_LEVEL);
  const counts = wholesOf(p.inv, INV_ORDER, (k) => START_INV[k] || 0, () => MAX_ITEM_COUNT);
  // A tool is in the backpack exactly while one is owned.
  for (const k of TOOL_KINDS) counts[k] = levels[k] >= 1 ? 1 : 0;
  const ocarina = fieldsOf(p.ocarina);
  const taken = ocarina.taken === true;
  return {
    inv: counts,
    tools: levels,
    toolDur: wholesOf(p.toolDur, TOOL_KINDS, () => FRESH_TOOL_USES, () => MAX_TOOL_USES, 1),
    equipped: Object.fromEntries(Object.keys(ARMOR).map((k) => [k, fieldsOf(p.equipped)[k] === true])),
    selected: typeof p.selected === 'string' && Object.hasOwn(ITEM_LABEL, p.selected) ? p.selected : START_HAND,
    stars: wholeOr(p.stars, 0, QUESTS.length, 0),
    questIndex: wholeOr(p.questIndex, 0, QUESTS.length, 0),
    stats: wholesOf(p.stats, STAT_NAMES, () => 0, (k) => STAT_MAX[k] || MAX_STAT),
    day: wholeOr(p.day, 1, MAX_DAY, 1),
    hour: numberIn(p.hour, 0, 24) && p.hour < 24 ? p.hour : START_HOUR,
    needs: {
      health: wholeOr(keptNeeds.health, 0, FULL_HEALTH, fresh.health),
      hunger: numberOr(keptNeeds.hunger, 0, FULL_NEED, fresh.hunger),
      thirst: numberOr(keptNeeds.thirst, 0, FULL_NEED, fresh.thirst),
      energy: numberOr(keptNeeds.energy, 0, FULL_NEED, fresh.energy),
    },
    mode: typeof p.mode === 'string' && Object.hasOwn(MODE_INFO, p.mode) ? p.mode : START_MODE,
    ocarina: { taken, link: taken && ocarina.link !== false },
    chest: wholesOf(p.chest, CHEST_ORDER, (k) => START_CHEST_COUNT[k] || 0, () => MAX_ITEM_COUNT),
    place: placeOf(p.place),
  };
}

// A record's own fields, or none when it is no record.
function fieldsOf(v) {
  return isPlainObject(v) ? v : {};
}

// For each of the keys, a whole number in min…max(key) or its fresh value.
function wholesOf(raw, keys, freshOf, maxOf, min = 0) {
  const kept = fieldsOf(raw);
  return Object.fromEntries(keys.map((k) => [k, wholeOr(kept[k], min, maxOf(k), freshOf(k))]));
}

function wholeOr(v, min, max, fallback) {
  return Number.isInteger(v) && v >= min && v <= max ? v : fallback;
}

function numberOr(v, min, max, fallback) {
  return numberIn(v, min, max) ? v : fallback;
}

// Feet inside the world (or in the sky above it) and a heading; else the
// spawn point with a new game's heading.
function placeOf(raw) {
  const p = fieldsOf(raw);
  const yaw = Number.isFinite(p.yaw) ? wrapAngle(p.yaw) : START_YAW;
  if (numberIn(p.x, 0, W) && numberIn(p.y, 0, PLACE_MAX_Y) && numberIn(p.z, 0, D)) return { x: p.x, y: p.y, z: p.z, yaw };
  return { x: spawnPos.x, y: spawnPos.y, z: spawnPos.z, yaw: START_YAW };
}

// A checked record becomes the game's state, through each owner.
function applyProgress(p) {
  restoreInventory(p.inv, p.tools, p.toolDur, p.equipped);
  holdItem(p.selected);
  restoreQuests(p.stars, p.questIndex, p.stats);
  restoreBody(p.needs, p.day, p.hour);
  setGameMode(p.mode, false);
  resetOcarina();
  if (p.ocarina.taken) {
    giveOcarina();
    setLink(p.ocarina.link);
  }
  restoreChest(p.chest);
  standAt(p.place);
  updateHUD();
  updateTocarBtn();
  updateLinkBtn();
}

// The player back where it stood, looking the same way; on top of the
// column if the world there has changed since and would hold it inside a block.
function standAt(place) {
  placePlayer(place.x, place.y, place.z);
  if (collidesAt(place.x, place.y, place.z)) placePlayer(place.x, groundHeight(place.x, place.z), place.z);
  facePlayer(place.yaw);
  setCamYaw(place.yaw);
  updateLoadedChunk(false);
}

// Start-up, once the world is made: the stored progress, if any, goes back
// in; from here on the progress is written as it changes.
export function restoreProgress() {
  let text = null;
  try { text = localStorage.getItem(PROGRESS_KEY); } catch (e) { /* nothing stored */ }
  if (text !== null) applyProgress(normalizeProgress(parseOrNull(text)));
  progressText = text || '';
  progressRestored = true;
  pollSaver(progressSaver);
}

export function parseOrNull(text) {
  try {
    return JSON.parse(text);
  } catch (e) {
    return null;
  }
}

// True when the current progress is stored (or was already, or another tab
// holds the game). A refusal is told to the player.
function writeProgress() {
  if (!progressRestored || !holdsGame) return true;
  const text = JSON.stringify(collectProgress());
  if (text === progressText) return true;
  try {
    localStorage.setItem(PROGRESS_KEY, text);
  } catch (e) {
    noteSaved('progresso', false);
    return false;
  }
  progressText = text;
  noteSaved('progresso', true);
  return true;
}

function saveProgressNow() {
  cancelSave(progressSaver);
  return writeProgress();
}

// A new game: the stored progress goes; the fresh one is written soon after.
export function clearProgress() {
  cancelSave(progressSaver);
  if (holdsGame) {
    try { localStorage.removeItem(PROGRESS_KEY); } catch (e) { /* nothing stored */ }
  }
  progressText = '';
}

// The whole game as plain data: the world's edits and the progress.
export function gameRecord() {
  return { edits, progress: collectProgress() };
}

// A game record from outside (a file, the kept world) ready to play, or
// null when it holds no world or no progress at all.
export function checkGameRecord(raw) {
  if (!isPlainObject(raw) || !isPlainObject(raw.edits) || !isPlainObject(raw.progress)) return null;
  return { edits: raw.edits, progress: normalizeProgress(raw.progress) };
}

// The new-game sequence, which sits above play: handed in at start-up.
let newGameWith = null;

export function setNewGameSequence(fn) {
  newGameWith = fn;
}

// Another game in place of this one (an opened file, the kept world): its
// world (an edits map, or maps in the order to apply them) and its checked
// progress, both stored at once, the world by storeWorld (the whole of it
// unless told). Resolves with false when storage would not take them: the
// game then lasts only until the page closes.
export function replaceGame(game, storeWorld = saveEditsNow) {
  newGameWith(game.edits);
  applyProgress(game.progress);
  const progressStored = saveProgressNow();
  return storeWorld().then((worldStored) => worldStored && progressStored);
}
