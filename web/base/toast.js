// The one status line every layer speaks through.

import { $ } from './base.js';

let toastTimer = null;

// One line: a new toast replaces the one shown and keeps its own duration.
export function toast(msg, ms) {
  const el = $('toast');
  if (!el) return;
  el.textContent = msg;
  el.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.remove('show'), ms || 2800);
}

// A toast is on screen and has not had its time yet.
export function toastShowing() {
  const el = $('toast');
  return !!el && el.classList.contains('show');
}
