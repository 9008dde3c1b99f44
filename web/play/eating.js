// Eating (`eatApple`, any food despite its name) and using the backpack's
// other items (`useItem`): armour, potion, buckets, bow, map, compass, clock.

import { sfx } from '../audio/sfx.js';
import { started, paused, hour, day } from '../base/clock.js';
import { gameMode } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { updateHUD, holdItem } from './hud.js';
import { takeItem, inv, toggleArmour, addItem } from './inventory.js';
import { countStat, checkQuests } from './quests.js';
import { changeNeed, fillNeed, nearWater } from './survival.js';
import { spawnParticles } from '../scene/particles.js';
import { animals } from '../sim/animals.js';
import { addDrop } from '../sim/drops.js';
import { camYaw } from '../sim/look.js';
import { player, selected } from '../sim/player.js';
import { ITEM_ICON, ITEM_COLOR } from '../world/catalogue.js';
import { loadedChunk } from '../world/chunks.js';
import { SPAWN_POINT } from '../world/generation.js';
import { ARMOR, FOOD, itemName } from '../world/items.js';

const COMPASS_WORDS = ['sul', 'sudoeste', 'oeste', 'noroeste', 'norte', 'nordeste', 'leste', 'sudeste'];
const POTION_FOOD = 20;           // hunger points a potion also gives
const CAKE_HEAL = 3;
const BOW_RANGE = 12;
const BOW_TRAIL = 10;            // trail particles, one per block ahead
const BOW_LINE_WIDTH = 1.2;

// First match wins; foods are handled before this table.
const ITEM_USES = [
  [(k) => k in ARMOR, wearArmour],
  [(k) => k === 'potion', drinkPotion],
  [(k) => k === 'bucket', fillBucket],
  [(k) => k === 'waterbucket', emptyWaterBucket],
  [(k) => k === 'bow', shootBow],
  [(k) => k === 'map', readMap],
  [(k) => k === 'compass', readCompass],
  [(k) => k === 'clock', readClock],
];

export function eatApple() {
  if (!started || paused) return;
  if (gameMode === 'spectator') { toast('👻 Espectador não come!', 2200); return; }
  const kind = chooseFood();
  if (!kind) {
    toast('🍎 Sem comida! Quebre folhas, pegue no baú ou crafte pão.', 3000);
    sfx('error');
    return;
  }
  if (gameMode !== 'creative') takeItem(kind);
  changeNeed('hunger', FOOD[kind]);
  changeNeed('health', kind === 'cake' ? CAKE_HEAL : 1);
  countStat('ate');
  sfx('eat');
  toast(ITEM_ICON[kind] + ' Nhac! ' + itemName(kind, 1) + ' gostoso!', 1800);
  spawnParticles(player.x, player.y + 1.7 * player.size, player.z, 8, [ITEM_COLOR[kind], '#7fe388'], 1.6, 0.09, 5, 0.6);
  updateHUD();
  checkQuests();
}

// The food in hand, then apples, then the first held food in FOOD's order.
function chooseFood() {
  const creative = gameMode === 'creative';
  const has = (k) => creative || (inv[k] || 0) > 0;
  if (selected in FOOD && has(selected)) return selected;
  if (has('apple')) return 'apple';
  return Object.keys(FOOD).find((k) => (inv[k] || 0) > 0) || null;
}

export function useItem(kind) {
  if (kind in FOOD) { holdItem(kind); eatApple(); return; }
  const use = ITEM_USES.find(([matches]) => matches(kind));
  if (use) { use[1](kind); return; }
  toast(ITEM_ICON[kind] + ' ' + itemName(kind, 1) + ': use no craft 🛠', 2400);
}

// Outside creative an item must be held; true when it may be used.
function holds(kind) {
  if (gameMode === 'creative' || (inv[kind] || 0) > 0) return true;
  toast('🎒 Você não tem ' + itemName(kind, 1) + '!', 2400);
  return false;
}

function takeOne(kind) {
  if (gameMode !== 'creative') takeItem(kind);
}

function wearArmour(kind) {
  if (!holds(kind)) return;
  const worn = toggleArmour(kind);
  toast((worn ? '🛡️ Vestiu: ' : '🎒 Tirou: ') + itemName(kind, 1), 2400);
  sfx('pop');
}

function drinkPotion() {
  if (gameMode !== 'creative' && !(inv.potion > 0)) { toast('🧪 Sem poção! Faça no craft.', 2400); return; }
  takeOne('potion');
  fillNeed('health');
  changeNeed('hunger', POTION_FOOD);
  toast('🧪 Poção de vida: coração cheio! ❤️', 2800);
  sfx('quest');
  updateHUD();
}

function fillBucket() {
  if (!holds('bucket')) return;
  if (nearWater()) {
    if (gameMode !== 'creative') { takeItem('bucket'); addItem('waterbucket', 1); }
    toast('💧 Balde cheio de água!', 2400);
  } else {
    toast('🪣 Chegue perto do lago pra encher o balde.', 2600);
  }
  sfx('drink');
}

// Quenches thirst but is not a drink at the lake for the quest.
function emptyWaterBucket() {
  if (!holds('waterbucket')) return;
  if (gameMode !== 'creative') { takeItem('waterbucket'); addItem('bucket', 1); }
  fillNeed('thirst');
  toast('💧 Bebeu a água do balde!', 2400);
  sfx('drink');
  updateHUD();
}

// The arrow hits the first animal close to the line ahead; it only drops an item.
function shootBow() {
  if (gameMode !== 'creative' && !(inv.arrow > 0)) { toast('➶ Sem flechas! Faça no craft.', 2600); return; }
  takeOne('arrow');
  const dx = Math.sin(camYaw), dz = Math.cos(camYaw);
  for (let i = 1; i <= BOW_TRAIL; i++) {
    spawnParticles(player.x + dx * i, player.y + 1.5, player.z + dz * i, 1, ['#ffffff'], 0.3, 0.06, 0, 0.5);
  }
  const target = animals.find((a) => {
    const rx = a.x - player.x, rz = a.z - player.z;
    const along = rx * dx + rz * dz;
    const across = Math.abs(rx * dz - rz * dx);
    return across < BOW_LINE_WIDTH && along > 0 && Math.hypot(rx, rz) <= BOW_RANGE;
  });
  if (target) {
    addDrop(target.kind === 'chicken' ? 'feather' : 'meat', target.x, target.y + 0.4, target.z, 1.8);
    toast('🏹 Acertou! Caiu um item 🎁', 2600);
  } else {
    toast('🏹 Flecha voou longe!', 2000);
  }
  sfx('pop');
}

function readMap() {
  toast('🗺️ Você está na chunk ' + loadedChunk.cx + ',' + loadedChunk.cz + ' · casinha na chunk 0,0', 3600);
}

function readCompass() {
  const angle = Math.atan2(SPAWN_POINT.x - player.x, SPAWN_POINT.z - player.z);
  const i = ((Math.round((angle + Math.PI) / (Math.PI / 4)) % 8) + 8) % 8;
  toast('🧭 A casinha fica para o ' + COMPASS_WORDS[i] + '!', 3200);
}

function readClock() {
  toast('🕐 Agora são ' + Math.floor(hour) + 'h no jogo · Dia ' + day, 3000);
}
