// The craft panel: the table-nearby rule (`nearTable`), what a recipe lacks
// (`recipeState`), rendering the recipe cards and chips, and crafting.

import { sfx } from '../audio/sfx.js';
import { $, escHtml } from '../base/base.js';
import { gameMode } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { fmtQty, updateHUD, selectBlock } from './hud.js';
import { inv, tools, takeItem, ownTool, addItem } from './inventory.js';
import { setPanelStatus, openPanel } from './panels.js';
import { countStat, checkQuests } from './quests.js';
import { RECIPES } from './recipes.js';
import { distTo } from './survival.js';
import { player, selected } from '../sim/player.js';
import { INV_ORDER, ITEM_ICON, PLACE_TYPE } from '../world/catalogue.js';
import { tablePos } from '../world/generation.js';
import { itemName } from '../world/items.js';
import { getBlock } from '../world/voxels.js';

const TABLE_REACH = 3.6;
export const TOOL_DURABILITY_BASE = 40;
export const TOOL_DURABILITY_PER_LEVEL = 40;

// The house table, or any table block placed around the player's feet.
export function nearTable() {
  if (distTo(tablePos) < TABLE_REACH) return true;
  if (!player) return false;
  const px = Math.floor(player.x), py = Math.floor(player.y), pz = Math.floor(player.z);
  for (let dx = -2; dx <= 2; dx++) {
    for (let dz = -2; dz <= 2; dz++) {
      for (let dy = -1; dy <= 2; dy++) if (getBlock(px + dx, py + dy, pz + dz) === 'table') return true;
    }
  }
  return false;
}

// Crafting uses the real counts in every mode, creative too. `table` may
// be passed in when many recipes are judged at once.
export function recipeState(r, table) {
  const missing = Object.keys(r.cost).filter((k) => (inv[k] || 0) < r.cost[k]);
  const needTable = !!r.table && !(table === undefined ? nearTable() : table);
  const already = !!r.tool && (tools[r.tool] || 0) >= r.level;
  return { ok: missing.length === 0 && !needTable && !already, missing, needTable, already };
}

export function renderCraft() {
  const table = nearTable();
  setPanelStatus($('craftStatus'), gameMode === 'creative' ? '🎨 No Criativo você já tem tudo infinito!'
    : table ? '🛠 Você está perto da mesa de craft: pode fazer tudo!'
      : '🛠 Receitas com mesa precisam da mesa da casinha (chegue perto dela).');
  $('craftRecipes').innerHTML = RECIPES.map((r, i) => recipeCard(r, i, recipeState(r, table))).join('');
  const held = INV_ORDER.filter((k) => (inv[k] || 0) > 0);
  $('craftInv').innerHTML = held.length
    ? held.map((k) => '<span class="chip">' + escHtml(ITEM_ICON[k] + ' ' + itemName(k, inv[k]) + ' ×' + inv[k]) + '</span>').join('')
    : '<span class="chip">Mochila vazia 😅</span>';
  $('craftPlace').innerHTML = Object.keys(PLACE_TYPE).map((k) =>
    '<button class="chip' + (k === selected ? ' sel' : '') + '" data-place-select="' + escHtml(k) + '">' +
    escHtml(ITEM_ICON[k] + ' ' + itemName(k, 1) + ' ' + fmtQty(k)) + '</button>').join('');
}

function recipeCard(r, i, st) {
  const cost = Object.keys(r.cost).map((k) => {
    const n = r.cost[k], have = inv[k] || 0;
    const text = ITEM_ICON[k] + ' ' + n + ' ' + itemName(k, n) + ' (tem ' + have + ')';
    return '<span' + (have < n ? ' class="miss"' : '') + '>' + escHtml(text) + '</span>';
  }).join(' + ');
  const why = st.already ? '✅ Você já tem essa ferramenta!'
    : st.needTable ? '🛠 Precisa estar perto da mesa de craft'
      : st.missing.length ? 'Falta: ' + st.missing.map((k) => itemName(k, 2)).join(', ')
        : r.desc;
  return '<div class="recipe"><div class="ricon">' + escHtml(r.icon) + '</div><h3>' + escHtml(r.name) + '</h3>' +
    '<div class="cost">' + cost + '</div><div class="why">' + escHtml(why) + '</div>' +
    '<button data-craft="' + i + '"' + (st.ok ? '' : ' disabled') + '>🛠 Fazer</button></div>';
}

export function openCraft() {
  openPanel('craftPanel');
  renderCraft();
}

export function doCraft(i) {
  const r = RECIPES[i];
  if (!r || !recipeState(r).ok) { sfx('error'); return; }
  for (const k of Object.keys(r.cost)) takeItem(k, r.cost[k]);
  if (r.tool) {
    ownTool(r.tool, r.level, TOOL_DURABILITY_BASE + TOOL_DURABILITY_PER_LEVEL * r.level);
    countStat('tools');
    toast('🎉 Você fez: ' + r.name + '!', 3000);
  } else {
    for (const k of Object.keys(r.give)) addItem(k, r.give[k]);
    toast('🎉 Você fez: ' + r.name + '!', 2600);
  }
  countStat('crafted');
  sfx('quest');
  renderCraft();
  updateHUD();
  checkQuests();
}

export function wireCraftPanel() {
  $('craftPanel').addEventListener('click', (ev) => {
    const craft = ev.target.closest('[data-craft]');
    if (craft) { doCraft(Number(craft.getAttribute('data-craft'))); return; }
    const place = ev.target.closest('[data-place-select]');
    if (place) selectBlock(place.getAttribute('data-place-select'));
  });
}
