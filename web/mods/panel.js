// The mods panel: opening and drawing it (openMods, renderMods, modSummary),
// switching, deleting and all off, installing from codes or files
// (installModsFromData, importMod), the code output and its copy button.

import { sfx } from '../audio/sfx.js';
import { $, escHtml, onClick } from '../base/base.js';
import { toast } from '../base/toast.js';
import {
  pickBuilder, renderBuilder, flipBuilder, saveCustomMod, BUILDER_SLIDERS, updateBuilderLabels,
} from './builder.js';
import {
  sameModCode, decodeModCode, encodeModCode, MOD_CODE_PREFIX, MAX_MOD_CODE,
} from './codes.js';
import {
  findMod, MAX_CUSTOM_MODS, activeMods, allMods, isModOn, saveMods, applyModEffects,
  modEffectToastShown, setModActive, VOXEL_MOD_ID, modHasWorld, customMods, removeCustomMod,
  clearActiveMods, normalizeModData, newCustomModId, addCustomMod, trimCustomMods,
} from './model.js';
import { selectExportMod } from './modfiles.js';
import { mp } from '../online/room-state.js';
import { mpBroadcastMods } from '../online/world-effects.js';
import { openPanel, revealInPanel } from '../play/panels.js';
import { endVoxelForms } from '../sim/water.js';

const MOD_CLICKS = [
  ['data-mod-toggle', (id) => toggleMod(id)],
  ['data-mod-code', (id) => { const m = findMod(id); if (m) showModCode(m); }],
  ['data-mod-file', (id) => { const m = findMod(id); if (m) chooseModFile(m); }],
  ['data-mod-del', (id) => deleteCustomMod(id)],
  ['data-mod-emoji', (v) => pickBuilder('emoji', v)],
  ['data-mod-sky', (v) => pickBuilder('sky', v)],
  ['data-mod-blocks', (v) => pickBuilder('blocks', v)],
  ['data-mod-daylock', (v) => pickBuilder('daylock', v)],
];
const MOD_OPTION_BUTTONS = { modOptApples: 'apples', modOptFast: 'fastbreak', modOptVoxel: 'voxelBody' };
const MOD_CLICK_SELECTOR = MOD_CLICKS.map(([attr]) => '[' + attr + ']')
  .concat(Object.keys(MOD_OPTION_BUTTONS).map((id) => '#' + id)).join(',');
export const MSG_MODS_FULL = '😅 Não cabe mais nenhum mod seu: o máximo é ' + MAX_CUSTOM_MODS + '. Apague algum e tente de novo!';
const ROOM_NOTES = {
  guest: '🌐 Na sala, céu/blocos/dia seguem quem criou a sala. Pulo, velocidade e tamanho são seus!',
  host: '🌐 Você criou a sala: céu/blocos/dia dos seus mods valem para todo mundo!',
};
const ALL_MODS_OFF = { emoji: '🧩', name: 'todos os mods' };

export function openMods() {
  openPanel('modsPanel');
  renderMods();
}

function renderMods() {
  const on = activeMods();
  $('modsStatus').textContent = on.length
    ? 'Ligados agora: ' + on.map((m) => m.emoji + ' ' + m.name).join(' · ')
    : 'Nenhum mod ligado. Toque em LIGAR num mod para brincar!';
  $('modsRoomNote').textContent = ROOM_NOTES[mp.role] || '';
  $('modsGrid').innerHTML = allMods().map(modCardHtml).join('');
  renderBuilder();
}

// Every text and id of a mod may come from a code, a file or storage.
function modCardHtml(m) {
  const on = isModOn(m.id);
  const id = escHtml(m.id);
  return '<div class="mod-card' + (on ? ' on' : '') + '">' +
    '<div class="mod-emoji">' + escHtml(m.emoji) + '</div>' +
    '<b class="mod-name">' + escHtml(m.name) + '</b>' +
    '<div class="mod-author">por ' + escHtml(m.author || 'você') + '</div>' +
    '<div class="mod-desc">' + escHtml(m.desc) + '</div>' +
    '<div class="mod-fx">' + escHtml(modSummary(m)) + '</div>' +
    '<button class="mod-toggle' + (on ? ' on' : '') + '" data-mod-toggle="' + id + '">' +
      (on ? '✅ LIGADO' : '▶ LIGAR') + '</button>' +
    '<div class="mod-actions">' +
      '<button data-mod-code="' + id + '">📋 Código</button>' +
      '<button data-mod-file="' + id + '">📤 Arquivo</button>' +
      (m.custom ? '<button class="mod-del" data-mod-del="' + id + '">🗑 Apagar</button>' : '') +
    '</div></div>';
}

