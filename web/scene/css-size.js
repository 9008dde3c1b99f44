// The layout size of the game's canvases (`cssSize`), known without reading
// the layout in every frame: measured once, then kept up to date by a
// ResizeObserver, or where there is none by the window's resize,
// orientation and full-screen events and a slow re-measure. Layout sizes,
// not the box on the screen: on a page turned by 90 degrees the canvas is
// still as wide as its own layout says.

const REMEASURE_MS = 1000;  // without a ResizeObserver: changes no window event tells of

// element -> { w, h } in CSS pixels; each record is updated in place.
const sizes = new WeakMap();
const watched = [];
let observer = null;
let stale = false;
let staleTimer = null;

export function cssSize(el) {
  let s = sizes.get(el);
  if (!s) {
    s = measure(el);
    sizes.set(el, s);
    watch(el);
  } else if (stale) {
    stale = false;
    remeasureAll();
  }
  return s;
}

function watch(el) {
  if (typeof ResizeObserver === 'function') {
    if (!observer) {
      observer = new ResizeObserver((entries) => {
        for (const entry of entries) {
          const s = sizes.get(entry.target);
          // A hidden canvas reports 0 x 0: it keeps the size it had.
          if (s && entry.contentRect.width > 0 && entry.contentRect.height > 0) {
            s.w = entry.contentRect.width;
            s.h = entry.contentRect.height;
          }
        }
      });
    }
    observer.observe(el);
  } else if (!staleTimer) {
    const markStale = () => { stale = true; };
    for (const type of ['resize', 'orientationchange', 'fullscreenchange', 'webkitfullscreenchange']) window.addEventListener(type, markStale);
    staleTimer = setInterval(markStale, REMEASURE_MS);
  }
}

function remeasureAll() {
  for (const el of watched) {
    const s = sizes.get(el), m = measure(el);
    if (m.w > 0 && m.h > 0) { s.w = m.w; s.h = m.h; }
  }
}

// The element's used width and height: the computed style gives the layout
// size before any transform, the bounding box only where it has none.
function measure(el) {
  if (!watched.includes(el)) watched.push(el);
  const style = getComputedStyle(el);
  let w = parseFloat(style.width), h = parseFloat(style.height);
  if (!Number.isFinite(w) || !Number.isFinite(h) || style.width.endsWith('%')) {
    const rect = el.getBoundingClientRect();
    w = rect.width;
    h = rect.height;
  }
  return { w, h };
}
