// STAND-INS for what the controls call in parts still arriving (panels,
// actions, crafting, the ocarina, the block body switch). Each is set only
// when no script file defines the real one, so order does not matter and
// this file can go once the last of them has landed.

for (const [name, value] of Object.entries({
  menuOpen: false, craftOpen: false, invOpen: false, modeOpen: false, modsOpen: false, ocarinaOpen: false,
  selected: 'wood',
})) {
  if (!(name in globalThis)) globalThis[name] = value;
}

for (const name of [
  'selectBlock', 'closeAllPanels', 'openMenu', 'openCraft', 'openInventory', 'openModePanel', 'openMods',
  'openChest', 'eatApple', 'drinkWater', 'trySleep', 'doContext', 'toggleCamera', 'placeBlock',
  'openOcarina', 'playOcaNote', 'playSariaSong', 'toggleVoxelScatter',
]) {
  if (!(name in globalThis)) globalThis[name] = function () {};
}

if (!('distTo' in globalThis)) globalThis.distTo = () => 999;
