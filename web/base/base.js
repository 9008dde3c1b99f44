// Small functions shared by every part of the page script.

export function $(id) { return document.getElementById(id); }

// False where this script runs without a page: as the atlas worker (which
// starts this same script again) and in node's tests of the rules.
export const ON_PAGE = typeof document !== 'undefined';

export function clamp(v, a, b) { return Math.max(a, Math.min(b, v)); }

export function lerp(a, b, t) { return a + (b - a) * t; }

// A finite number from min to max.
export function numberIn(v, min, max) {
  return typeof v === 'number' && Number.isFinite(v) && v >= min && v <= max;
}

// An object written as {…}: not an array, not null, no class instance.
export function isPlainObject(v) {
  return Object.prototype.toString.call(v) === '[object Object]';
}

// "1 mod", "3 mods": a count with its word.
export function countText(n, one, many) {
  return n + ' ' + (n === 1 ? one : many);
}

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

// The browser's download of a made file (a mod, a saved game).
const REVOKE_URL_MS = 4000;

export function downloadBlob(blob, filename) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = filename;
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), REVOKE_URL_MS);
}

// A button that opens a file picker; onFile gets the file chosen. The
// picker is cleared at once, so choosing the same file again still fires.
export function wireFilePicker(button, picker, onFile) {
  button.addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    const file = picker.files && picker.files[0];
    picker.value = '';
    if (file) onFile(file);
  });
}

// The bytes of a file or blob, where Blob.arrayBuffer is missing too.
export async function blobBytes(blob) {
  if (typeof blob.arrayBuffer === 'function') return new Uint8Array(await blob.arrayBuffer());
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(new Uint8Array(r.result));
    r.onerror = () => reject(r.error || new Error('leitura'));
    r.readAsArrayBuffer(blob);
  });
}
