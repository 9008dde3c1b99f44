// The header and the one status line: toast, clock, hearts, need bars, quick
// counts, eat button, quest line, menu dot; the item in hand (`selected`)
// and the desktop's hotbar of keys 1 to 7 (`HOTBAR`, `chooseHotbarSlot`,
// `stepHotbar`).

import { sfx } from '../audio/sfx.js';
import { $, clamp } from '../base/base.js';
import { day, hour } from '../base/clock.js';
import { gameMode, flyingMode } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { renderInventory } from './backpack.js';
import { nearTable, recipeState, renderCraft } from './crafting.js';
import { inv } from './inventory.js';
import { invOpen, craftOpen } from './panels.js';
import { QUESTS, questIndex, stars } from './quests.js';
import { RECIPES } from './recipes.js';
import { needs, NIGHT_HOURS, FULL_HEALTH } from './survival.js';
import { selected, setSelected } from '../sim/player.js';
import { ITEM_ICON, ITEM_LABEL } from '../world/catalogue.js';
import { FOOD, itemName } from '../world/items.js';

const LOW_NEED = 25;
const HUNGRY_AT = 35;
const HEART_POINTS = 2;
const QUICK_COUNTS = [['invWood', 'wood'], ['invPlank', 'plank'], ['invStone', 'stone'], ['invDirt', 'dirt'], ['invApple', 'apple']];
// The blocks of keys 1 to 7, in order, as the hotbar shows them.
export const HOTBAR = ['wood', 'plank', 'stone', 'dirt', 'torch', 'table', 'bed'];


function setBar(id, value) {
  const el = $(id);
  if (!el) return;
  const fill = el.querySelector('i');
  if (fill) fill.style.width = clamp(value, 0, 100) + '%';
  el.classList.toggle('low', value <= LOW_NEED);
}

export function fmtQty(kind) {
  return gameMode === 'creative' ? '∞' : '×' + (inv[kind] || 0);
}

export function updateHUD() {
  if (!inv || !needs) return;
  $('clockDay').textContent = 'DIA ' + day;
  $('clockHour').textContent = clockText(hour);
  $('hearts').innerHTML = heartsMarkup(needs.health);
  setBar('barHunger', needs.hunger);
  setBar('barThirst', needs.thirst);
  setBar('barEnergy', needs.energy);
  for (const [id, kind] of QUICK_COUNTS) $(id).textContent = fmtQty(kind);
  updateEatButton();
  $('quest').textContent = questLine();
  $('menuBtn').classList.toggle('can', canCraftSomething());
  updateHotbarCounts();
  updateSelectionUI();
}

// "HH:MM" with the sun by day and the moon by night.
function clockText(h) {
  const hours = Math.floor(h);
  const minutes = Math.floor((h - hours) * 60);
  const two = (n) => String(n).padStart(2, '0');
  const night = h >= NIGHT_HOURS.clock.from || h < NIGHT_HOURS.clock.until;
  return two(hours) + ':' + two(minutes) + (night ? ' 🌙' : ' ☀️');
}

// Two health points to a heart.
function heartsMarkup(health) {
  let html = '';
  for (let i = 0; i < FULL_HEALTH / HEART_POINTS; i++) {
    const v = health - HEART_POINTS * i;
    html += v >= HEART_POINTS ? '❤️' : v === 1 ? '💔' : '<span class="off">🖤</span>';
  }
  return html;
}

function foodTotal() {
  let total = 0;
  for (const kind of Object.keys(FOOD)) total += inv[kind] || 0;
  return total;
}

function updateEatButton() {
  const total = foodTotal();
  const creative = gameMode === 'creative';
  $('eatLabel').textContent = 'COMER ' + (creative ? '∞' : '×' + total);
  const b = $('btnEat');
  b.classList.toggle('empty', !creative && total === 0);
  b.classList.toggle('hungry', needs.hunger <= HUNGRY_AT && total > 0);
}

function questLine() {
  const q = QUESTS[questIndex];
  if (!q) return '⭐ ' + stars + ' · Você cumpriu todas as missões! 🎉';
  return '⭐ ' + stars + ' · Missão: ' + q.text + ' (' + Math.min(q.get(), q.goal) + '/' + q.goal + ')';
}

function canCraftSomething() {
  if (flyingMode()) return false;
  const table = nearTable();
  return RECIPES.some((r) => recipeState(r, table).ok);
}

function updateSelectionUI() {
  for (const el of document.querySelectorAll('[data-select], [data-hotbar]')) {
    el.classList.toggle('sel', (el.getAttribute('data-select') || el.getAttribute('data-hotbar')) === selected);
  }
}

// The hotbar's slots, made once: the key, the icon and the count. It only
// shows; keys 1 to 7 and the wheel choose (a click there is the game's).
export function buildHotbar() {
  const bar = $('hotbar');
  if (!bar || bar.children.length) return;
  HOTBAR.forEach((kind, i) => {
    const slot = document.createElement('div');
    slot.className = 'hb-slot';
    slot.setAttribute('data-hotbar', kind);
    slot.setAttribute('aria-label', 'Tecla ' + (i + 1) + ': ' + ITEM_LABEL[kind]);
    for (const [cls, text] of [['hb-key', String(i + 1)], ['hb-icon', ITEM_ICON[kind]], ['hb-count', '0']]) {
      const part = document.createElement('span');
      part.className = cls;
      part.textContent = text;
      slot.appendChild(part);
    }
    bar.appendChild(slot);
  });
  updateHotbarCounts();
  updateSelectionUI();
}

function updateHotbarCounts() {
  const bar = $('hotbar');
  if (!bar || !inv) return;
  for (const slot of bar.children) {
    const kind = slot.getAttribute('data-hotbar');
    const count = slot.querySelector('.hb-count');
    const text = gameMode === 'creative' ? '∞' : String(inv[kind] || 0);
    if (count.textContent !== text) count.textContent = text;
    slot.classList.toggle('empty', !canHold(kind));
  }
}

// A block can go in hand for placing while there is one of it (always in creative).
function canHold(kind) {
  return gameMode === 'creative' || (inv[kind] || 0) > 0;
}

// Key 1 to 7: that block in hand, unless the backpack has none of it.
export function chooseHotbarSlot(i) {
  const kind = HOTBAR[i];
  if (!kind) return;
  if (!canHold(kind)) {
    toast('🎒 Você não tem ' + itemName(kind, 2) + '! Pegue no mundo ou no baú.', 2400);
    sfx('error');
    return;
  }
  selectBlock(kind);
}

// The wheel: the next slot (dir 1) or the one before (-1) holding a block,
// round the end; none held, the hand stays.
export function stepHotbar(dir) {
  const n = HOTBAR.length;
  const at = HOTBAR.indexOf(selected);
  const from = at >= 0 ? at : dir > 0 ? -1 : n;
  for (let k = 1; k <= n; k++) {
    const i = (((from + dir * k) % n) + n) % n;
    if (canHold(HOTBAR[i])) { selectBlock(HOTBAR[i]); return; }
  }
}

// The item in hand, highlighted in the header.
export function holdItem(kind) {
  setSelected(kind);
  updateSelectionUI();
}

export function selectBlock(kind) {
  holdItem(kind);
  if (invOpen) renderInventory();
  if (craftOpen) renderCraft();
}
