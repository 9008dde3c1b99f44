// The 3D view in Chromium's software WebGL: the painted atlas, buffers,
// what a frame shows in each quality and the camera. Finding a context, its
// size and losing it are in gl-context.test.mjs.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, eachEngine, WEBGL } from './harness.mjs';
import { withContextPage, recordContexts } from './render-fixtures.mjs';

/* global useSmallTarget */

const env = useGame(test);
const withPage = (fn, query, options) => withContextPage(env, fn, query, options);

// Draws a frame and reads it back in the same task (the drawing buffer is
// not preserved): mean colour of the top and bottom eighths of the picture.
const frameBands = (page) => page.evaluate(() => {
  render();
  const w = canvas.width, h = canvas.height;
  const px = new Uint8Array(w * h * 4);
  gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
  const band = (y0, y1) => {
    const sum = [0, 0, 0];
    let n = 0;
    for (let y = y0; y < y1; y++) {
      for (let x = 0; x < w; x += 3) {
        const o = (y * w + x) * 4;
        sum[0] += px[o]; sum[1] += px[o + 1]; sum[2] += px[o + 2];
        n++;
      }
    }
    return sum.map((s) => s / n / 255);
  };
  // readPixels starts at the bottom row.
  const css = canvas.getBoundingClientRect();
  return { top: band(h - Math.floor(h / 8), h), bottom: band(0, Math.floor(h / 8)), w, h, css: [css.width, css.height] };
});

// Each engine rasterises canvas shapes its own way (Chromium's Skia, the
// Firefox of this Debian release), so each has its own fingerprint.
const ATLAS_FINGERPRINT = { chromium: 2600842488, firefox: 3976255915 };

eachEngine(test, 'the atlas: 175 named tiles, every pixel as pinned, painted the same twice, a pure white tile and see-through glass', (engine) => withPage(async (page) => {
  const s = await page.evaluate(() => {
    // FNV-1a of every byte.
    const fingerprint = (cv) => {
      const d = cv.getContext('2d').getImageData(0, 0, 1024, 1024).data;
      let h = 2166136261;
      for (let k = 0; k < d.length; k++) h = Math.imul(h ^ d[k], 16777619) >>> 0;
      return h;
    };
    const a = makeAtlas(), b = makeAtlas();
    const at = (tile, x, y) => Array.from(a.getContext('2d').getImageData(64 * (tile % 16) + x, 64 * Math.floor(tile / 16) + y, 1, 1).data);
    const white = a.getContext('2d').getImageData(64 * (TILE.white % 16), 64 * Math.floor(TILE.white / 16), 64, 64).data;
    const emptyAfter = Array.from(a.getContext('2d').getImageData(64 * 15, 64 * 10, 64, 64).data).every((v) => v === 0);
    return {
      count: Object.keys(TILE).length, white: TILE.white, sprucelog: TILE.sprucelog, lava: TILE.lava,
      cherrylogTop: TILE.cherrylogTop, fingerprint: fingerprint(a), same: fingerprint(a) === fingerprint(b),
      pureWhite: white.every((v) => v === 255),
      glassMiddle: at(TILE.glass, 32, 40)[3], glassFrame: at(TILE.glass, 3, 32)[3],
      plankA: at(TILE.spruceplanks, 10, 10), plankB: at(TILE.birchplanks, 10, 10), emptyAfter,
    };
  });
  assert.deepEqual([s.count, s.white, s.sprucelog, s.lava, s.cherrylogTop], [175, 19, 36, 167, 174]);
  assert.equal(s.same, true, 'painting is deterministic');
  // Faster painting must not move a single pixel: any change to a recipe,
  // or to how the canvas is driven, changes this fingerprint.
  assert.equal(s.fingerprint, ATLAS_FINGERPRINT[engine], 'atlas fingerprint');
  assert.equal(s.pureWhite, true);
  assert.ok(s.glassMiddle > 30 && s.glassMiddle < 100, 'glass middle alpha ' + s.glassMiddle);
  assert.ok(s.glassFrame > 220, 'glass frame alpha ' + s.glassFrame);
  assert.notDeepEqual(s.plankA, s.plankB);
  assert.equal(s.emptyAfter, true, 'tile 175 stays transparent');
}, '?semwebgl=1', { engine }));

