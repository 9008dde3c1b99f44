// Page layout switches: the short-landscape "compact" class on the body and
// the full-screen / turned-page toggle. Entry points: updateCompact, toggleRotate.

import { ensureAudio } from '../audio/sfx.js';
import { toast } from '../base/toast.js';

const COMPACT_MAX_HEIGHT = 500;

export function updateCompact() {
  let h = window.innerHeight, w = window.innerWidth;
  // A turned page shows the window's height across.
  if (document.body.classList.contains('rotated')) { const t = h; h = w; w = t; }
  document.body.classList.toggle('compact', h < COMPACT_MAX_HEIGHT && w > h);
}

export function toggleRotate() {
  ensureAudio();
  const body = document.body;
  if (document.fullscreenElement || document.webkitFullscreenElement) {
    leaveFullScreen();
    body.classList.remove('rotated');
    return;
  }
  const root = document.documentElement;
  const request = root.requestFullscreen || root.webkitRequestFullscreen;
  if (!request) { turnPage(); return; }
  let result;
  try { result = request.call(root); } catch (e) { turnPage(); return; }
  if (result && typeof result.then === 'function') result.then(enteredFullScreen, turnPage);
  else enteredFullScreen();
}

function leaveFullScreen() {
  const exit = document.exitFullscreen || document.webkitExitFullscreen;
  if (!exit) return;
  try {
    const p = exit.call(document);
    if (p && p.catch) p.catch(() => {});
  } catch (e) { /* already left */ }
}

// Fallback for browsers that refuse full screen: turn the page itself.
function turnPage() {
  const body = document.body;
  body.classList.toggle('rotated');
  toast(body.classList.contains('rotated') ? '⛶ Jogo deitado! Vire o celular de lado.' : '⛶ Jogo em pé de novo.', 2800);
  setTimeout(updateCompact, 60);
}

function enteredFullScreen() {
  try {
    if (screen.orientation && screen.orientation.lock) {
      const p = screen.orientation.lock('landscape');
      if (p && p.catch) p.catch(() => {});
    }
  } catch (e) { /* the lock is a wish, not a need */ }
  toast('⛶ Tela cheia! Segure o celular de lado para jogar.', 3200);
  setTimeout(updateCompact, 120);
}
