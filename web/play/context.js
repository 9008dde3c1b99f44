// The one context button: the nearest thing to do (`contextState`,
// `updateContext`) and doing it (`doContext`).

import { $ } from '../base/base.js';
import { started } from '../base/clock.js';
import { openChest } from './chest.js';
import { anyPanelOpen } from './panels.js';
import { pickupOcarina } from './quests.js';
import { trySleep, drinkWater, distTo, nearWater } from './survival.js';
import { hasOcarina } from '../sim/instrument.js';
import { player } from '../sim/player.js';
import { ocarinaPos, OCARINA_FLOAT, chestPos, bedPos } from '../world/generation.js';

const CONTEXT_ACTIONS = {
  ocarina: { text: '🎵 PEGAR O INSTRUMENTO', run: () => pickupOcarina() },
  chest: { text: '🧰 ABRIR BAÚ', run: () => openChest() },
  bed: { text: '🛏 DORMIR', run: () => trySleep() },
  drink: { text: '💧 Beber água', run: () => drinkWater() },
};
// How near each thing must be; the instrument by its column, then by height.
const CONTEXT_REACH = { ocarina: 2.6, ocarinaHeight: 3, chest: 3, bed: 3 };

let contextState = '';

function contextFor() {
  if (!hasOcarina && Math.hypot(player.x - ocarinaPos.x, player.z - ocarinaPos.z) < CONTEXT_REACH.ocarina &&
      Math.abs(player.y - (ocarinaPos.y - OCARINA_FLOAT)) <= CONTEXT_REACH.ocarinaHeight) return 'ocarina';
  if (distTo(chestPos) < CONTEXT_REACH.chest) return 'chest';
  if (distTo(bedPos) < CONTEXT_REACH.bed) return 'bed';
  if (nearWater()) return 'drink';
  return '';
}

export function updateContext() {
  contextState = started && player && !anyPanelOpen() ? contextFor() : '';
  const b = $('contextBtn');
  b.textContent = contextState ? CONTEXT_ACTIONS[contextState].text : '';
  b.classList.toggle('show', contextState !== '');
}

export function doContext() {
  if (contextState) CONTEXT_ACTIONS[contextState].run();
}
