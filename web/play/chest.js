// The house chest panel: its contents (`chest`, filled anew by `resetChest`
// at each new game) taken one kind at a time or all at once.

import { sfx } from '../audio/sfx.js';
import { $, escHtml } from '../base/base.js';
import { toast } from '../base/toast.js';
import { updateHUD } from './hud.js';
import { addItem } from './inventory.js';
import { setPanelStatus, openPanel } from './panels.js';
import { ITEM_ICON } from '../world/catalogue.js';
import { CHEST_ORDER, itemName } from '../world/items.js';

// What a new game puts in the chest, in CHEST_ORDER.
const START_CHEST = [
  ['diamondblock', 1], ['glowstone', 2], ['pumpkin', 2], ['cherryplanks', 8], ['stonebricks', 8],
  ['blueglass', 4], ['redwool', 4], ['tnt', 1], ['obsidian', 2], ['apple', 4], ['bread', 2],
  ['carrot', 3], ['potato', 3], ['melon', 1], ['wood', 6], ['plank', 16], ['stick', 8], ['stone', 8],
  ['cobble', 8], ['sand', 4], ['glass', 4], ['brick', 4], ['wool', 4], ['torch', 6], ['bed', 1],
  ['door', 1], ['fence', 6], ['slab', 4], ['stairs', 4], ['furnace', 1], ['iron', 3], ['coal', 4],
  ['string', 3], ['feather', 2], ['egg', 2], ['wheat', 3], ['bucket', 1], ['map', 1], ['pick', 1],
  ['axe', 1], ['shovel', 1], ['sword', 1],
];

export const START_CHEST_COUNT = Object.fromEntries(START_CHEST);

let chest = {};

export function resetChest() {
  chest = Object.assign({}, START_CHEST_COUNT);
}

// A kept game's chest, already checked.
export function restoreChest(counts) {
  chest = Object.assign({}, counts);
}

export function chestCount(k) {
  return chest[k] || 0;
}

function renderChest() {
  const kinds = CHEST_ORDER.filter((k) => chestCount(k) > 0);
  setPanelStatus($('chestStatus'), kinds.length
    ? 'Itens para começar a aventura. Toque para pegar!'
    : 'O baú está vazio. Você já pegou tudo! 🎉');
  $('chestList').innerHTML = kinds.map((k) => {
    const n = chestCount(k);
    return '<button class="chest-item" data-chest-item="' + escHtml(k) + '">' + escHtml(ITEM_ICON[k]) + ' ' +
      escHtml(itemName(k, n) + ' ×' + n) + ' <span class="take">PEGAR</span></button>';
  }).join('');
  $('chestAll').disabled = kinds.length === 0;
}

export function openChest() {
  openPanel('chestPanel');
  renderChest();
}

// A tool comes at level 1 at least and keeps its wear; the rest adds up.
function takeFromChest(item) {
  const kinds = item === 'all' ? CHEST_ORDER : [item];
  const parts = [];
  for (const k of kinds) {
    const n = chestCount(k);
    if (!(n > 0)) continue;
    chest[k] = 0;
    addItem(k, n);
    parts.push(ITEM_ICON[k] + ' ' + itemName(k, n) + ' ×' + n);
  }
  if (parts.length) {
    sfx('quest');
    toast('🧰 Pegou do baú: ' + parts.join(' · '), 3800);
  }
  renderChest();
  updateHUD();
}

export function wireChestPanel() {
  $('chestPanel').addEventListener('click', (ev) => {
    const item = ev.target.closest('[data-chest-item]');
    if (item) takeFromChest(item.getAttribute('data-chest-item'));
  });
  $('chestAll').addEventListener('click', () => takeFromChest('all'));
}