// The atlas texture read back from the GPU beside makeAtlas() uploaded on
// the page: how many bytes differ, and who painted the game's atlas.
const atlasAgainstPage = () => {
  const read = (tex) => {
    const fb = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
    const px = new Uint8Array(ATLAS_SIZE * ATLAS_SIZE * 4);
    gl.readPixels(0, 0, ATLAS_SIZE, ATLAS_SIZE, gl.RGBA, gl.UNSIGNED_BYTE, px);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteFramebuffer(fb);
    return px;
  };
  const game = read(gl.atlasTex);
  const own = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, own);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, makeAtlas());
  const onPage = read(own);
  gl.deleteTexture(own);
  gl.bindTexture(gl.TEXTURE_2D, gl.atlasTex);
  let differing = 0;
  for (let k = 0; k < game.length; k++) if (game[k] !== onPage[k]) differing++;
  return { painter: atlasPainter, differing, fallback2D, errorBox: $('errBox').style.display };
};

eachEngine(test, 'the atlas painted aside by a worker makes the texture of the atlas painted on the page, byte for byte', (engine) => withPage(async (page) => {
  assert.deepEqual(await page.evaluate(atlasAgainstPage), { painter: 'worker', differing: 0, fallback2D: false, errorBox: '' });
}, WEBGL, { engine }));

// Browsers without workers or canvases off the page, and a worker that
// fails, leave the painting to the page: the same texture, in 3D, silently.
const WORKER_FAULTS = {
  'no workers': () => { window.Worker = undefined; },
  'no canvas off the page': () => { window.OffscreenCanvas = undefined; },
  'a worker whose script throws': () => {
    window.Worker = class extends Worker {
      constructor() { super(URL.createObjectURL(new Blob(['throw new Error("sem atlas")'], { type: 'text/javascript' }))); }
    };
  },
};

test('without a working atlas worker the page paints the atlas itself and starts in 3D without an error', async () => {
  for (const [name, fault] of Object.entries(WORKER_FAULTS)) {
    await withPage(async (page) => {
      assert.deepEqual(await page.evaluate(atlasAgainstPage), { painter: 'page', differing: 0, fallback2D: false, errorBox: '' }, name);
    }, WEBGL, { initScripts: [[recordContexts, []], fault] });
  }
});

test('buffers: tile corners of a quad, 16-bit indices, the cut without 32-bit indices, empty buffers draw nothing', () => withPage(async (page) => {
  const s = await page.evaluate(() => {
    const b = new MeshBuilder();
    b.quad([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], 0, [1, 1, 1, 1], 1);
    b.quad([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], 17, [1, 1, 1, 1], [0.1, 0.2, 0.3, 0.4]);
    const uv = (k) => [b.v[k * 10 + 3], b.v[k * 10 + 4]];
    const small = makeBuffer();
    uploadBuffer(small, b);
    const big = new MeshBuilder();
    for (let k = 0; k < 17500; k++) big.quad([[k, 0, 0], [k + 1, 0, 0], [k + 1, 1, 0], [k, 1, 0]], 3, [1, 1, 1, 1], 1);
    const wide = makeBuffer();
    uploadBuffer(wide, big);
    const had = gl.uintIndices;
    gl.uintIndices = false;
    const cut = makeBuffer();
    uploadBuffer(cut, big);
    drawBuffer(cut);
    gl.uintIndices = had;
    const fresh = makeBuffer();
    drawBuffer(fresh);
    return {
      tile0: [uv(0), uv(1), uv(2), uv(3)], tile17: uv(7), lights: [b.v[49], b.v[59], b.v[69], b.v[79]],
      indices: Array.from(b.i.subarray(0, 12)), small: [small.count, small.big], wide: [wide.count, wide.big],
      cut: [cut.count, cut.big], glError: gl.getError(), fresh: fresh.count,
    };
  });
  const e = 0.6 / 1024, s0 = 1 / 16 - 2 * e;
  const near = (a, b) => a.every((v, k) => Math.abs(v - b[k]) < 1e-6);
  assert.ok(near(s.tile0.flat(), [e, e + s0, e + s0, e + s0, e + s0, e, e, e]), 'c0 bottom-left … c3 top-left');
  assert.ok(near(s.tile17, [1 / 16 + e, 1 / 16 + e]), 'tile 17: column 1, row 1');
  assert.ok(near(s.lights, [0.1, 0.2, 0.3, 0.4]));
  assert.deepEqual(s.indices, [0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7]);
  assert.deepEqual(s.small, [12, false]);
  assert.deepEqual(s.wide, [105000, true]);
  assert.deepEqual(s.cut, [60000, false]);
  assert.equal(s.glError, 0);
  assert.equal(s.fresh, 0);
}));

