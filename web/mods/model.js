// The mod model: the record and its validation (modNum, normalizeModData),
// the built-in mods, the player's mods and the switched-on list with their
// storage, and the merge of every switched-on mod into `effMods`.

import { clamp, plainText, isPlainObject, $, countText } from '../base/base.js';
import { started } from '../base/clock.js';
import { effMods, storeEffMods } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { sameModCode } from './codes.js';
import { updateVoxelBtn } from './voxel-button.js';
import { mp } from '../online/room-state.js';
import { addGameFilePart } from '../play/game-file.js';
import { setPlayerSize } from '../sim/player.js';
import { endVoxelForms } from '../sim/water.js';
import { markAllChunksDirty } from '../world/chunks.js';

const MODS_KEY = 'tramontilia-mods-v1';
const VOXEL_AUTO_KEY = 'tramontilia-corpo-v26';
export const VOXEL_MOD_ID = 'corpobloquinhos';
const REALISTIC_MOD_ID = 'testesuperrealista';
export const MAX_CUSTOM_MODS = 30;
const MAX_MOD_ID = 40;
// Switched-on ids read from stored or filed data: far more than there are mods.
const MAX_ACTIVE_READ = 200;
const DEFAULT_MOD_EMOJI = '🧩';

// Text fields: longest allowed length in UTF-16 code units.
export const MOD_TEXT_MAX = { name: 28, emoji: 8, author: 20, desc: 90 };
// Multipliers: the range a single mod may ask for.
const MOD_NUM_RANGE = { jump: [0.5, 4], speed: [0.5, 3], gravity: [0.2, 2], size: [0.4, 2.5] };
// The merged product of all switched-on mods stays within these.
export const EFF_RANGE = { jump: [0.4, 4], speed: [0.4, 3.5], gravity: [0.15, 2.5], size: [0.35, 2.6] };
const MOD_CHOICES = { blocks: ['rainbow', 'candy'], daylock: ['day', 'night'] };
const MOD_FLAGS = ['apples', 'fastbreak', 'voxelBody', 'realistic'];
// The effects a room's host imposes on its guests.
const WORLD_EFFECTS = ['sky', 'blocks', 'daylock', 'apples', 'realistic'];
const EMOJI_FORBIDDEN = /[<>&"'\s]/;
const SKY_COLOR = /^#[0-9a-f]{6}$/i;
const PLAIN_DECIMAL = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;

const TOAST_REALISTIC = '✨ Mod Teste Super Realista ligado! Sombras do sol, brilho na água e cores vivas — tudo super realista!';
const TOAST_VOXEL = '🧊 Mod Corpo de Bloquinhos ligado! ☰ MENU → 🧊 DESMANCHAR. Na água: embaixo você é o barco ⛵, no tronco vira pedacinhos!';

const BUILTIN_MODS = [
  ['superpulo', 'Super Pulo', '🦘', 'Tramontília', 'Pula bem alto, igual a um canguru!', { jump: 2.2 }],
  ['corremuito', 'Corre Muito', '🏃', 'Tramontília', 'Corre rapidinho pelo mundo todo!', { speed: 2 }],
  ['lua', 'Gravidade da Lua', '🌙', 'Tramontília', 'Flutua devagarzinho, igual astronauta.', { gravity: 0.35 }],
  ['chuva', 'Chuva de Maçãs', '🍎', 'Tramontília', 'Maçãs caem do céu perto de você!', { apples: true }],
  ['diaeterno', 'Dia Eterno', '☀️', 'Tramontília', 'O sol nunca vai embora.', { daylock: 'day' }],
  ['noiteeterna', 'Noite Eterna', '🌌', 'Tramontília', 'Noite com estrelas para sempre.', { daylock: 'night' }],
  ['arcoiris', 'Blocos Arco-Íris', '🌈', 'Tramontília', 'Os blocos mudam de cor sem parar!', { blocks: 'rainbow' }],
  ['formiguinha', 'Formiguinha', '🐜', 'Tramontília', 'Você fica bem pequenininho.', { size: 0.45 }],
  ['gigante', 'Gigante', '🦖', 'Tramontília', 'Você fica gigante, maior que a casinha!', { size: 2 }],
  ['quebratudo', 'Quebra Tudo Rápido', '⛏️', 'Tramontília', 'Quebra qualquer bloco num toque só.', { fastbreak: true }],
  ['doces', 'Mundo de Doces', '🍬', 'Tramontília', 'Céu rosinha e blocos de bala e chiclete.', { sky: '#ffd6ec', blocks: 'candy' }],
  ['frutinhas', 'Mod das Frutinhas', '🍓', 'Tavu', 'Pulo de morango, mundo de doces e chuva de maçãs!',
    { jump: 1.6, speed: 1.2, gravity: 0.8, size: 0.85, sky: '#ffb7d5', blocks: 'candy', apples: true }],
  [VOXEL_MOD_ID, 'Mod Corpo de Bloquinhos', '🧊', 'Tavu', 'Seu corpo vira bloquinhos: espirra na queda, desmancha, e na água vira barco!', { voxelBody: true }],
  [REALISTIC_MOD_ID, 'Teste Super Realista', '✨', 'Vurelio', 'Deixa tudo super realista: sombras do sol, brilho na água, cores vivas e folhas balançando!', { realistic: true }],
].map(([id, name, emoji, author, desc, effects]) =>
  // Ours, not outside data: the texts stay whole (one description is longer
  // than a mod from outside may be); the effects take the validated form.
  Object.assign({ id }, normalizeModData(Object.assign({ name, emoji, author, desc }, effects)), { name, emoji, author, desc }));

export let customMods = [];
export let activeModIds = [];
let hostWorldMods = null;
let voxelToastShown = false;
// Whether the last re-apply showed its own toast (see modsToast).
export let modEffectToastShown = false;

// A number, or a text that is a plain decimal number ("3", "-0.5", " 2.25 ");
// anything else ("3abc", "0x2", "1e3", "") counts as 1.
function modNum(v, min, max) {
  let x = typeof v === 'number' ? v : typeof v === 'string' && PLAIN_DECIMAL.test(v.trim()) ? Number(v.trim()) : NaN;
  if (!Number.isFinite(x)) x = 1;
  return Math.round(clamp(x, min, max) * 100) / 100;
}

function modText(v, max) {
  return typeof v === 'string' ? plainText(v).trim().slice(0, max) : '';
}

function modEmoji(v) {
  const e = typeof v === 'string' ? v.trim() : '';
  if (!e || e.length > MOD_TEXT_MAX.emoji || EMOJI_FORBIDDEN.test(e)) return DEFAULT_MOD_EMOJI;
  return e;
}

function modChoice(v, allowed) {
  return allowed.includes(v) ? v : null;
}

// Any outside data → a mod record without id and custom, or null when it is
// no object or has no name. Every other field falls back to its default.
export function normalizeModData(raw) {
  if (!isPlainObject(raw)) return null;
  const name = modText(raw.name, MOD_TEXT_MAX.name);
  if (!name) return null;
  return {
    name,
    emoji: modEmoji(raw.emoji),
    author: modText(raw.author, MOD_TEXT_MAX.author),
    desc: modText(raw.desc, MOD_TEXT_MAX.desc),
    jump: modNum(raw.jump, ...MOD_NUM_RANGE.jump),
    speed: modNum(raw.speed, ...MOD_NUM_RANGE.speed),
    gravity: modNum(raw.gravity, ...MOD_NUM_RANGE.gravity),
    size: modNum(raw.size, ...MOD_NUM_RANGE.size),
    sky: typeof raw.sky === 'string' && SKY_COLOR.test(raw.sky) ? raw.sky.toLowerCase() : null,
    blocks: modChoice(raw.blocks, MOD_CHOICES.blocks),
    apples: raw.apples === true,
    daylock: modChoice(raw.daylock, MOD_CHOICES.daylock),
    fastbreak: raw.fastbreak === true,
    voxelBody: raw.voxelBody === true,
    realistic: raw.realistic === true,
  };
}

// A custom mod's id: the time in base 36 and four random characters.
export function newCustomModId() {
  let id;
  do {
    let tail = '';
    for (let i = 0; i < 4; i++) tail += Math.floor(Math.random() * 36).toString(36);
    id = 'custom-' + Date.now().toString(36) + tail;
  } while (findMod(id));
  return id;
}

export function findMod(id) {
  return BUILTIN_MODS.find((m) => m.id === id) || customMods.find((m) => m.id === id) || null;
}

export function isModOn(id) { return activeModIds.includes(id); }

export function modHasWorld(m) {
  return !!(m && (m.sky || m.blocks || m.daylock || m.apples || m.realistic));
}

export function allMods() { return BUILTIN_MODS.concat(customMods); }

export function activeMods() {
  return activeModIds.map(findMod).filter(Boolean);
}

// Switches one mod on (appended last, so its sky, blocks and day win) or off.
// Callers save and re-apply.
export function setModActive(id, on) {
  activeModIds = activeModIds.filter((x) => x !== id);
  if (on) activeModIds.push(id);
}

export function clearActiveMods() { activeModIds = []; }

// Adds a custom mod (already validated, with its id) as the newest.
export function addCustomMod(m) {
  customMods.push(m);
}

export function removeCustomMod(id) {
  const i = customMods.findIndex((m) => m.id === id);
  if (i >= 0) customMods.splice(i, 1);
}

// Drops the oldest custom mods beyond the cap, and switches off every id
// that no mod has any more.
export function trimCustomMods() {
  while (customMods.length > MAX_CUSTOM_MODS) customMods.shift();
  activeModIds = activeModIds.filter((id) => findMod(id));
}

// The guest's side of a room: the host's world effects (validated here), or
// null when the room ends. The mods are re-applied silently.
export function setHostWorldEffects(world) {
  hostWorldMods = normalizeWorldEffects(world);
  applyModEffects(true);
}

// A host's world effects as a guest trusts them: the sky's letter case is
// kept as sent; a missing or non-object record means none.
export function normalizeWorldEffects(raw) {
  if (!isPlainObject(raw)) return null;
  return {
    sky: typeof raw.sky === 'string' && SKY_COLOR.test(raw.sky) ? raw.sky : null,
    blocks: modChoice(raw.blocks, MOD_CHOICES.blocks),
    daylock: modChoice(raw.daylock, MOD_CHOICES.daylock),
    apples: raw.apples === true,
    realistic: raw.realistic === true,
  };
}

export function computeEffMods() {
  const eff = {
    jump: 1, speed: 1, gravity: 1, size: 1, sky: null, blocks: null, daylock: null,
    apples: false, fastbreak: false, voxelBody: false, realistic: false,
  };
  for (const m of activeMods()) {
    for (const k of Object.keys(EFF_RANGE)) eff[k] *= m[k];
    for (const k of ['sky', 'blocks', 'daylock']) if (m[k] != null) eff[k] = m[k];
    for (const k of MOD_FLAGS) if (m[k]) eff[k] = true;
  }
  // A guest's world looks as the host's does; the body stays its own.
  if (hostWorldMods && mp.role === 'guest') {
    for (const k of WORLD_EFFECTS) eff[k] = hostWorldMods[k];
  }
  for (const k of Object.keys(EFF_RANGE)) eff[k] = clamp(eff[k], ...EFF_RANGE[k]);
  return eff;
}

// Recomputes effMods and pushes it into the game. Unless silent, a realistic
// look that just came on is announced, and so is a block body that just came
// on, the first time since the page loaded.
export function applyModEffects(silent) {
  const was = effMods || {};
  refreshEffMods();
  setPlayerSize(effMods.size);
  if (!effMods.voxelBody) endVoxelForms();
  updateModChips();
  updateVoxelBtn();
  markAllChunksDirty();
  modEffectToastShown = false;
  if (silent || !started) return;
  if (effMods.realistic && !was.realistic) {
    toast(TOAST_REALISTIC, 4200);
    modEffectToastShown = true;
  }
  if (effMods.voxelBody && !was.voxelBody && !voxelToastShown) {
    voxelToastShown = true;
    toast(TOAST_VOXEL, 5200);
    modEffectToastShown = true;
  }
}


function updateModChips() {
  const el = $('modChips');
  if (!el) return;
  const mods = activeMods();
  const text = mods.map((m) => m.emoji).join(' ');
  el.textContent = text;
  el.style.display = text ? '' : 'none';
  el.title = mods.map((m) => m.name).join(', ');
}

export function saveMods() {
  try {
    localStorage.setItem(MODS_KEY, JSON.stringify({ active: activeModIds, custom: customMods }));
  } catch (e) { /* the mods last until the page closes */ }
}

// The merge of the switched-on mods, without pushing it into the game.
export function refreshEffMods() {
  storeEffMods(computeEffMods());
}

// Once per browser profile the block body mod comes on by itself; then the
// stored mods, cleaned, and written back in their cleaned form.
export function loadMods() {
  try {
    if (localStorage.getItem(VOXEL_AUTO_KEY) === null) {
      localStorage.setItem(VOXEL_AUTO_KEY, '1');
      setModActive(VOXEL_MOD_ID, true);
    }
    const text = localStorage.getItem(MODS_KEY);
    if (text === null) { saveMods(); return; }
    const { custom, active } = cleanModLists(JSON.parse(text));
    if (custom) customMods = custom;
    for (const id of active || []) if (findMod(id) && !isModOn(id)) activeModIds.push(id);
    saveMods();
  } catch (e) { /* unreadable storage: keep what was read so far */ }
}

// Stored or filed mod lists, cleaned: at most 30 custom mods, each checked
// and with an id, and the switched-on ids that are texts; null for a list
// the data does not hold.
function cleanModLists(data) {
  const lists = isPlainObject(data) ? data : {};
  return {
    custom: Array.isArray(lists.custom) ? lists.custom.slice(0, MAX_CUSTOM_MODS).map(storedCustomMod).filter(Boolean) : null,
    active: Array.isArray(lists.active) ? lists.active.slice(0, MAX_ACTIVE_READ).filter((id) => typeof id === 'string') : null,
  };
}

function storedCustomMod(raw) {
  const m = normalizeModData(raw);
  if (!m || raw.id == null || raw.id === '') return null;
  return Object.assign({ id: String(raw.id).slice(0, MAX_MOD_ID) }, m, { custom: true });
}

// A game file carries the switched-on mods, the player's own ones among them
// in full; opening it switches on exactly those.
addGameFilePart('mods', {
  collect: () => ({ active: activeModIds.slice(), custom: activeMods().filter((m) => m.custom) }),
  read: cleanModLists,
  take: takeFiledMods,
});

// A filed mod already here (built in, or the same mod of the player's) is
// used as it is; a new one is installed while there is room, under a fresh
// id if its own is taken. Returns a note on the mods that found no room.
function takeFiledMods(lists) {
  if (!lists.active) return '';
  const idHere = new Map();
  let leftOut = 0;
  for (const m of lists.custom || []) {
    let here = allMods().find((x) => sameModCode(x, m));
    if (!here && customMods.length >= MAX_CUSTOM_MODS) { leftOut++; continue; }
    if (!here) {
      here = Object.assign({}, m, { id: findMod(m.id) ? newCustomModId() : m.id });
      addCustomMod(here);
    }
    idHere.set(m.id, here.id);
  }
  clearActiveMods();
  for (const id of lists.active) {
    const here = idHere.has(id) ? idHere.get(id) : id;
    if (findMod(here) && !isModOn(here)) setModActive(here, true);
  }
  saveMods();
  applyModEffects(true);
  if (!leftOut) return '';
  return '⚠️ ' + countText(leftOut, 'mod do arquivo não coube', 'mods do arquivo não couberam') + ': cabem só ' + MAX_CUSTOM_MODS + ' mods seus.';
}
