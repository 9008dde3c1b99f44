// Breaking over time (`stepBreaking`, `breakBlock`), tool speed and wear,
// drops, placing (`placeBlock`) and the adventure/spectator refusal.

import { sfx } from '../audio/sfx.js';
import { started, paused, timeNow } from '../base/clock.js';
import { blocksLocked, effMods, gameMode } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { touchMode } from './controls.js';
import { padState } from './gamepad.js';
import { updateHUD } from './hud.js';
import { tools, wearTool, inv, takeItem } from './inventory.js';
import { anyPanelOpen } from './panels.js';
import { countStat, checkQuests } from './quests.js';
import { setBreakProgress, raycastAim, breakProgress } from '../scene/aim.js';
import { spawnParticles } from '../scene/particles.js';
import { addDrop } from '../sim/drops.js';
import { btn, mouseMine } from '../sim/input.js';
import { selected, playerHalf, playerHeight, player } from '../sim/player.js';
import { HP, ITEM_COLOR, DROP, PLACE_TYPE, SOLID } from '../world/catalogue.js';
import { setBlock } from '../world/edits.js';
import { itemName } from '../world/items.js';
import { cellKey, getBlock, inWorld } from '../world/voxels.js';

// Tested in this order; a later applicable category replaces an earlier one.
const TOOL_CATEGORIES = [
  {
    tool: 'pick', perLevel: 1.1,
    contains: ['stone', 'granite', 'diorite', 'andesite', 'deepslate', 'tuff', 'calcite', 'dripstone',
      'basalt', 'blackstone', 'obsidian', 'prismarine', 'quartz', 'amethyst'],
    endsWith: ['ore', 'block'],
    keys: ['cobble', 'coal', 'gold', 'brick', 'bricks', 'furnace'],
  },
  { tool: 'axe', perLevel: 1.1, contains: [], endsWith: ['log', 'planks'], keys: ['plank', 'table', 'chest', 'door', 'fence', 'bookshelf'] },
  { tool: 'shovel', perLevel: 1.1, contains: [], endsWith: [], keys: ['dirt', 'grass', 'sand'] },
  { tool: 'sword', perLevel: 1.4, contains: [], endsWith: [], keys: ['leaves'] },
];
const UNBREAKABLE = {
  brick: '🧱 O pedestal do instrumento não quebra!',
  bedrock: '🪨 Essa pedra é inquebrável!',
};
// r below each bound gives that drop; above the last, nothing.
const LEAF_DROPS = [[0.20, 'apple'], [0.55, 'leaf'], [0.68, 'stick'], [0.76, 'feather']];
const GRASS_EXTRA_CHANCE = 0.25;
const DEFAULT_HP = 2;
const BREAK_SPEED = 1.6;
const INSTANT_RATE = 99;
const PLACE_COOLDOWN = 0.22;
const BLOCKED_MSG_EVERY = 2.2;

let breakTarget = '';
let placeCooldown = 0;
let blockMsgAt = -Infinity;

function categoryMatches(c, type) {
  return c.keys.includes(type) || c.endsWith.some((e) => type.endsWith(e)) || c.contains.some((s) => type.includes(s));
}

// The owned tool whose category holds this block, or null.
function toolCategoryFor(type) {
  let found = null;
  for (const c of TOOL_CATEGORIES) {
    if ((tools[c.tool] || 0) >= 1 && categoryMatches(c, type)) found = c;
  }
  return found;
}

function toolSpeedFor(type) {
  const c = toolCategoryFor(type);
  return c ? 1 + c.perLevel * tools[c.tool] : 1;
}

function wantsToBreak() {
  return (btn.action && touchMode === 'mine') || mouseMine || !!(padState && padState.breakBtn);
}

function stopBreaking() {
  setBreakProgress(0);
  breakTarget = '';
}

