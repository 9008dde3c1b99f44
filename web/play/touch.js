// The on-screen touch controls: the joystick (`joy`), the hold buttons
// (`btn`) and the click buttons beside them.

import { ensureAudio } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { placeBlock } from './actions.js';
import { doContext } from './context.js';
import { bindHold, setHeld, setTouchMode, touchMode } from './controls.js';
import { eatApple } from './eating.js';
import { openOcarina, playSariaSong } from './ocarina.js';
import { closeAllPanels } from './panels.js';
import { setJoystick, joy } from '../sim/input.js';

const JOY_RIM_INSET = 8;          // pixels between the knob's reach and the base's edge
const KNOB_CENTRED = 'translate(-50%, -50%)';

let joyPointer = null;

export function setupTouchControls() {
  setupJoystick();
  bindHold($('btnJump'), () => setHeld('jump', true), () => setHeld('jump', false));
  bindHold($('btnFlyUp'), () => { setHeld('flyUp', true); setHeld('jump', true); },
    () => { setHeld('flyUp', false); setHeld('jump', false); });
  bindHold($('btnFlyDown'), () => setHeld('flyDown', true), () => setHeld('flyDown', false));
  bindHold($('btnDive'), () => setHeld('dive', true), () => setHeld('dive', false));
  bindHold($('btnAction'), pressAction, () => setHeld('action', false));
  bindClick('btnEat', () => { ensureAudio(); eatApple(); });
  bindClick('modeMine', () => setTouchMode('mine'));
  bindClick('modePlace', () => setTouchMode('place'));
  bindClick('contextBtn', () => { ensureAudio(); doContext(); });
  bindClick('tocarBtn', () => { ensureAudio(); openOcarina(); });
  bindClick('ocarinaClose', () => closeAllPanels());
  bindClick('ocaDemoBtn', () => { ensureAudio(); playSariaSong(); });
  const oca = $('ocarinaPanel');
  oca.addEventListener('click', (ev) => { if (ev.target === oca) closeAllPanels(); });
}

function bindClick(id, fn) { $(id).addEventListener('click', fn); }

// Place mode places once per press; mine mode holds the break.
function pressAction() {
  ensureAudio();
  if (touchMode === 'place') placeBlock();
  else setHeld('action', true);
}

function setupJoystick() {
  const base = $('joyBase');
  base.addEventListener('pointerdown', (ev) => {
    ev.preventDefault();
    try { base.setPointerCapture(ev.pointerId); } catch (e) { /* capture is a nicety */ }
    joyPointer = ev.pointerId;
    setJoystick(joy.x, joy.y, true);
    moveJoystick(ev);
  });
  base.addEventListener('pointermove', (ev) => { if (ev.pointerId === joyPointer) moveJoystick(ev); });
  const end = (ev) => {
    if (ev.pointerId !== joyPointer) return;
    joyPointer = null;
    setJoystick(0, 0, false);
    $('joyKnob').style.transform = KNOB_CENTRED;
  };
  base.addEventListener('pointerup', end);
  base.addEventListener('pointercancel', end);
}

// The offset from the base's centre, held inside the rim; no dead zone.
function moveJoystick(ev) {
  const r = $('joyBase').getBoundingClientRect();
  const radius = Math.max(1, r.width / 2 - JOY_RIM_INSET);
  let dx = ev.clientX - (r.left + r.width / 2), dy = ev.clientY - (r.top + r.height / 2);
  const len = Math.hypot(dx, dy);
  if (len > radius) { dx *= radius / len; dy *= radius / len; }
  setJoystick(dx / radius, dy / radius, joy.active);
  $('joyKnob').style.transform = `translate(calc(-50% + ${dx}px), calc(-50% + ${dy}px))`;
}
