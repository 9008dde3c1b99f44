// The frame loop: fixed 1/60 s simulation steps while the game runs, the
// periodic updates, scenery-only frames before the start, while paused or
// asleep, and the frame-rate watch that lowers the quality on slow devices.

import { clamp } from '../base/base.js';
import {
  passTime, started, paused, sleeping, passSleep, timeNow, dprScale, lowerDprScale,
} from '../base/clock.js';
import { effMods, fallback2D, realisticModOn, quality } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { showFrameError } from './errors.js';
import { mpSendAll, mpMyState } from '../online/room-send.js';
import { mp } from '../online/room-state.js';
import { stepBreaking } from '../play/actions.js';
import { updateContext } from '../play/context.js';
import { readGamepad } from '../play/gamepad.js';
import { updateHUD } from '../play/hud.js';
import { setQuality } from '../play/modes.js';
import { anyPanelOpen } from '../play/panels.js';
import { stepClock, stepNeeds } from '../play/survival.js';
import { stepBirds } from '../scene/birds.js';
import { render } from '../scene/frame-render.js';
import { stepParticles } from '../scene/particles.js';
import { stepAnimals } from '../sim/animals.js';
import { stepDrops, addDrop } from '../sim/drops.js';
import { stepPlayer, player } from '../sim/player.js';
import { W, D } from '../world/voxels.js';

const STEP = 1 / 60;
const MAX_STEPS = 4;
const MAX_FRAME_TIME = 0.05;
const CONTEXT_EVERY = 0.18;
const HUD_EVERY = 0.3;
const APPLE_EVERY = 2.6;
const POS_EVERY = 0.1;
const SCENERY_SPEED = 0.6;

let lastTime = 0;
let accumulator = 0;
let fpsAcc = 0;
let fpsN = 0;
let fpsTimer = 0;
let contextTimer = 0;
let hudTimer = 0;
let appleRainTimer = 0;
let lastPosSent = 0;

export function frame(now) {
  // First, so that an error in this frame does not stop the loop.
  requestAnimationFrame(frame);
  advanceFrame(now);
}

// One frame at timestamp now (ms), without scheduling the next.
function advanceFrame(now) {
  const raw = (now - lastTime) / 1000 || 0.016;
  const dt = Math.min(MAX_FRAME_TIME, raw);
  lastTime = now;
  watchFrameRate(raw);
  try {
    passTime(dt);
    if (started && !paused && sleeping <= 0) runningFrame(dt);
    else sceneryFrame(dt);
    passSleep(dt);
    render();
  } catch (e) {
    showFrameError(e);
  }
}

function runningFrame(dt) {
  accumulator += dt;
  for (let n = 0; n < MAX_STEPS && accumulator >= STEP; n++) {
    simulationStep(STEP);
    accumulator -= STEP;
  }
  if (accumulator > MAX_STEPS * STEP) accumulator = 0;
  stepClock(dt);
  stepNeeds(dt);
  if (effMods && effMods.apples) rainApples(dt);
  contextTimer -= dt;
  if (contextTimer <= 0) { contextTimer = CONTEXT_EVERY; updateContext(); }
  hudTimer -= dt;
  if (hudTimer <= 0) { hudTimer = HUD_EVERY; updateHUD(); }
  if (mp.role && timeNow - lastPosSent > POS_EVERY) {
    lastPosSent = timeNow;
    mpSendAll(mpMyState());
  }
}

// With a panel open the player stands still, but the gamepad is polled so
// that its buttons can close the panel they opened.
function simulationStep(step) {
  if (!anyPanelOpen()) {
    stepPlayer(step, readGamepad());
    stepBreaking(step);
  } else {
    readGamepad();
  }
  stepAnimals(step);
  stepBirds(step);
  stepDrops(step);
  stepParticles(step);
}

// Before the start, paused or asleep: only the scenery lives on.
function sceneryFrame(dt) {
  stepParticles(dt);
  stepAnimals(SCENERY_SPEED * dt);
  stepBirds(SCENERY_SPEED * dt);
}

function rainApples(dt) {
  appleRainTimer -= dt;
  if (appleRainTimer > 0) return;
  appleRainTimer = APPLE_EVERY;
  const x = clamp(player.x + Math.random() * 10 - 5, 1.5, W - 1.5);
  const z = clamp(player.z + Math.random() * 10 - 5, 1.5, D - 1.5);
  addDrop('apple', x, player.y + 9, z, -1);
}

// Judged over windows of more than 3 s and 30 frames, only while playing in 3D.
function watchFrameRate(raw) {
  if (!started || fallback2D) return;
  fpsAcc += raw;
  fpsTimer += raw;
  fpsN++;
  if (fpsTimer <= 3 || fpsN <= 30) return;
  judgeFrameRate(fpsN / Math.max(fpsAcc, 0.001));
  fpsAcc = 0;
  fpsN = 0;
  fpsTimer = 0;
}

// The first rule that matches the mean frame rate applies; "ultra" is the
// player's own choice and is never lowered.
function judgeFrameRate(mean) {
  if (realisticModOn() && quality === 'bonito' && mean < 14) {
    setQuality('leve', false, false);
    toast('✨ Super Realista continua ligado, mas aliviei pra rodar no seu celular!', 4200);
  } else if (quality === 'ultra') {
    if (mean < 12 && !window.__ultraWarned) {
      window.__ultraWarned = true;
      toast('🌟 Ultra Realista tá pesado no seu celular, mas continua ligado do seu jeito! Pra aliviar, toque em Gráficos no ☰ MENU.', 5200);
    }
  } else if (mean < 24 && quality !== 'leve') {
    setQuality('leve', false, false);
    toast('🍃 Ativei o visual Leve pra rodar rapidinho no seu celular!', 3200);
  } else if (mean < 18 && dprScale > 0.7) {
    lowerDprScale(0.7);
  }
}
