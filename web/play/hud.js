// The header and the one status line: toast, clock, hearts, need bars, quick
// counts, eat button, quest line, menu dot; the item in hand (`selected`).

import { $, clamp } from '../base/base.js';
import { day, hour } from '../base/clock.js';
import { gameMode, flyingMode } from '../base/settings.js';
import { renderInventory } from './backpack.js';
import { nearTable, recipeState, renderCraft } from './crafting.js';
import { inv } from './inventory.js';
import { invOpen, craftOpen } from './panels.js';
import { QUESTS, questIndex, stars } from './quests.js';
import { RECIPES } from './recipes.js';
import { needs, NIGHT_HOURS, FULL_HEALTH } from './survival.js';
import { selected, setSelected } from '../sim/player.js';
import { FOOD } from '../world/items.js';

const LOW_NEED = 25;
const HUNGRY_AT = 35;
const HEART_POINTS = 2;
const QUICK_COUNTS = [['invWood', 'wood'], ['invPlank', 'plank'], ['invStone', 'stone'], ['invDirt', 'dirt'], ['invApple', 'apple']];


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
  for (const el of document.querySelectorAll('[data-select]')) {
    el.classList.toggle('sel', el.getAttribute('data-select') === selected);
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
