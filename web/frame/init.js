// Start-up: the game is made and every button wired before any 3D set-up is
// tried, so the game stays playable when WebGL fails; then the frame loop.
// The start runs in short tasks, so the page answers taps meanwhile, while
// a worker running this same script paints the atlas. Also the 3D/2D
// switching: the second chance and the lost context.

import { $, ON_PAGE } from '../base/base.js';
import { claimGame } from '../base/one-tab.js';
import { flushSavesOnExit } from '../base/saving.js';
import { runInSlices, runAtOnce } from '../base/slices.js';
import { QUALITY_KEY, force2D, effQuality, setFallback2D, fallback2D } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { holdEarlyClicks, releaseEarlyClicks } from './early-clicks.js';
import { updateCompact } from './layout.js';
import { frame } from './loop.js';
import { wireUI } from './menu.js';
import { resetGame, newGameSteps } from './newgame.js';
import { wireTabs } from './saved-game.js';
import { loadMods, refreshEffMods, applyModEffects } from '../mods/model.js';
import { mpSendBlock } from '../online/room-send.js';
import { mp } from '../online/room-state.js';
import { setTouchMode, setupInput } from '../play/controls.js';
import { onHardLanding, hurt } from '../play/damage.js';
import { updateHUD } from '../play/hud.js';
import { giveItem } from '../play/inventory.js';
import { setGameMode, setQuality } from '../play/modes.js';
import { restoreProgress, setNewGameSequence } from '../play/progress.js';
import { wireSaveNote } from '../play/save-note.js';
import {
  atlasBeingPainted, atlasFromPicture, pagePaintedTiles, serveAtlas,
} from '../render/atlas-worker.js';
import { freeChunkBuffers } from '../render/chunk-buffers.js';
import { dropGL, noteGLFailure, uploadAtlas, gl } from '../render/gl.js';
import { rebuildNextChunk } from '../render/mesher.js';
import { initGLSteps } from '../render/start-gl.js';
import { canvasSize } from '../scene/frame-render.js';
import { ensureFallbackCanvas } from '../scene/map2d-canvas.js';
import { spawnParticles, splashAt, spawnBubbles } from '../scene/particles.js';
import { setShirtSource } from '../scene/player-view.js';
import { setSimHooks } from '../sim/hooks.js';
import { player } from '../sim/player.js';
import { setChunkDropHook, followWith } from '../world/chunks.js';
import { setLocalBlockHook } from '../world/edits.js';
import { readStoredWorldAhead } from '../world/edits-store.js';
import { spawnPos } from '../world/generation.js';

const QUALITY_LEVELS = ['leve', 'bonito', 'ultra'];

// The start has run to its end: the frame loop runs.
export let startedUp = false;

export function init() {
  // This script, started again as the atlas worker, only paints.
  if (!ON_PAGE) { serveAtlas(); return; }
  holdEarlyClicks();
  runInSlices(startUp(atlasBeingPainted()));
}

// The start, in order; it may pause at each yield. The stored world is
// read, and the game claimed from other tabs, while the world is made;
// nothing is written before this tab knows whether the game is its own.
function* startUp(atlas) {
  const claiming = claimGame();
  readStoredWorldAhead();
  flushSavesOnExit();
  handDown();
  loadMods();
  refreshEffMods();
  yield* newGameSteps();
  applyModEffects(true);
  setGameMode('survival', false);
  yield claiming;
  restoreProgress();
  setQuality(startQuality(), false, false);
  setTouchMode('mine');
  updateCompact();
  setupInput();
  wireUI();
  wireSaveNote();
  updateHUD();
  releaseEarlyClicks();
  wireTabs();
  yield;
  yield* startRenderer(atlas);
  requestAnimationFrame(frame);
  startedUp = true;
}

