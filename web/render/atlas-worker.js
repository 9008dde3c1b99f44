// The atlas painted aside: a worker that runs this same page script paints
// it while the page's thread generates the world and answers taps (the
// atlas is the longest part of the start). The page copies the picture onto
// a canvas of its own and paints again the few tiles that a worker's canvas
// does not paint the same (`PATH_CLIPPED_TILES`), so the texture takes every
// pixel from a page canvas as `makeAtlas` paints it there.

import { ON_PAGE } from '../base/base.js';
import { force2D } from '../base/settings.js';
import { makeAtlas, newCanvas, paintTileAlone, ATLAS_SIZE } from './atlas.js';
import { PATH_CLIPPED_TILES } from './atlas-tiles.js';

// A worker that has not answered by then is given up: the page paints.
const WORKER_WAIT_MS = 20000;

// Who painted the atlas last handed over: 'worker', 'page', or null.
export let atlasPainter = null;

// Started while the page's script is read, before the rest of it runs (the
// page imports this module first): a worker starts only once the page's
// thread is free, and the end of the page's loading, its first layout,
// then keeps the thread busy for a while. Null without a page and in the
// light 2D mode asked for by the address.
const atlasAside = ON_PAGE && !force2D ? paintAtlasAside(document.currentScript && document.currentScript.text) : null;

// The atlas the start waits for: { result, stop } (see paintAtlasAside),
// or null when none is being painted.
export function atlasBeingPainted() {
  return atlasAside;
}

// Page side: starts the worker from the page script's own text. Returns
// { result, stop }: result resolves with the worker's picture (an
// ImageBitmap for `atlasFromPicture`), or with null when the worker could
// not paint; stop() ends the worker early and frees a picture not taken.
function paintAtlasAside(scriptText) {
  let worker = null, url = null;
  try {
    if (!scriptText || typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function') throw new Error('no worker canvas');
    url = URL.createObjectURL(new Blob([scriptText], { type: 'text/javascript' }));
    worker = new Worker(url);
    // Chromium sends the worker's start to the browser only with a later
    // request, and the end of the page's loading keeps the page busy first:
    // the start came some 50 ms later. Making an object URL is a request the
    // browser answers at once, and the worker's start goes with it.
    URL.revokeObjectURL(URL.createObjectURL(new Blob()));
  } catch (e) {
    if (url) URL.revokeObjectURL(url);
    return { result: Promise.resolve(null), stop() {} };
  }
  let finish = null;
  const result = new Promise((resolve) => {
    const timer = setTimeout(() => finish(null), WORKER_WAIT_MS);
    finish = (picture) => {
      if (!worker) return;
      clearTimeout(timer);
      worker.terminate();
      worker = null;
      URL.revokeObjectURL(url);
      resolve(picture);
    };
    worker.onmessage = (ev) => finish((ev.data && ev.data.atlas) || null);
    // Handled here: the page paints instead, and the error box stays shut.
    worker.onerror = (ev) => { ev.preventDefault(); finish(null); };
    worker.onmessageerror = () => finish(null);
  });
  const stop = () => {
    finish(null);
    result.then((picture) => picture && picture.close());
  };
  return { result, stop };
}

// The tiles the page paints itself, each { x, y, canvas } (painted while
// the worker paints the rest).
export function pagePaintedTiles() {
  return PATH_CLIPPED_TILES.map(paintTileAlone);
}

// The atlas canvas from the worker's picture with the page's own tiles in
// their places; or, without a picture, the whole atlas painted here and now.
export function atlasFromPicture(picture, ownTiles) {
  if (!picture) {
    atlasPainter = 'page';
    return makeAtlas();
  }
  const cv = newCanvas(ATLAS_SIZE, ATLAS_SIZE);
  const ctx = cv.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(picture, 0, 0);
  picture.close();
  for (const tile of ownTiles || pagePaintedTiles()) {
    ctx.clearRect(tile.x, tile.y, tile.canvas.width, tile.canvas.height);
    ctx.drawImage(tile.canvas, tile.x, tile.y);
  }
  atlasPainter = 'worker';
  return cv;
}

// Worker side: what the script does when it runs as the worker. It paints
// every tile, also those the page paints again: in Chromium a tile's pixels
// depend on the drawing calls before it (leaving one tile out changed
// another).
export function serveAtlas() {
  const atlas = makeAtlas().transferToImageBitmap();
  postMessage({ atlas }, [atlas]);
  close();
}
