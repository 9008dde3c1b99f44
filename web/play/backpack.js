// The backpack panel: every item kind with its count, to hold, eat, wear or
// use; the instrument once taken.

import { $, escHtml } from '../base/base.js';
import { gameMode } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { useItem } from './eating.js';
import { selectBlock } from './hud.js';
import { inv, tools, toolDur, equipped } from './inventory.js';
import { playSariaSong } from './ocarina.js';
import { setPanelStatus, openPanel, closeAllPanels, invOpen } from './panels.js';
import { hasOcarina } from '../sim/instrument.js';
import { selected } from '../sim/player.js';
import { INV_ORDER, ITEM_ICON, PLACE_TYPE } from '../world/catalogue.js';
import { itemName, TOOL_KINDS } from '../world/items.js';

export function renderInventory() {
  const creative = gameMode === 'creative';
  setPanelStatus($('invStatus'), creative
    ? '🎨 Criativo: TODOS os itens infinito ∞! Toque num bloco para colocar, comida para comer, armadura para vestir.'
    : 'Toque num bloco para segurar na mão, comida para comer, armadura para vestir, poção/mapa/bússola para usar.');
  let html = INV_ORDER.map((k) => {
    const n = inv[k] || 0;
    const cls = 'inv-item' + (k === selected ? ' sel' : '') + (!creative && n === 0 ? ' zero' : '');
    return invEntry(cls, k, ITEM_ICON[k], itemLabel(k), creative ? '∞' : '×' + n);
  }).join('');
  if (hasOcarina) html += invEntry('inv-item sel', 'ocarina', '🎵', 'instrumento musical', 'do Link!');
  $('invGrid').innerHTML = html;
}

function invEntry(cls, kind, icon, label, qty) {
  return '<button class="' + cls + '" data-inv-item="' + escHtml(kind) + '"><span class="iicon">' + escHtml(icon) +
    '</span><span>' + escHtml(label) + '</span><span class="iqty">' + escHtml(qty) + '</span></button>';
}

function itemLabel(k) {
  const name = itemName(k, 1);
  if (TOOL_KINDS.includes(k) && tools[k] >= 1) return name + ' nível ' + tools[k] + ' (' + toolDur[k] + ')';
  if (equipped[k]) return name + ' ✓ vestida';
  return name;
}

export function openInventory() {
  openPanel('invPanel');
  renderInventory();
}

function clickInventoryItem(kind) {
  if (kind === 'ocarina') { closeAllPanels(); playSariaSong(); return; }
  if (PLACE_TYPE[kind]) {
    selectBlock(kind);
    toast('🧱 ' + itemName(kind, 1) + ' na mão! Mire e aperte COLOCAR.', 2600);
    return;
  }
  useItem(kind);
  if (invOpen) renderInventory();
}

export function wireInventoryPanel() {
  $('invPanel').addEventListener('click', (ev) => {
    const item = ev.target.closest('[data-inv-item]');
    if (item) clickInventoryItem(item.getAttribute('data-inv-item'));
  });
}