// What the lower parts ask of the parts above them, handed in before
// anything runs: the rooms hear of local edits, the renderer frees a chunk's
// buffers, the chunk window follows the player, the player's shirt is the
// room's colour, a kept game starts through the new-game sequence, and the
// simulation's effects reach the scene, the health and the backpack.
function handDown() {
  setLocalBlockHook(mpSendBlock);
  setChunkDropHook(freeChunkBuffers);
  followWith(() => player || spawnPos);
  setShirtSource(() => mp.myColor);
  setNewGameSequence(resetGame);
  setSimHooks({
    particles: spawnParticles, splash: splashAt, bubbles: spawnBubbles,
    hardLanding: onHardLanding, hurt, pickUp: giveItem,
  });
}

// Phones, tablets, few cores or little memory.
function isWeakDevice() {
  const nav = navigator;
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) return true;
  if (nav.maxTouchPoints > 0 && Math.min(screen.width, screen.height) <= 900) return true;
  if ((nav.hardwareConcurrency || 8) <= 4) return true;
  return typeof nav.deviceMemory === 'number' && nav.deviceMemory <= 4;
}

function startQuality() {
  let stored = null;
  try { stored = localStorage.getItem(QUALITY_KEY); } catch (e) { /* nothing stored */ }
  if (QUALITY_LEVELS.includes(stored)) return stored;
  return isWeakDevice() ? 'leve' : 'bonito';
}

// 3D: the context and program, the window's chunks meshed one by one, and
// the atlas from the worker (or painted here when it has none), all before
// the first frame; else the light 2D mode. The lost context is watched
// from the start, so a loss between these steps also ends in 2D.
function* startRenderer(atlas) {
  watchContextLoss();
  // Only tried (and failing at once) without an atlas: the 2D mode was asked for.
  if (yield* tryInitGL(true)) {
    while (gl && rebuildNextChunk()) yield;
    const ownTiles = pagePaintedTiles();
    const picture = yield atlas.result;
    if (!gl) { if (picture) picture.close(); return; }
    const painted = atlasFromPicture(picture, ownTiles);
    yield;
    if (!gl || tryStep(() => uploadAtlas(painted))) return;
  }
  if (atlas) atlas.stop();
  enter2D();
  toast('🍃 Seu aparelho entrou no MODO LEVE 2D — o jogo abre e dá pra jogar tudinho!', 5200);
  requestAnimationFrame(() => requestAnimationFrame(leave2D));
}

// An exception counts as a failure and is summed up in glDiag.
function* tryInitGL(atlasLater) {
  try {
    const cv = $('game');
    return !!(yield* initGLSteps(cv && !force2D ? canvasSize(cv, effQuality()) : null, atlasLater));
  } catch (e) {
    noteInitFailure(e);
    return false;
  }
}

function tryStep(step) {
  try {
    step();
    return true;
  } catch (e) {
    noteInitFailure(e);
    return false;
  }
}

function noteInitFailure(e) {
  dropGL();
  noteGLFailure('init:' + String((e && e.message) || e).slice(0, 80));
}

function enter2D() {
  setFallback2D(true);
  dropGL();
  setQuality('leve', false, false);
  ensureFallbackCanvas();
  // Name tags follow the 3D camera; the map shows none, so none may linger.
  const tags = $('nameTags');
  if (tags) for (const el of tags.children) el.style.display = 'none';
}

// One more try at 3D (two frames after a failed start, and from the play
// button); the quality stays "leve". True when 3D is back.
export function leave2D() {
  if (!fallback2D || force2D) return false;
  if (!runAtOnce(tryInitGL(false))) return false;
  setFallback2D(false);
  const c = $('game2d');
  if (c) c.style.display = 'none';
  toast('🎮 3D de verdade ligado!', 3200);
  return true;
}

// A lost context is not taken back: the game goes on in 2D.
function watchContextLoss() {
  $('game').addEventListener('webglcontextlost', (ev) => {
    ev.preventDefault();
    if (fallback2D) return;
    enter2D();
    toast('🍃 O 3D cansou — continuei no MODO LEVE 2D pra você não parar de jogar!', 5200);
  });
}