test('quads handed over whole are, to the bit, the same quads added one by one, the lists growing on the way', () => withPage(async (page) => {
  const same = await page.evaluate(() => {
    const corners = Float64Array.from({ length: 3 * 12 }, (_, k) => Math.sin(k * 1.7) * 40 + k / 3);
    const lights = [0.86, 0.72, 1.0];
    const color = [0.3, 0.6, 0.9, 0.45];
    const whole = new MeshBuilder(1), one = new MeshBuilder(1);
    for (const b of [whole, one]) b.quadFlat(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3, 1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5);
    whole.quadsFrom(corners, 3, 41, color, lights);
    for (let q = 0; q < 3; q++) {
      const c = corners.subarray(12 * q, 12 * q + 12);
      one.quadFlat(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], 41, color[0], color[1], color[2], color[3],
        lights[q], lights[q], lights[q], lights[q]);
    }
    const bytes = (b) => Array.from(new Uint8Array(b.v.buffer, 0, b.n * 40)).join() + '|' + Array.from(b.i.subarray(0, b.indexCount)).join();
    return [whole.n, whole.indexCount, bytes(whole) === bytes(one)];
  });
  assert.deepEqual(same, [16, 24, true]);
}));

// In the page: useSmallTarget(switches, uniforms) has the game's program
// with these switches draw into a 4 x 4 off-screen target with the atlas,
// identity matrices, these float uniforms and neither blending nor depth
// test; it returns the function that puts the screen and those tests back.
const SMALL_TARGET = () => {
  window.useSmallTarget = (switches, uniforms) => {
    const tex = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, tex);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    const fbo = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, fbo);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, gl.atlasTex);
    gl.viewport(0, 0, 4, 4);
    gl.disable(gl.BLEND);
    gl.disable(gl.DEPTH_TEST);
    useMainProgram(switches);
    const ident = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    gl.uniformMatrix4fv(prog.uni.uMVP, false, ident);
    gl.uniformMatrix4fv(prog.uni.uShadowMVP, false, ident);
    for (const [name, v] of Object.entries(uniforms)) gl.uniform1f(prog.uni[name], v);
    return () => {
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.enable(gl.BLEND);
      gl.enable(gl.DEPTH_TEST);
    };
  };
};

