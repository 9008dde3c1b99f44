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
