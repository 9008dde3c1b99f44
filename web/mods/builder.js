// The mod builder of the mods panel: its choices (`builder`, kept until the
// page closes), drawing them (renderBuilder) and saving a new mod.

import { sfx } from '../audio/sfx.js';
import { $, escHtml } from '../base/base.js';
import {
  MOD_TEXT_MAX, newCustomModId, normalizeModData, addCustomMod, trimCustomMods, setModActive,
  modHasWorld,
} from './model.js';
import {
  modTimes1, modTimes2, modsMsg, commitMods, modsToast, hostBroadcastMods,
} from './panel.js';
import { playerName } from '../online/room-box.js';

const BUILDER_EMOJIS = ['🧩', '🚀', '🦖', '🍓', '⚡', '🌈', '🐜', '🦘', '🍬', '🔥', '❄️', '⭐'];
const BUILDER_SKIES = [
  ['Normal', null], ['Rosa', '#ffd6ec'], ['Laranja', '#ffd9a0'], ['Verde', '#c8f2c0'],
  ['Roxo', '#d9c8ff'], ['Azul noite', '#8fb8ff'],
];
// Slider → the mod field it sets and how its label shows the multiplier.
export const BUILDER_SLIDERS = {
  modJump: { field: 'jump', label: 'modJumpVal', show: modTimes1 },
  modSpeed: { field: 'speed', label: 'modSpeedVal', show: modTimes1 },
  modGravity: { field: 'gravity', label: 'modGravityVal', show: modTimes1 },
  modSize: { field: 'size', label: 'modSizeVal', show: modTimes2 },
};
const BUILDER_OPTIONS = [
  ['modOptApples', 'apples', '🍎 Chuva de maçãs: '],
  ['modOptFast', 'fastbreak', '⛏️ Quebra rápido: '],
  ['modOptVoxel', 'voxelBody', '🧊 Corpo de bloquinhos: '],
];
const BUILDER_DESC = 'Mod criado no Tramontília!';
const BUILDER_DEFAULT_AUTHOR = 'Vurelio';

const builder = {
  emoji: '🧩', sky: null, blocks: null, daylock: null, apples: false, fastbreak: false, voxelBody: false,
};

export function renderBuilder() {
  $('modEmojiPick').innerHTML = BUILDER_EMOJIS.map((e) =>
    '<button data-mod-emoji="' + escHtml(e) + '"' + (e === builder.emoji ? ' class="sel"' : '') + '>' +
    escHtml(e) + '</button>').join('');
  $('modSkyPick').innerHTML = BUILDER_SKIES.map(([label, color]) =>
    '<button class="sky-swatch' + (color === builder.sky ? ' sel' : '') + '" data-mod-sky="' + escHtml(color || '') + '"' +
    (color ? ' style="background:' + escHtml(color) + '"' : '') + '>' + escHtml(label) + '</button>').join('');
  for (const key of ['blocks', 'daylock']) {
    for (const el of document.querySelectorAll('[data-mod-' + key + ']')) {
      el.classList.toggle('sel', (el.getAttribute('data-mod-' + key) || null) === builder[key]);
    }
  }
  for (const [id, field, text] of BUILDER_OPTIONS) {
    const el = $(id);
    el.textContent = text + (builder[field] ? 'SIM ✅' : 'não');
    el.classList.toggle('sel', builder[field]);
  }
  updateBuilderLabels();
}

// The slider's multiplier; an empty or zero value counts as 100.
function sliderMultiplier(id) {
  const v = Number($(id).value);
  return (v || 100) / 100;
}

export function updateBuilderLabels() {
  for (const id of Object.keys(BUILDER_SLIDERS)) {
    const s = BUILDER_SLIDERS[id];
    $(s.label).textContent = s.show(sliderMultiplier(id));
  }
}

// An emoji, sky, block or day choice; an empty value means none.
export function pickBuilder(field, value) {
  builder[field] = field === 'emoji' ? value : value || null;
  renderBuilder();
}

export function flipBuilder(field) {
  builder[field] = !builder[field];
  renderBuilder();
}

export function saveCustomMod() {
  const name = $('modName').value.trim().slice(0, MOD_TEXT_MAX.name);
  if (!name) {
    modsMsg('✏️ Dá um nome para o seu mod primeiro!');
    sfx('error');
    return;
  }
  const raw = {
    name, emoji: builder.emoji, author: playerName || BUILDER_DEFAULT_AUTHOR, desc: BUILDER_DESC,
    sky: builder.sky, blocks: builder.blocks, daylock: builder.daylock,
    apples: builder.apples, fastbreak: builder.fastbreak, voxelBody: builder.voxelBody,
  };
  for (const id of Object.keys(BUILDER_SLIDERS)) raw[BUILDER_SLIDERS[id].field] = sliderMultiplier(id);
  const m = Object.assign({ id: newCustomModId() }, normalizeModData(raw), { custom: true });
  addCustomMod(m);
  trimCustomMods();
  setModActive(m.id, true);
  commitMods();
  modsMsg('🎉 Mod ' + m.emoji + ' ' + m.name + ' criado e LIGADO! Compartilhe pelo 📋 Código ou 📤 Arquivo.');
  modsToast('🎉 Seu mod ' + m.name + ' está ligado!', 3200);
  sfx('quest');
  if (modHasWorld(m)) hostBroadcastMods(m, true);
}
