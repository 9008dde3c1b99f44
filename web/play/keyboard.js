// Keyboard: held keys for the player step, one-shot shortcuts, the ocarina's
// keys while its panel is open, and letting go of everything on blur.

import { ensureAudio } from '../audio/sfx.js';
import { started } from '../base/clock.js';
import { toast } from '../base/toast.js';
import { openInventory } from './backpack.js';
import { openChest } from './chest.js';
import { doContext } from './context.js';
import { setKey } from './controls.js';
import { openCraft } from './crafting.js';
import { eatApple } from './eating.js';
import { selectBlock } from './hud.js';
import { openOcarina, playOcaNote } from './ocarina.js';
import {
  craftOpen, closeAllPanels, invOpen, modeOpen, openModePanel, toggleCamera, ocarinaOpen,
} from './panels.js';
import { distTo, drinkWater, trySleep } from './survival.js';
import { releaseAllInput } from '../sim/input.js';
import { chestPos } from '../world/generation.js';

// Digit keys select these in order; other digits do nothing.
const DIGIT_SELECT = ['wood', 'plank', 'stone', 'dirt', 'torch', 'table', 'bed'];
const OCARINA_KEYS = {
  Digit1: 0, Digit2: 1, Digit3: 2, Digit4: 3, Digit5: 4, Digit6: 5,
  ArrowDown: 2, ArrowRight: 3, ArrowLeft: 4, ArrowUp: 5,
};
const CHEST_KEY_REACH = 3.5;      // the B key opens the chest from this near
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
  Escape: () => closeAllPanels(),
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
  // Typing a name or a code never plays.
  const tag = ev.target && ev.target.tagName;
  if (tag === 'INPUT' || tag === 'TEXTAREA') return;
  setKey(ev.code, true);
  if (NO_SCROLL_KEYS.includes(ev.code)) ev.preventDefault();
  if (!started) return;
  ensureAudio();
  if (ocarinaOpen) { ocarinaKey(ev); return; }
  const digit = /^Digit([1-9])$/.exec(ev.code);
  if (digit) {
    const kind = DIGIT_SELECT[Number(digit[1]) - 1];
    if (kind) selectBlock(kind);
    return;
  }
  if (Object.hasOwn(KEY_ACTIONS, ev.code)) KEY_ACTIONS[ev.code]();
}

function ocarinaKey(ev) {
  if (ev.code === 'Escape' || ev.code === 'KeyT') { closeAllPanels(); return; }
  if (Object.hasOwn(OCARINA_KEYS, ev.code) && !ev.repeat) playOcaNote(OCARINA_KEYS[ev.code]);
}