// Each buffer's layout lives in its own vertex array: a buffer drawn first
// must still draw its own vertices and 16-bit indices after another buffer,
// with 32-bit ones, was uploaded and drawn, and after its own re-upload;
// and with every program, whichever it was first drawn with.
eachEngine(test, 'a buffer draws its own vertices after other buffers were uploaded and drawn, its new ones after a re-upload, and the same with every program', (engine) => withPage(async (page) => {
  const seen = await page.evaluate(() => {
    const done = useSmallTarget({ WATER_QUALITY: 1 }, { uAmbient: 1, uFogNear: 100, uFogFar: 200, uTime: 0,
      uUnderwater: 0, uDay: 0, uWet: 0, uRain: 0 });
    // The whole target in one colour, after `before` quads that cover nothing.
    const cover = (color, before = 0) => {
      const b = new MeshBuilder();
      for (let k = 0; k < before; k++) b.quad([[5, 5, 0], [5, 5, 0], [5, 5, 0], [5, 5, 0]], TILE.white, [0, 0, 0, 1], 1);
      b.quad([[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], TILE.white, color, 1);
      return b;
    };
    const drawn = (buf) => {
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      drawBuffer(buf);
      const px = new Uint8Array(4);
      gl.readPixels(1, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
      return Array.from(px.slice(0, 3), (v) => (v > 128 ? 1 : 0)).join('');
    };
    const small = makeBuffer(), big = makeBuffer();
    uploadBuffer(small, cover([1, 0, 0, 1]));
    const out = [drawn(small)];
    uploadBuffer(big, cover([0, 1, 0, 1], 17000));
    out.push(drawn(big), drawn(small), big.big);
    uploadBuffer(small, cover([0, 0, 1, 1]));
    out.push(drawn(small), drawn(big));
    // A layout first set up under the water program, which reads no atlas
    // coordinates, still feeds them to the other programs.
    const plain = prog.switches, fresh = makeBuffer();
    uploadBuffer(fresh, cover([1, 1, 0, 1]));
    useMainProgram({ ...plain, WATER_PASS: 1 });
    gl.uniformMatrix4fv(prog.uni.uMVP, false, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
    drawBuffer(fresh);
    useMainProgram(plain);
    out.push(drawn(fresh));
    done();
    return out;
  });
  assert.deepEqual(seen, ['100', '010', '100', true, '001', '010', '110']);
}, WEBGL, { engine, helpers: SMALL_TARGET }));

// One quad over a small off-screen target, drawn by the game's program with
// the given switches, uniforms and vertex colour and light; returns the RGBA bytes.
const BONITO = { WATER_QUALITY: 1 }, ULTRA = { WATER_QUALITY: 2, ULTRA: 1 };
const NO_FOG = { uFogNear: 100, uFogFar: 200 };
const SHADER_CASES = [
  { name: 'fog beyond its far end without ultra is the fog colour', s: BONITO, color: [0, 0, 0, 1], expect: [255, 255, 255] },
  { name: 'fog beyond its far end in ultra leaves exp(-2.2) of the surface', s: ULTRA, color: [0, 0, 0, 1], expect: [227, 227, 227] },
  { name: 'rainbow colours an ordinary surface', s: { ...BONITO, BLOCK_MODE: 1 }, u: NO_FOG, color: [1, 1, 1, 1], notWhite: true },
  { name: 'rainbow leaves foliage alone', s: { ...BONITO, BLOCK_MODE: 1 }, u: NO_FOG, color: [1, 1, 1, 0.97], expect: [255, 255, 255] },
  { name: 'candy leaves foliage alone', s: { ...BONITO, BLOCK_MODE: 2 }, u: NO_FOG, color: [1, 1, 1, 0.97], expect: [255, 255, 255] },
  { name: 'faint water is held at alpha 0.48', s: { ...BONITO, WATER_PASS: 1 }, u: NO_FOG, color: [1, 1, 1, 0.2], light: 0.86, alpha: 122 },
  { name: 'thick water is held at alpha 0.90', s: { ...BONITO, WATER_PASS: 1 }, u: NO_FOG, color: [1, 1, 1, 0.99], light: 0.86, alpha: 230 },
];

test('the shader: fog with and without ultra, rainbow and candy spare foliage, water alpha stays within 0.48-0.90', () => withPage(async (page) => {
  const results = await page.evaluate((cases) => cases.map((c) => {
    const base = { uAmbient: 1, uFogNear: -2, uFogFar: -1, uTime: 0, uUnderwater: 0, uDay: 0, uWet: 0, uRain: 0, uShadowRes: 1024 };
    const done = useSmallTarget(c.s, { ...base, ...c.u });
    const u = prog.uni;
    gl.uniform3f(u.uFogColor, 1, 1, 1);
    gl.uniform3f(u.uSunDir, 0.5, 0.8, -0.3);
    gl.uniform3f(u.uCamPos, 0, 0, 5);
    gl.uniform2f(u.uRes, 4, 4);
    const b = new MeshBuilder();
    b.quad([[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], TILE.white, c.color, c.light || 1);
    const buf = makeBuffer();
    uploadBuffer(buf, b);
    drawBuffer(buf);
    const px = new Uint8Array(4);
    gl.readPixels(1, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    done();
    return Array.from(px);
  }), SHADER_CASES);
  SHADER_CASES.forEach((c, k) => {
    const px = results[k];
    if (c.expect) assert.ok(px.slice(0, 3).every((v, j) => Math.abs(v - c.expect[j]) <= 2), `${c.name}: ${px}`);
    if (c.notWhite) assert.ok(px.slice(0, 3).some((v) => v < 230), `${c.name}: ${px}`);
    if (c.alpha) assert.ok(Math.abs(px[3] - c.alpha) <= 1, `${c.name}: alpha ${px[3]}`);
  });
}, WEBGL, { helpers: SMALL_TARGET }));

for (const quality of ['leve', 'bonito', 'ultra']) {
  test(`a frame in "${quality}" shows sky at the top and terrain below`, () => withPage(async (page) => {
    await page.evaluate((q) => setQuality(q, false, false), quality);
    await page.frames(3);
    const f = await frameBands(page);
    const [tr, , tb] = f.top, [br, bg, bb] = f.bottom;
    assert.ok(tb > 0.55 && tb > tr + 0.1, `top is sky blue: ${f.top}`);
    assert.ok(bb < br || bb < bg - 0.1, `bottom is not sky: ${f.bottom}`);
    assert.ok(Math.abs(bb - tb) > 0.15, 'bottom differs from the sky');
    const ratio = quality === 'leve' ? 0.7 : 1;
    assert.deepEqual([f.w, f.h], [Math.round(f.css[0] * ratio), Math.round(f.css[1] * ratio)], 'drawing buffer size');
  }));
}

test('camera: day factor by hour, the third-person eye above ground and lake, projection of the target', () => withPage(async (page) => {
  const s = await page.evaluate(() => {
    const days = [5, 6, 6.6, 12, 17.4, 18, 20].map((h) => { hour = h; return Math.round(dayFactor() * 100) / 100; });
    hour = 12;
    started = true;
    camMode = 'third';
    camDist = 13;
    camPitch = -0.25;
    const eyes = [];
    // On the meadow and in the middle of the lake.
    for (const [x, z] of [[20.5, 28.5], [35.5, 35.5]]) {
      Object.assign(player, { x, z, y: groundHeight(x, z) });
      updateLoadedChunk(false);
      for (let k = 0; k < 16; k++) {
        camYaw = k * Math.PI / 8;
        const { eye } = frameCamera();
        eyes.push({ eye: eye.y, ground: groundHeight(eye.x, eye.z), wet: waterDepthAt(eye.x, eye.z) > 0 });
      }
    }
    camMode = 'first';
    camPitch = 0.3;
    render();
    const t = frameCamera().target;
    const p = project(t.x, t.y, t.z);
    const behind = project(camPos.x - 5 * Math.sin(camYaw), camPos.y, camPos.z - 5 * Math.cos(camYaw));
    return { days, eyes, p, view: [viewWpx, viewHpx], behind };
  });
  assert.deepEqual(s.days, [0, 0, 0.25, 1, 0.25, 0, 0]);
  for (const e of s.eyes) {
    assert.ok(e.eye >= e.ground + 0.35 - 1e-9, `eye ${e.eye} above ground ${e.ground}`);
    if (e.wet) assert.ok(e.eye >= 5.25 - 1e-9, `eye ${e.eye} above the lake`);
  }
  assert.ok(s.eyes.some((e) => e.wet), 'some eyes were over water');
  assert.ok(Math.abs(s.p.x - s.view[0] / 2) < 1 && Math.abs(s.p.y - s.view[1] / 2) < 1, 'target at the centre');
  assert.equal(s.behind, null);
}));

test('under water the frame takes the lake colour and the underwater uniforms', () => withPage(async (page) => {
  const s = await page.evaluate(() => {
    started = true;
    setQuality('bonito', false, false);  // a machine with few cores starts at "leve"
    camMode = 'first';
    camPitch = 0;
    Object.assign(player, { x: 35.5, z: 35.5, y: 1.2 });
    updateLoadedChunk(false);
    hour = 12;
    render();
    const under = gl.getUniform(prog, prog.uni.uUnderwater), fogFar = gl.getUniform(prog, prog.uni.uFogFar);
    const clear = Array.from(gl.getParameter(gl.COLOR_CLEAR_VALUE)).map((v) => Math.round(v * 100) / 100);
    return { under, fogFar, fogNear: gl.getUniform(prog, prog.uni.uFogNear), clear, ambient: gl.getUniform(prog, prog.uni.uAmbient) };
  });
  assert.equal(s.under, 1);
  assert.deepEqual(s.clear, [0.03, 0.34, 0.66, 1]);
  assert.ok(Math.abs(s.ambient - 0.82) < 1e-6);
  assert.ok(Math.abs(s.fogNear - 1.5) < 1e-6);
  assert.equal(s.fogFar, 22);
}));
