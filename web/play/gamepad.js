// The gamepad (`readGamepad`): one poll per simulation step, a per-axis dead
// zone, the right stick looks (at the look speed and vertical sense of the
// settings), held buttons for the player step and breaking, and one-shot
// actions on the press edge.

import { $ } from '../base/base.js';
import { started } from '../base/clock.js';
import { flyingMode } from '../base/settings.js';
import { placeBlock } from './actions.js';
import { doContext } from './context.js';
import { playing } from './controls.js';
import { openCraft } from './crafting.js';
import { eatApple } from './eating.js';
import { craftOpen, closeAllPanels, menuOpen, openMenu } from './panels.js';
import { settings } from './settings-record.js';
import { drinkWater } from './survival.js';
import { turnCamera } from '../sim/look.js';

const PAD_DEAD_ZONE = 0.18;
const PAD_YAW_SPEED = 0.045;      // radians per poll at full deflection
const PAD_PITCH_SPEED = 0.035;
const PAD_NAME_CHARS = 48;
// Button index -> action on the press edge; B (1) is special in flight.
const PAD_PRESS = {
  3: () => eatApple(),
  6: () => drinkWater(),
  7: () => doContext(),
  8: () => (craftOpen ? closeAllPanels() : openCraft()),
  9: () => (menuOpen ? closeAllPanels() : openMenu()),
};
const PAD_ALWAYS_TRACKED = [0, 2, 6];

export let padState = null;
let padPrev = {};
let padName = '';

export function readGamepad() {
  padState = null;
  const pad = firstPad();
  if (!pad) return null;
  if (pad.id !== padName) {
    padName = pad.id;
    const status = $('padStatus');
    if (status) status.textContent = '🎮 Controle conectado: ' + String(pad.id).slice(0, PAD_NAME_CHARS);
  }
  const axis = (i) => {
    const v = (pad.axes && pad.axes[i]) || 0;
    return Math.abs(v) < PAD_DEAD_ZONE ? 0 : v;
  };
  if (playing()) {
    const speed = settings.lookPad, pitchSign = settings.invertY ? -1 : 1;
    turnCamera(-axis(2) * PAD_YAW_SPEED * speed, pitchSign * axis(3) * PAD_PITCH_SPEED * speed);
  }
  const flying = flyingMode();
  padState = {
    mx: axis(0), my: axis(1),
    jump: padPressed(pad, 0),
    down: flying && padPressed(pad, 1),
    breakBtn: padPressed(pad, 2),
  };
  if (started) {
    if (padEdge(pad, 1) && !flying) placeBlock();
    for (const i of Object.keys(PAD_PRESS)) if (padEdge(pad, Number(i))) PAD_PRESS[i]();
  }
  for (const i of PAD_ALWAYS_TRACKED) padPrev[i] = padPressed(pad, i);
  return padState;
}

function firstPad() {
  if (!navigator.getGamepads) return null;
  let list;
  try { list = navigator.getGamepads(); } catch (e) { return null; }
  for (const pad of list || []) if (pad && pad.connected) return pad;
  return null;
}

function padPressed(pad, i) {
  const b = pad.buttons && pad.buttons[i];
  return !!(b && (typeof b === 'object' ? b.pressed : b === 1));
}

// Pressed now and not at the previous poll; records the new state.
function padEdge(pad, i) {
  const now = padPressed(pad, i);
  const edge = now && !padPrev[i];
  padPrev[i] = now;
  return edge;
}
