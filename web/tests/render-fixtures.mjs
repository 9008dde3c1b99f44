// Shared by the 3D view's tests: a 3D page that records the contexts asked for.
import { withGame, WEBGL, VIEW_3D } from './harness.mjs';

// Records every context type the page asks any canvas for; optionally
// refuses some types, as a browser with broken WebGL1 would.
export const recordContexts = (refused) => {
  window.__askedContexts = [];
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    window.__askedContexts.push(type);
    if (refused.includes(type)) return null;
    return original.call(this, type, ...rest);
  };
};

// A small view keeps software rendering quick; the pixel checks need no more.
// fn(page), then no page error may have been raised.
export function withContextPage(env, fn, query = WEBGL, { refused = [], ...options } = {}) {
  return withGame(env, { query, viewport: VIEW_3D, initScripts: [[recordContexts, refused]], ...options }, fn);
}

// Loses the page's WebGL context, waits for the light 2D mode it falls back
// to, then restores the context; resolves once the page has it back.
export async function loseAndRestoreContext(page) {
  await page.evaluate(() => {
    window.__lose = gl.getExtension('WEBGL_lose_context');
    window.__lose.loseContext();
  });
  await page.waitForFunction(() => fallback2D === true);
  await page.evaluate(() => new Promise((resolve) => {
    canvas.addEventListener('webglcontextrestored', resolve, { once: true });
    window.__lose.restoreContext();
  }));
}