// One decimal, or two with one trailing zero dropped (1.00 → 1.0).
export function modTimes1(v) { return '×' + v.toFixed(1); }
export function modTimes2(v) {
  const s = v.toFixed(2);
  return '×' + (s.endsWith('0') ? s.slice(0, -1) : s);
}

function modSummary(m) {
  const parts = [];
  if (m.jump !== 1) parts.push('🦘 pulo ' + modTimes1(m.jump));
  if (m.speed !== 1) parts.push('🏃 velocidade ' + modTimes1(m.speed));
  if (m.gravity !== 1) parts.push('🌙 gravidade ' + modTimes2(m.gravity));
  if (m.size !== 1) parts.push('📏 tamanho ' + modTimes2(m.size));
  if (m.sky) parts.push('🎨 céu colorido');
  if (m.blocks === 'rainbow') parts.push('🌈 blocos arco-íris');
  if (m.blocks === 'candy') parts.push('🍬 blocos de doces');
  if (m.apples) parts.push('🍎 chuva de maçãs');
  if (m.daylock === 'day') parts.push('☀️ sempre dia');
  if (m.daylock === 'night') parts.push('🌌 sempre noite');
  if (m.fastbreak) parts.push('⛏️ quebra rápido');
  if (m.voxelBody) parts.push('🧊 corpo de bloquinhos');
  if (m.realistic) parts.push('✨ super realista');
  return parts.length ? parts.join(' · ') : 'sem efeitos';
}

// The panel's message line, brought into view: the button pressed can be
// far down the list.
export function modsMsg(text) {
  const el = $('modsMsg');
  el.textContent = text;
  revealInPanel(el);
}

// Saving, re-applying and re-drawing after every change of the lists.
export function commitMods() {
  saveMods();
  applyModEffects(false);
  renderMods();
}

// A change's own toast, unless the re-apply just announced the realistic
// look or the block body: that one would be replaced before it is seen.
export function modsToast(msg, ms) {
  if (!modEffectToastShown) toast(msg, ms);
}

export function hostBroadcastMods(m, on) {
  if (mp.role === 'host') mpBroadcastMods(m, on);
}

function toggleMod(id) {
  const m = findMod(id);
  if (!m) return;
  const on = !isModOn(id);
  setModActive(id, on);
  if (!on && id === VOXEL_MOD_ID) endVoxelForms();
  commitMods();
  sfx(on ? 'quest' : 'pop');
  modsToast(m.emoji + ' Mod ' + m.name + (on ? ' LIGADO!' : ' desligado.'), 2600);
  if (modHasWorld(m)) hostBroadcastMods(m, on);
}

function deleteCustomMod(id) {
  const m = customMods.find((c) => c.id === id);
  if (!m) return;
  const wasOn = isModOn(id);
  removeCustomMod(id);
  if (!findMod(id)) setModActive(id, false);
  commitMods();
  modsMsg('🗑 Mod apagado.');
  if (wasOn && modHasWorld(m)) hostBroadcastMods(m, false);
}

function modsOffAll() {
  clearActiveMods();
  endVoxelForms();
  commitMods();
  modsMsg('🧩 Todos os mods desligados. Pulo, velocidade, tamanho e cores voltaram ao normal!');
  modsToast('🧩 Todos os mods desligados!', 2800);
  hostBroadcastMods(ALL_MODS_OFF, false);
}

