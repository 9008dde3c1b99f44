// Keyboard: held keys for the player step, one-shot shortcuts, the ocarina's
// keys while its panel is open, and letting go of everything on blur. Esc
// closes the open panel, or with none open brings up the menu, paused.

import { ensureAudio } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { started } from '../base/clock.js';
import { toast } from '../base/toast.js';
import { openInventory } from './backpack.js';
import { openChest } from './chest.js';
import { doContext } from './context.js';
import { setKey } from './controls.js';
import { openCraft } from './crafting.js';
import { eatApple } from './eating.js';
import { chooseHotbarSlot } from './hud.js';
import { escapeJustHandled } from './mouse-lock.js';
import { openOcarina, playOcaNote } from './ocarina.js';
import {
  craftOpen, closeAllPanels, invOpen, modeOpen, openModePanel, toggleCamera, ocarinaOpen, anyPanelOpen, openPauseMenu,
} from './panels.js';
import { distTo, drinkWater, trySleep } from './survival.js';
import { releaseAllInput } from '../sim/input.js';
import { chestPos } from '../world/generation.js';

const OCARINA_KEYS = {
  Digit1: 0, Digit2: 1, Digit3: 2, Digit4: 3, Digit5: 4, Digit6: 5,
  ArrowDown: 2, ArrowRight: 3, ArrowLeft: 4, ArrowUp: 5,
};
const CHEST_KEY_REACH = 3.5;      // the B key opens the chest from this near
const CHOICE_INPUTS = ['range', 'checkbox'];
const NO_SCROLL_KEYS = ['Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];
const KEY_ACTIONS = {
  KeyC: () => (craftOpen ? closeAllPanels() : openCraft()),
  KeyI: () => (invOpen ? closeAllPanels() : openInventory()),
  KeyM: () => (modeOpen ? closeAllPanels() : openModePanel()),
  KeyB: () => (distTo(chestPos) < CHEST_KEY_REACH ? openChest() : toast('🧰 O baú fica na casinha!', 2400)),
  KeyE: () => eatApple(),
  KeyQ: () => drinkWater(),
  KeyR: () => trySleep(),
  KeyT: () => openOcarina(),
  KeyF: () => doContext(),
  KeyP: () => toggleCamera(),
  Escape: () => pressEscape(),
};

// The parts above play (the mods panel, the body button) add their own keys.
export function addKeyAction(code, fn) {
  KEY_ACTIONS[code] = fn;
}

export function setupKeyboard() {
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', (ev) => { setKey(ev.code, false); });
  window.addEventListener('blur', releaseAllInput);
}

function onKeyDown(ev) {
  // Typing a name or a code never plays; on a slider or a check box (the
  // settings, the mod builder) only Esc still closes the panel.
  const tag = ev.target && ev.target.tagName;
  if (tag === 'INPUT' || tag === 'TEXTAREA') {
    const field = tag === 'TEXTAREA' || !CHOICE_INPUTS.includes(ev.target.type);
    if (field || ev.code !== 'Escape') return;
  }
  setKey(ev.code, true);
  if (NO_SCROLL_KEYS.includes(ev.code)) ev.preventDefault();
  if (!started) return;
  ensureAudio();
  // The Esc that made the browser let the locked mouse go opened the menu already.
  if (ev.code === 'Escape' && escapeJustHandled()) return;
  if (ocarinaOpen) { ocarinaKey(ev); return; }
  // Digit keys 1 to 7 pick the hotbar's slots; other digits do nothing.
  const digit = /^Digit([1-9])$/.exec(ev.code);
  if (digit) {
    chooseHotbarSlot(Number(digit[1]) - 1);
    return;
  }
  if (Object.hasOwn(KEY_ACTIONS, ev.code)) KEY_ACTIONS[ev.code]();
}

// Over the start screen (the help) there is no menu to bring up.
function pressEscape() {
  if (anyPanelOpen()) closeAllPanels();
  else if ($('overlay').classList.contains('hidden')) openPauseMenu();
}

function ocarinaKey(ev) {
  if (ev.code === 'Escape' || ev.code === 'KeyT') { closeAllPanels(); return; }
  if (Object.hasOwn(OCARINA_KEYS, ev.code) && !ev.repeat) playOcaNote(OCARINA_KEYS[ev.code]);
}

