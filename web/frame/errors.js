// The error box: an error inside a frame or anywhere else on the page is
// shown to the player instead of silently stopping the game.

import { $, ON_PAGE } from '../base/base.js';

const ERROR_PREFIX = '😢 Deu um probleminha: ';

function showErrorBox(text) {
  const box = $('errBox');
  box.textContent = text;
  box.style.display = 'block';
}

// An error thrown inside a frame: the loop goes on with the next one.
export function showFrameError(e) {
  showErrorBox(ERROR_PREFIX + ((e && e.message) || e));
}

if (ON_PAGE) {
  window.addEventListener('error', (ev) => {
    const message = (ev.error && ev.error.message) || ev.message || 'erro';
    showErrorBox(ERROR_PREFIX + message + ' — feche e abra o jogo de novo.');
  });
}
