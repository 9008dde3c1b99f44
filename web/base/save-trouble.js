// Saves the browser refused (storage full, forbidden, a private mode):
// each saving part says how its last write went (noteSaved); while any of
// them fails the player is told at once, then at most once a minute, how
// to keep the game anyway, and the menu says the game is not being kept.

import { toast } from './toast.js';

export const SAVE_TROUBLE_TEXT = '💾 O navegador não deixou salvar o jogo (o armazenamento está cheio ou bloqueado)! Para não perder nada: ☰ MENU → 💾 Salvar jogo em arquivo.';
const SAVE_TROUBLE_MS = 6000;
const RETELL_MS = 60000;

// The parts whose last write failed.
const failing = new Set();
let toldAt = -Infinity;
let listener = null;

export function noteSaved(part, ok) {
  const was = failing.size > 0;
  if (ok) failing.delete(part);
  else failing.add(part);
  if (!ok && performance.now() - toldAt >= RETELL_MS) {
    toldAt = performance.now();
    toast(SAVE_TROUBLE_TEXT, SAVE_TROUBLE_MS);
  }
  if (was !== failing.size > 0 && listener) listener();
}

export function savesFailing() {
  return failing.size > 0;
}

// The menu's note follows the state (set from above).
export function onSaveTroubleChange(fn) {
  listener = fn;
}
