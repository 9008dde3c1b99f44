// The light 2D mode's canvas (`ensureFallbackCanvas`): made once over the
// game canvas, shown on every call, and passing its pointer input on to the
// game canvas, whose own handlers look, break, place and zoom.

import { $ } from '../base/base.js';

const FORWARDED_2D_EVENTS = ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'contextmenu', 'wheel'];

export function ensureFallbackCanvas() {
  let c = $('game2d');
  if (!c) {
    c = document.createElement('canvas');
    c.id = 'game2d';
    c.setAttribute('aria-label', 'Mundo do jogo em modo leve 2D');
    c.style.cssText = 'position:absolute;inset:0;width:100%;height:100%;touch-action:none';
    // Not passive: the game's handlers may refuse the default (menu, page zoom).
    for (const type of FORWARDED_2D_EVENTS) c.addEventListener(type, forwardToGameCanvas, { passive: false });
    $('game').after(c);
  }
  c.style.display = '';
  return c;
}

// The same event again, same type and properties, on the game canvas; a
// default refused there is refused here too. Only the copy goes on up the
// page, so everything above sees each input once, as in 3D.
function forwardToGameCanvas(ev) {
  const copy = new ev.constructor(ev.type, ev);
  ev.stopPropagation();
  if (!$('game').dispatchEvent(copy)) ev.preventDefault();
}
