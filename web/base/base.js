// Small functions shared by every part of the page script.

export function $(id) { return document.getElementById(id); }

export function clamp(v, a, b) { return Math.max(a, Math.min(b, v)); }

export function lerp(a, b, t) { return a + (b - a) * t; }

// The world and the atlas take every varied choice from these two, so every
// page generates the same world: keep them exactly as they are.
export function hash2(x, z) {
  const n = Math.sin(x * 127.1 + z * 311.7) * 43758.5453;
  return n - Math.floor(n);
}

export function hash3(x, y, z) {
  const n = Math.sin(x * 127.1 + y * 269.5 + z * 311.7) * 43758.5453;
  return n - Math.floor(n);
}

// Control and formatting characters (NUL, bidi overrides, zero-width marks,
// line separators) hide or reorder the text around them: names from peers
// and mods lose them before they are shown.
const HIDDEN_CHARS = /[\p{Cc}\p{Cf}\u2028\u2029]/gu;

export function plainText(s) {
  return String(s).replace(HIDDEN_CHARS, '');
}

// An angle brought into -π…π; the remainder is exact however large the number.
export function wrapAngle(a) {
  const r = a % (2 * Math.PI);
  if (r > Math.PI) return r - 2 * Math.PI;
  return r < -Math.PI ? r + 2 * Math.PI : r;
}

const ESC_HTML = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Every text from a player or a peer passes this before it enters markup.
export function escHtml(s) {
  if (s === null || s === undefined) return '';
  return String(s).replace(/[&<>"']/g, (c) => ESC_HTML[c]);
}

export function onClick(el, fn) {
  if (el) el.addEventListener('click', fn);
}