export function stepBreaking(dt) {
  if (!wantsToBreak() || !started || paused || anyPanelOpen()) { stopBreaking(); return; }
  if (blocksLocked()) { blockedMsg('quebrar'); return; }
  const aim = raycastAim();
  if (!aim) { stopBreaking(); return; }
  const key = cellKey(aim.x, aim.y, aim.z);
  if (key !== breakTarget) { breakTarget = key; setBreakProgress(0); }
  const hp = HP[aim.type] !== undefined ? HP[aim.type] : DEFAULT_HP;
  const instant = (effMods && effMods.fastbreak) || gameMode === 'creative';
  const rate = instant ? INSTANT_RATE : toolSpeedFor(aim.type) / hp;
  setBreakProgress(breakProgress + dt * rate * BREAK_SPEED);
  if (Math.random() < dt * 6) {
    sfx('hit');
    spawnParticles(aim.x + 0.5, aim.y + 0.5, aim.z + 0.5, 2, ['#ffffff'], 1.2, 0.07, 5, 0.4);
  }
  if (breakProgress >= 1) {
    breakBlock(aim);
    stopBreaking();
  }
}

function breakBlock(aim) {
  const { x, y, z } = aim;
  const type = aim.type || getBlock(x, y, z);
  if (!type) return;
  if (UNBREAKABLE[type]) { toast(UNBREAKABLE[type], 2200); sfx('error'); return; }
  setBlock(x, y, z, null);
  sfx('break');
  spawnParticles(x + 0.5, y + 0.5, z + 0.5, 12, [ITEM_COLOR[DROP[type]] || '#cccccc', '#ffffff'], 2.6, 0.11, 8, 0.6);
  if (gameMode === 'creative') return;
  const kind = dropFor(type);
  const extra = type === 'grass' && Math.random() < GRASS_EXTRA_CHANCE ? (Math.random() < 0.5 ? 'wheat' : 'carrot') : null;
  wearToolFor(type);
  if (kind) spawnDrop(kind, x, y, z);
  if (extra) spawnDrop(extra, x, y, z);
  // The quests count blocks broken, not items picked up; every kind of log
  // counts as wood (the first tree by the pedestal is a dark oak).
  if (type.endsWith('log')) countStat('wood');
  if (kind === 'gold') countStat('gold');
  checkQuests();
}

function dropFor(type) {
  if (type !== 'leaves') return DROP[type] || null;
  const r = Math.random();
  const hit = LEAF_DROPS.find(([bound]) => r < bound);
  return hit ? hit[1] : null;
}

function spawnDrop(kind, x, y, z) {
  addDrop(kind, x + 0.5, y + 0.4, z + 0.5, 2.2);
}

// Only the tool that sped this block up wears; a spent tool drops a level.
function wearToolFor(type) {
  const c = toolCategoryFor(type);
  if (!c) return;
  if (wearTool(c.tool)) toast('💥 Sua ferramenta quebrou! Faça outra no craft 🛠', 3000);
}

export function placeBlock() {
  if (blocksLocked()) { blockedMsg('colocar'); return; }
  if (timeNow < placeCooldown) return;
  const aim = raycastAim();
  if (!aim) return;
  const x = aim.x + aim.nx, y = aim.y + aim.ny, z = aim.z + aim.nz;
  if (!inWorld(x, y, z)) return;
  const here = getBlock(x, y, z);
  if (here && here !== 'water') return;
  const type = PLACE_TYPE[selected];
  if (!type) { toast('🧱 Escolha um bloco no ☰ MENU primeiro!', 2400); return; }
  const creative = gameMode === 'creative';
  if (!creative && !(inv[selected] > 0)) {
    toast('🎒 Você não tem ' + itemName(selected, 2) + '! Pegue no mundo ou no baú.', 2800);
    sfx('error');
    return;
  }
  if (SOLID[type] && cellInsidePlayer(x, y, z)) { toast('😅 Não dá para colocar bloco dentro de você!', 2000); return; }
  setBlock(x, y, z, type);
  if (!creative) takeItem(selected);
  countStat('placed');
  placeCooldown = timeNow + PLACE_COOLDOWN;
  sfx('place');
  updateHUD();
  checkQuests();
}

function cellInsidePlayer(x, y, z) {
  const half = playerHalf(), height = playerHeight();
  return x + 1 > player.x - half && x < player.x + half &&
    z + 1 > player.z - half && z < player.z + half &&
    y + 1 > player.y && y < player.y + height;
}

function blockedMsg(what) {
  if (timeNow - blockMsgAt < BLOCKED_MSG_EVERY) return;
  blockMsgAt = timeNow;
  toast(gameMode === 'adventure'
    ? '🗺️ No modo Aventura não dá para ' + what + ' blocos!'
    : '👻 Espectador atravessa tudo: não dá para ' + what + '!', 2600);
  sfx('error');
}
