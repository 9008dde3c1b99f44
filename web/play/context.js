// The one context button: the nearest thing to do (`contextState`,
// `updateContext`) and doing it (`doContext`).

const CONTEXT_ACTIONS = {
  ocarina: { text: '🎵 PEGAR O INSTRUMENTO', run: () => pickupOcarina() },
  chest: { text: '🧰 ABRIR BAÚ', run: () => openChest() },
  bed: { text: '🛏 DORMIR', run: () => trySleep() },
  drink: { text: '💧 Beber água', run: () => drinkWater() },
};
const PEDESTAL_GROUND_BELOW = 2.55;

let contextState = '';

function contextFor() {
  if (!hasOcarina && Math.hypot(player.x - ocarinaPos.x, player.z - ocarinaPos.z) < 2.6 &&
      Math.abs(player.y - (ocarinaPos.y - PEDESTAL_GROUND_BELOW)) <= 3) return 'ocarina';
  if (distTo(chestPos) < 3) return 'chest';
  if (distTo(bedPos) < 3) return 'bed';
  if (nearWater()) return 'drink';
  return '';
}

function updateContext() {
  contextState = started && player && !anyPanelOpen() ? contextFor() : '';
  const b = $('contextBtn');
  b.textContent = contextState ? CONTEXT_ACTIONS[contextState].text : '';
  b.classList.toggle('show', contextState !== '');
}

function doContext() {
  if (contextState) CONTEXT_ACTIONS[contextState].run();
}
