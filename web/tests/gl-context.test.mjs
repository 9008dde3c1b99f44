// The 3D view's context in Chromium's software WebGL: finding one, the
// drawing buffer's size and pixel ratio, and a lost or restored context.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame, WEBGL } from './harness.mjs';
import { withContextPage, loseAndRestoreContext } from './render-fixtures.mjs';

const env = useGame(test);
const withPage = (fn, query, options) => withContextPage(env, fn, query, options);

test('a WebGL context is found, the whole window is meshed and no error shows', () => withPage(async (page) => {
  await page.frames(3);
  const s = await page.evaluate(() => ({ glDiag, has: !!gl, fallback2D, counts: window.__tramo.bufferCounts() }));
  assert.match(s.glDiag, /^webgl attrs0 OK /);
  assert.ok(s.glDiag.length <= 'webgl attrs0 OK '.length + 60);
  assert.equal(s.has, true);
  assert.equal(s.fallback2D, false);
  assert.equal(s.counts.length, 9, 'nine meshed chunks');
  assert.ok(s.counts.every((c) => c > 0), 'every chunk has vertices: ' + s.counts);
}));

test('where WebGL1 is refused the probe ends on webgl2 and drops the failed notes', () => withPage(async (page) => {
  const s = await page.evaluate(() => ({ glDiag, fallback2D, webgl2: gl instanceof WebGL2RenderingContext }));
  assert.match(s.glDiag, /^webgl2 attrs0 OK /);
  assert.equal(s.webgl2, true);
  assert.equal(s.fallback2D, false);
}, WEBGL, { refused: ['webgl', 'experimental-webgl'] }));

test('with ?semwebgl=1 no WebGL context is ever requested', () => withPage(async (page) => {
  await page.frames(3);
  const s = await page.evaluate(() => ({
    asked: window.__askedContexts, glDiag, fallback2D, again: initGL(),
    shown: getComputedStyle(document.getElementById('game2d')).display !== 'none',
  }));
  assert.deepEqual(s.asked.filter((t) => t !== '2d'), []);
  assert.equal(s.glDiag, 'forcado ?semwebgl=1');
  assert.equal(s.fallback2D, true);
  assert.equal(s.again, false);
  assert.equal(s.shown, true);
}, '?semwebgl=1'));

// The game canvas's size when its context is made, and at its first draw.
const recordFirstSizes = () => {
  window.__sizes = {};
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    if (this.id === 'game' && !window.__sizes.made) window.__sizes.made = [this.width, this.height];
    return getContext.apply(this, args);
  };
  for (const C of [WebGLRenderingContext, WebGL2RenderingContext]) {
    const draw = C.prototype.drawElements;
    C.prototype.drawElements = function (...args) {
      if (this.canvas.id === 'game' && !window.__sizes.drawn) window.__sizes.drawn = [this.canvas.width, this.canvas.height];
      return draw.apply(this, args);
    };
  }
};

test('the pixel ratio is capped (2 on a fine pointer, 1 x 0.7 on a coarse one in "leve"); the buffer is made at its first frame\'s size and resized only on change', async () => {
  const cases = [
    { options: { scale: 3 }, quality: 'bonito', ratio: 2, coarse: false },
    { options: { scale: 3, mobile: true, touch: true }, quality: 'leve', ratio: 0.7, coarse: true },
  ];
  for (const c of cases) {
    await withGame(env, { query: WEBGL, viewport: { width: 400, height: 300 }, initScripts: [recordFirstSizes], ...c.options }, async (page) => {
      await page.waitForFunction(() => gl && window.__sizes.drawn);
      // Resizing a software WebGL buffer costs more than making it at that size.
      const first = await page.evaluate(() => window.__sizes);
      assert.deepEqual(first.made, first.drawn, 'made at the size of the first frame ' + JSON.stringify(c));
      await page.evaluate((q) => setQuality(q, false, false), c.quality);
      await page.frames(2);
      const s = await page.evaluate(async () => {
        const changes = [];
        const watch = new MutationObserver((records) => changes.push(...records.map((r) => r.attributeName)));
        watch.observe(canvas, { attributes: true });
        await new Promise((resolve) => { let k = 3; const next = () => (--k <= 0 ? resolve() : requestAnimationFrame(next)); requestAnimationFrame(next); });
        watch.disconnect();
        const css = canvas.getBoundingClientRect();
        return { w: canvas.width, h: canvas.height, css: [css.width, css.height], changes, coarse: matchMedia('(pointer: coarse)').matches };
      });
      assert.deepEqual([s.w, s.h], [Math.round(s.css[0] * c.ratio), Math.round(s.css[1] * c.ratio)], JSON.stringify(c));
      assert.equal(s.coarse, c.coarse);
      assert.deepEqual(s.changes, [], 'no resize while the size stays');
    });
  }
});

