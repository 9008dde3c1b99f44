// The inventory: what the player carries (`inv`, kind -> count), the tool
// levels (`tools`, 0 = none) with their remaining uses (`toolDur`), and the
// worn armour (`equipped`). Every change to them goes through this file.

import { sfx } from '../audio/sfx.js';
import { toast } from '../base/toast.js';
import { updateHUD } from './hud.js';
import { INV_ORDER, ITEM_ICON } from '../world/catalogue.js';
import { TOOL_KINDS, itemName } from '../world/items.js';

export const START_INV = { apple: 2, bread: 1 };
export const FRESH_TOOL_USES = 60;       // uses of a new tool, and of one that just dropped a level
export const MAX_ITEM_COUNT = 999999;    // the most of one kind the backpack holds
const PICK_TOAST_MS = 1500;

export let inv = {};
export let tools = {};
export let toolDur = freshToolDur();
export let equipped = {};

// A new game: two apples and a bread, every other kind at 0, no tools,
// fresh wear and nothing worn.
export function resetInventory() {
  inv = Object.assign({}, START_INV);
  for (const kind of INV_ORDER) if (!(kind in inv)) inv[kind] = 0;
  equipped = {};
  toolDur = freshToolDur();
  tools = {};
  for (const kind of TOOL_KINDS) tools[kind] = 0;
}

function freshToolDur() {
  const d = {};
  for (const k of TOOL_KINDS) d[k] = FRESH_TOOL_USES;
  return d;
}

// Tools are owned, not counted: one of each at most, at least level 1.
export function addItem(kind, n) {
  if (TOOL_KINDS.includes(kind)) {
    tools[kind] = Math.max(tools[kind] || 0, 1);
    inv[kind] = 1;
  } else {
    inv[kind] = Math.min(MAX_ITEM_COUNT, (inv[kind] || 0) + n);
  }
}

// A kept game's backpack, already checked: the counts, the tool levels and
// their uses, the worn pieces; what is not given is as in a new game.
export function restoreInventory(counts, levels, uses, worn) {
  resetInventory();
  Object.assign(inv, counts);
  Object.assign(tools, levels);
  Object.assign(toolDur, uses);
  equipped = Object.assign({}, worn);
}

// n items (1 when not given) into the backpack; announced for a pickup.
export function giveItem(kind, n, announce) {
  const count = n === undefined ? 1 : n;
  addItem(kind, count);
  if (announce) {
    sfx('pick');
    toast('🎒 +' + count + ' ' + itemName(kind, count) + ' ' + (ITEM_ICON[kind] || ''), PICK_TOAST_MS);
  }
  updateHUD();
}

export function takeItem(kind, n) {
  inv[kind] -= n === undefined ? 1 : n;
}

// A crafted tool: its level (never lower than the one owned) and its uses.
export function ownTool(kind, level, uses) {
  tools[kind] = Math.max(tools[kind] || 0, level);
  toolDur[kind] = uses;
  inv[kind] = 1;
}

// One use of a tool. A spent tool drops a level and starts afresh; at level
// 0 it is gone. True when it was spent.
export function wearTool(kind) {
  toolDur[kind] = (toolDur[kind] === undefined ? FRESH_TOOL_USES : toolDur[kind]) - 1;
  if (toolDur[kind] > 0) return false;
  tools[kind] = Math.max(0, tools[kind] - 1);
  toolDur[kind] = FRESH_TOOL_USES;
  if (tools[kind] === 0) inv[kind] = 0;
  return true;
}

// Puts an armour piece on or takes it off; true when it is now worn.
export function toggleArmour(kind) {
  equipped[kind] = !equipped[kind];
  return equipped[kind];
}
