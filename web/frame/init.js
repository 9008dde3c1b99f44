// Start-up: the game is made and every button wired before any 3D set-up is
// tried, so the game stays playable when WebGL fails; then the frame loop.
// Also the 3D/2D switching: the second chance and the lost context.

// ?leve2d=1 or ?semwebgl=1 keeps the light 2D mode for the whole page life.
const force2D = /[?&](?:leve2d|semwebgl)=1(?:&|#|$)/.test(location.search);
const QUALITY_KEY = 'tramoQuality';
const QUALITY_LEVELS = ['leve', 'bonito', 'ultra'];

// The light 2D mode is on: no 3D set-up worked, or the context was lost.
let fallback2D = false;

function init() {
  loadMods();
  refreshEffMods();
  resetGame();
  applyModEffects(true);
  setGameMode('survival', false);
  restoreProgress();
  setQuality(startQuality(), false, false);
  setTouchMode('mine');
  updateCompact();
  setupInput();
  wireUI();
  updateHUD();
  startRenderer();
  watchContextLoss();
  requestAnimationFrame(frame);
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

function startRenderer() {
  if (tryInitGL()) return;
  enter2D();
  toast('🍃 Seu aparelho entrou no MODO LEVE 2D — o jogo abre e dá pra jogar tudinho!', 5200);
  requestAnimationFrame(() => requestAnimationFrame(leave2D));
}

// An exception counts as a failure and is summed up in glDiag.
function tryInitGL() {
  try {
    const cv = $('game');
    return !!initGL(cv && !force2D ? canvasSize(cv, effQuality()) : null);
  } catch (e) {
    dropGL();
    noteGLFailure('init:' + String((e && e.message) || e).slice(0, 80));
    return false;
  }
}

function enter2D() {
  fallback2D = true;
  dropGL();
  setQuality('leve', false, false);
  ensureFallbackCanvas();
  // Name tags follow the 3D camera; the map shows none, so none may linger.
  const tags = $('nameTags');
  if (tags) for (const el of tags.children) el.style.display = 'none';
}

// One more try at 3D (two frames after a failed start, and from the play
// button); the quality stays "leve". True when 3D is back.
function leave2D() {
  if (!fallback2D || force2D) return false;
  if (!tryInitGL()) return false;
  fallback2D = false;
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