// In the page: the drawing buffer of the visible canvas and its layout
// size, and how often the layout was read while `frames` frames were drawn.
const LAYOUT_SPY = () => {
  window.__layoutReads = 0;
  for (const [proto, name] of [[Element.prototype, 'getBoundingClientRect'], [window, 'getComputedStyle']]) {
    const original = proto[name];
    proto[name] = function (...args) { window.__layoutReads++; return original.apply(this, args); };
  }
};
const bufferAndLayout = (frames) => new Promise((resolve) => {
  let k = frames;
  const before = window.__layoutReads;
  const next = () => {
    if (--k > 0) { requestAnimationFrame(next); return; }
    const cv = fallback2D ? $('game2d') : $('game');
    resolve({ buffer: [cv.width, cv.height], layout: [cv.clientWidth, cv.clientHeight], reads: window.__layoutReads - before });
  };
  requestAnimationFrame(next);
});

// A browser without ResizeObserver: the size follows the window's events
// and a re-measure once a second, still not a read in every frame.
const NO_RESIZE_OBSERVER = () => { delete window.ResizeObserver; };

test('the drawing buffer follows the layout without reading it in every frame: a resized window, a turned page, in 3D, in 2D and without ResizeObserver', async () => {
  const cases = [
    { query: WEBGL, initScripts: [LAYOUT_SPY], readsAtMost: 0 },
    { query: '?leve2d=1', initScripts: [LAYOUT_SPY], readsAtMost: 0 },
    { query: WEBGL, initScripts: [LAYOUT_SPY, NO_RESIZE_OBSERVER], readsAtMost: 1, name: 'without ResizeObserver' },
  ];
  for (const { query, initScripts, readsAtMost, name = query } of cases) {
    await withGame(env, { query, viewport: { width: 400, height: 300 }, initScripts }, async (page) => {
      await page.evaluate(() => setQuality('bonito', false, false));
      // Until the visible canvas's buffer has its layout size, and that layout is the shape asked for.
      const follows = (shape) => page.waitForFunction((want) => {
        const cv = fallback2D ? $('game2d') : $('game');
        const w = cv.clientWidth, h = cv.clientHeight;
        return cv.width === w && cv.height === h && (want === 'upright' ? w === 300 && h > w : w > h);
      }, shape);
      // The first frame measures the canvas once.
      await page.frames(2);
      const first = await page.evaluate(bufferAndLayout, 4);
      assert.deepEqual(first.buffer, first.layout, name);
      assert.ok(first.reads <= readsAtMost, `${first.reads} layout reads in 4 frames (${name})`);
      // A phone held upright, then the page turned by 90 degrees for it: the
      // buffer takes its layout's shape, not that of its box on the screen
      // (which is the other way round).
      await page.setViewport(300, 520);
      await follows('upright');
      await page.evaluate(() => document.body.classList.add('rotated'));
      await follows('turned');
      const s = await page.evaluate(bufferAndLayout, 4);
      assert.deepEqual(s.buffer, s.layout, name);
      assert.ok(s.reads <= readsAtMost, `${s.reads} layout reads in 4 frames (${name})`);
    });
  }
});

// A GPU that cannot build the ultra look's programs (too many
// instructions for it, say); the others build.
const NO_ULTRA_PROGRAMS = () => {
  for (const C of [WebGLRenderingContext, WebGL2RenderingContext]) {
    const source = C.prototype.shaderSource;
    C.prototype.shaderSource = function (sh, src) {
      return source.call(this, sh, src.includes('#define ULTRA 1') ? src + '\n#error grande demais\n' : src);
    };
  }
};