// Validated records in order: an equal mod (same share code) is reused,
// anything else becomes a new custom mod while there is room; all end up
// switched on. A new mod beyond the room is left out, never one of the
// player's own pushed out: { installed, leftOut } says how many of each.
export function installModsFromData(list) {
  const installed = [];
  let leftOut = 0;
  let worldMod = null;
  for (const raw of list || []) {
    const data = normalizeModData(raw);
    if (!data) continue;
    let m = allMods().find((x) => sameModCode(x, data));
    if (!m && customMods.length >= MAX_CUSTOM_MODS) { leftOut++; continue; }
    if (!m) {
      m = Object.assign({ id: newCustomModId() }, data, { custom: true });
      addCustomMod(m);
    }
    if (!isModOn(m.id)) setModActive(m.id, true);
    installed.push(m);
    if (modHasWorld(m)) worldMod = m;
  }
  trimCustomMods();
  commitMods();
  if (worldMod) hostBroadcastMods(worldMod, true);
  return { installed, leftOut };
}

function importMod() {
  const field = $('modImport');
  const data = decodeModCode(field.value);
  if (!data) {
    modsMsg('😅 Esse código não deu certo. Ele precisa começar com TRAMO1: — confira se copiou inteirinho!');
    sfx('error');
    return;
  }
  const m = installModsFromData([data]).installed[0];
  if (!m) {
    modsMsg(MSG_MODS_FULL);
    sfx('error');
    return;
  }
  field.value = '';
  modsMsg('🎉 Mod instalado: ' + m.emoji + ' ' + m.name + ' — já está LIGADO!');
  modsToast('🎉 Mod instalado: ' + m.name, 3200);
  sfx('quest');
}

function showModCode(m) {
  $('modCodeOut').value = encodeModCode(m);
  $('modCodeLabel').textContent = 'Código do mod ' + m.emoji + ' ' + m.name;
  modsMsg('📋 Código do mod ' + m.emoji + ' ' + m.name + ' gerado aqui embaixo. Aperte COPIAR CÓDIGO!');
  revealInPanel($('modCodeOut'));
}

function copyModCode() {
  const out = $('modCodeOut');
  if (!out.value) { modsMsg('📋 Toque em 📋 Código num mod primeiro!'); return; }
  out.select();
  const done = () => {
    modsMsg('📋 Código copiado! Mande para os amigos colarem em Importar mod.');
    toast('📋 Código copiado!', 2400);
  };
  const fallback = () => {
    let ok = false;
    try { out.select(); ok = document.execCommand('copy'); } catch (e) { ok = false; }
    if (ok) done();
    else modsMsg('Selecione o código e copie na mão.');
  };
  const clip = navigator.clipboard;
  if (!clip || typeof clip.writeText !== 'function') { fallback(); return; }
  try {
    clip.writeText(out.value).then(done, fallback);
  } catch (e) {
    fallback();
  }
}

// The card's file button: the format buttons below export this mod.
function chooseModFile(m) {
  selectExportMod(m, true);
  modsMsg('📤 Agora escolha o formato do arquivo do mod ' + m.emoji + ' ' + m.name + ': .mcpack, .mcaddon ou .jar!');
}

// Clicks inside the panel go to the nearest element carrying a mod
// attribute, checked in the order of MOD_CLICKS, then the option buttons.
function onModsPanelClick(ev) {
  const panel = $('modsPanel');
  const el = ev.target.closest && ev.target.closest(MOD_CLICK_SELECTOR);
  if (!el || !panel.contains(el)) return;
  for (const [attr, act] of MOD_CLICKS) {
    if (el.hasAttribute(attr)) { act(el.getAttribute(attr)); return; }
  }
  if (MOD_OPTION_BUTTONS[el.id]) flipBuilder(MOD_OPTION_BUTTONS[el.id]);
}

export function wireModsPanel() {
  $('modsPanel').addEventListener('click', onModsPanelClick);
  onClick($('modsOffAll'), modsOffAll);
  onClick($('modSave'), saveCustomMod);
  onClick($('modCopy'), copyModCode);
  onClick($('modImportBtn'), importMod);
  // No code is longer: a huge paste is cut at once instead of held by the field.
  $('modImport').maxLength = MOD_CODE_PREFIX.length + MAX_MOD_CODE;
  $('modImport').addEventListener('keydown', (ev) => { if (ev.key === 'Enter') importMod(); });
  for (const id of Object.keys(BUILDER_SLIDERS)) {
    const input = $(id);
    if (input) input.addEventListener('input', updateBuilderLabels);
  }
}