test('where the ultra programs cannot be built, "ultra" draws with the next level\'s, says so in the diagnosis and a toast, and plays on', () => withPage(async (page) => {
  const s = await page.evaluate(() => {
    const before = glDiag;
    setQuality('ultra', false, false);
    const drawnWith = new Set();
    const draw = drawBuffer;
    window.drawBuffer = (buf) => { drawnWith.add(prog.switches.ULTRA + '/' + prog.switches.WATER_QUALITY); return draw(buf); };
    let afterFirst;
    try { render(); afterFirst = glDiag; render(); } finally { window.drawBuffer = draw; }
    return { before, afterFirst, after: glDiag, drawnWith: [...drawnWith], error: gl.getError(), fallback2D, errorBox: $('errBox').style.display, toast: $('toast').textContent };
  });
  assert.ok(s.afterFirst.startsWith(s.before), 'the diagnosis is added to');
  // One note for each program of the look (a pass's own), none again in the next frame.
  const notes = s.afterFirst.slice(s.before.length).split(' | ').filter(Boolean);
  assert.ok(notes.length >= 1 && notes.every((n) => n.startsWith('VS:')), `notes: ${notes}`);
  assert.equal(s.after, s.afterFirst);
  assert.deepEqual(s.drawnWith, ['0/1'], 'drawn with the "bonito" programs');
  assert.equal(s.toast, '🌟 Seu aparelho não consegue desenhar esse visual inteirinho — mostrei o mais bonito que ele aguenta!');
  assert.deepEqual([s.error, s.fallback2D, s.errorBox], [0, false, '']);
}, WEBGL, { initScripts: [NO_ULTRA_PROGRAMS] }));

test('after a lost and restored context a later initGL draws in 3D again, with nothing of the old one', () => withPage(async (page) => {
  await page.frames(3);
  await page.evaluate(() => {
    window.__old = new Set(Object.values(loadedChunks).flatMap((e) => [e.solidBuf, e.waterBuf]));
  });
  await loseAndRestoreContext(page);
  const s = await page.evaluate(() => {
    const back = leave2D();
    gl.getError();
    render();
    const glError = gl.getError();
    const now = Object.values(loadedChunks).flatMap((e) => [e.solidBuf, e.waterBuf]);
    return { back, glError, reused: now.filter((b) => window.__old.has(b)).length,
      dirty: Object.values(loadedChunks).filter((e) => e.dirty).length, counts: window.__tramo.bufferCounts() };
  });
  assert.equal(s.back, true);
  assert.equal(s.glError, 0, 'no stale GL object is used');
  assert.equal(s.reused, 0);
  assert.equal(s.dirty, 0);
  assert.ok(s.counts.every((c) => c > 0));
}));

test('a lost context switches to the light 2D mode with its toast and the game goes on', () => withPage(async (page) => {
  await page.frames(3);
  await page.evaluate(() => gl.getExtension('WEBGL_lose_context').loseContext());
  await page.waitForFunction(() => fallback2D === true);
  await page.frames(5);
  const s = await page.evaluate(() => ({
    toast: document.getElementById('toast').textContent, gl: gl === null, quality,
    shown: getComputedStyle(document.getElementById('game2d')).display !== 'none',
  }));
  assert.equal(s.toast, '🍃 O 3D cansou — continuei no MODO LEVE 2D pra você não parar de jogar!');
  assert.equal(s.gl, true);
  assert.equal(s.quality, 'leve');
  assert.equal(s.shown, true);
}));

// The game canvas's context is lost in the task after it was made, while
// the start still meshes the window and waits for the atlas.
const loseContextWhileStarting = () => {
  const original = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const g = original.apply(this, args);
    if (g && this.id === 'game' && !window.lostWhileStarting) {
      window.lostWhileStarting = true;
      setTimeout(() => {
        window.readyWhenLost = window.__tramo.state().ready;
        g.getExtension('WEBGL_lose_context').loseContext();
      }, 0);
    }
    return g;
  };
};

test('a context lost during the start ends it in the light 2D mode, without an error', () => withPage(async (page) => {
  await page.frames(3);
  const s = await page.evaluate(() => ({
    readyWhenLost: window.readyWhenLost, fallback2D, gl: gl === null, toast: $('toast').textContent,
    shown: getComputedStyle($('game2d')).display !== 'none',
  }));
  assert.deepEqual(s, { readyWhenLost: false, fallback2D: true, gl: true, shown: true,
    toast: '🍃 O 3D cansou — continuei no MODO LEVE 2D pra você não parar de jogar!' });
}, WEBGL, { initScripts: [loseContextWhileStarting] }));
