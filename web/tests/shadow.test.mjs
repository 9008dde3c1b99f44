// Sun shadows in "ultra" on Chromium's software WebGL: the map's set-up and
// its fallbacks, when the pass runs, the sun's direction and matrix, what a
// shadow does to the picture, and a lost and restored context.
/* global stillScene, spyFrame -- helpers the test puts into the page */
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame, WEBGL, VIEW_3D } from './harness.mjs';
import { loseAndRestoreContext } from './render-fixtures.mjs';

const env = useGame(test);

// Makes the shadow framebuffer incomplete for the texture sizes listed in
// window.__failShadowSizes (a browser that cannot complete one).
const FAILING_FRAMEBUFFER = (sizes) => {
  window.__failShadowSizes = sizes;
  for (const C of [WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean)) {
    const texImage = C.prototype.texImage2D, check = C.prototype.checkFramebufferStatus;
    C.prototype.texImage2D = function (...a) {
      if (a.length === 9) this.__lastTexSize = a[3];
      return texImage.apply(this, a);
    };
    C.prototype.checkFramebufferStatus = function (target) {
      if (window.__failShadowSizes.includes(this.__lastTexSize)) return this.FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
      return check.call(this, target);
    };
  }
};

function withPage(fn, { failSizes = [] } = {}) {
  return withGame(env, {
    query: WEBGL, viewport: VIEW_3D, initScripts: [[FAILING_FRAMEBUFFER, failSizes]], helpers: PAGE_HELPERS,
  }, fn);
}

// Defined on the page: stillScene(q, h) puts a started game in a fixed,
// clear-weather scene with nothing moving; spyFrame() renders one frame and
// tells whether the shadow pass ran and which draws read the shadow map:
// 'opaque chunks' (all of theirs and no other), 'none' or 'mixed'.
const PAGE_HELPERS = `(() => {
  window.stillScene = (q, h) => {
    started = true;
    setQuality(q, false, false);
    hour = h;
    timeNow = 100;
    animals.length = 0; birds.length = 0; drops.length = 0; particles.length = 0;
    Object.assign(weather, { rain: 0, cloud: 0, wet: 0 });
  };
  window.spyFrame = () => {
    const passes = [], draws = [];
    let shadowRes = null;
    const pass = renderShadowMap, draw = drawBuffer;
    window.renderShadowMap = (c) => { passes.push(c); return pass(c); };
    window.drawBuffer = (buf) => {
      if (buf && buf.count) {
        const shadows = prog.switches.SHADOWS === 1;
        if (shadows) shadowRes = gl.getUniform(prog, prog.uni.uShadowRes);
        draws.push({ solid: Object.values(loadedChunks).some((e) => e.solidBuf === buf), shadows });
      }
      return draw(buf);
    };
    try { render(); } finally { window.renderShadowMap = pass; window.drawBuffer = draw; }
    const solid = draws.filter((d) => d.solid), other = draws.filter((d) => !d.solid);
    const shadowed = !draws.some((d) => d.shadows) ? 'none'
      : solid.length && solid.every((d) => d.shadows) && !other.some((d) => d.shadows) ? 'opaque chunks' : 'mixed';
    return { passes: passes.length, shadowed, error: gl.getError(), shadowRes };
  };
})()`;

test('the map is 2048 wide, 1024 when the 2048 framebuffer fails, and off when both fail; "ultra" draws in every case', async () => {
  await withPage(async (page) => {
    const cases = [[[], true, 2048], [[2048], true, 1024], [[2048, 1024], false, null]];
    for (const [sizes, ok, res] of cases) {
      const s = await page.evaluate((failing) => {
        window.__failShadowSizes = failing;
        initShadow();
        const setUp = { ok: shadowOK, res: shadowRes, fbo: gl.getParameter(gl.FRAMEBUFFER_BINDING), main: gl.getParameter(gl.CURRENT_PROGRAM) === prog };
        stillScene('ultra', 12);
        return { ...setUp, frame: spyFrame() };
      }, sizes);
      assert.equal(s.ok, ok, `failing ${sizes}`);
      if (res) assert.equal(s.res, res);
      assert.equal(s.fbo, null, 'the default framebuffer is bound again');
      assert.equal(s.main, true, 'the main program is current again');
      assert.equal(s.frame.error, 0);
      assert.equal(s.frame.passes, ok ? 1 : 0);
      assert.equal(s.frame.shadowed, ok ? 'opaque chunks' : 'none');
      if (ok) assert.equal(s.frame.shadowRes, res);
    }
  });
});

test('the map is set up on the first frame in "ultra", not at the start: 1024 wide where a 2048 framebuffer fails', async () => {
  await withPage(async (page) => {
    const before = await page.evaluate(() => ({ ok: shadowOK, tex: shadowTex, prog: depthProg }));
    assert.deepEqual(before, { ok: false, tex: null, prog: null }, 'nothing is set up before "ultra"');
    const frame = await page.evaluate(() => { stillScene('ultra', 12); return spyFrame(); });
    assert.equal(frame.passes, 1);
    assert.equal(frame.error, 0);
    const s = await page.evaluate(() => window.__tramo.state());
    assert.equal(s.shadowOK, true);
    assert.equal(s.shadowRes, 1024);
  }, { failSizes: [2048] });
});

test('the shadow pass runs in "ultra" by day only, and only the opaque chunks are drawn reading the map, only in "ultra"', async () => {
  await withPage(async (page) => {
    const cases = [['ultra', 12, 1, 'opaque chunks'], ['ultra', 0, 0, 'opaque chunks'], ['bonito', 12, 0, 'none'], ['leve', 12, 0, 'none']];
    for (const [q, h, passes, shadowed] of cases) {
      const s = await page.evaluate(([q, h]) => { stillScene(q, h); return spyFrame(); }, [q, h]);
      assert.equal(s.passes, passes, `${q} at ${h} h`);
      assert.equal(s.shadowed, shadowed, `${q} at ${h} h`);
      assert.equal(s.error, 0);
    }
  });
});

test('the sun travels east to west, leans north and never shines flatter than 0.25; its matrix centres the map', async () => {
  await withPage(async (page) => {
    const hours = [6, 6.5, 7, 9, 12, 18, 22];
    const s = await page.evaluate((hs) => {
      ensureShadow();
      const centre = { x: 24, y: 8, z: 24 };
      const dirs = hs.map((h) => { hour = h; renderShadowMap(centre); return sunDirNow.slice(); });
      const m = shadowMVPNow;
      const apply = (p) => [0, 1, 2, 3].map((r) => m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r]);
      // The horizontal right axis of the sun's view at 22 h.
      const d = sunDirNow, rl = Math.hypot(d[2], d[0]);
      const right = { x: centre.x + 34 * d[2] / rl, y: centre.y, z: centre.z - 34 * d[0] / rl };
      return { dirs, centre: apply(centre), right: apply(right), error: gl.getError() };
    }, hours);
    const unit = (v) => { const l = Math.hypot(...v); return v.map((c) => c / l); };
    const expected = {
      6: [1, 0.25, -0.55], 6.5: [Math.cos(Math.PI / 24), 0.25, -0.55], 7: [Math.cos(Math.PI / 12), Math.sin(Math.PI / 12), -0.55],
      9: [Math.SQRT1_2, Math.SQRT1_2, -0.55], 12: [0, 1, -0.55], 18: [-1, 0.25, -0.55], 22: [Math.cos(4 / 3 * Math.PI), 0.25, -0.55],
    };
    hours.forEach((h, k) => {
      const want = unit(expected[h]);
      s.dirs[k].forEach((c, i) => assert.ok(Math.abs(c - want[i]) < 1e-9, `${h} h: ${s.dirs[k]} vs ${want}`));
    });
    // The centre sits in the middle of the map, 60 units from the sun's eye.
    const near = [0, 0, (120 - 141) / 139, 1];
    s.centre.forEach((c, i) => assert.ok(Math.abs(c - near[i]) < 1e-9, `centre ${s.centre}`));
    assert.ok(Math.abs(Math.abs(s.right[0]) - 1) < 1e-9 && Math.abs(s.right[1]) < 1e-9, `34 to the side is the map's edge: ${s.right}`);
    assert.equal(s.error, 0);
  });
});

// The house's shadow at noon falls on the grass just south of it; a cell
// further south is in the sun. The view looks west over both from above.
const SHADE = { x: 12, z: 17 };
const SUN = { x: 14, z: 21 };

test('at noon in "ultra" a cell in the house\'s shadow is darker with shadows, a sunlit cell the same', async () => {
  await withPage(async (page) => {
    const s = await page.evaluate(([shade, sun]) => {
      stillScene('ultra', 12);
      camMode = 'first';
      camYaw = -Math.PI / 2;
      camPitch = 0.7;
      Object.assign(player, { x: 21.5, z: 19.5, vx: 0, vy: 0, vz: 0 });
      player.y = 12;
      updateLoadedChunk(false);
      const d = sunDirection(12);
      const top = (c) => ({ x: c.x + 0.5, y: groundHeight(c.x, c.z) + 0.01, z: c.z + 0.5 });
      // Something solid between a point and the end of a segment (world walls ignored above the world).
      const blocked = (p, dir, len) => {
        for (let t = 0.3; t < len; t += 0.05) {
          const y = p.y + dir[1] * t;
          if (y >= H) return false;
          if (isSolidAt(Math.floor(p.x + dir[0] * t), Math.floor(y), Math.floor(p.z + dir[2] * t))) return true;
        }
        return false;
      };
      // Every cell of the 3 x 3 around each sample agrees, so the 3 x 3 filter cannot blur it.
      const around = (c) => [-1, 0, 1].flatMap((i) => [-1, 0, 1].map((j) => blocked(top({ x: c.x + i, z: c.z + j }), d, 40)));
      const sample = (c) => {
        const p = top(c), s = project(p.x, p.y, p.z);
        const kx = canvas.width / viewWpx, ky = canvas.height / viewHpx;
        const bx = Math.round(s.x * kx), by = canvas.height - 1 - Math.round(s.y * ky);
        const px = new Uint8Array(5 * 5 * 4);
        gl.readPixels(bx - 2, by - 2, 5, 5, gl.RGBA, gl.UNSIGNED_BYTE, px);
        const sum = [0, 0, 0];
        for (let k = 0; k < 25; k++) for (let ch = 0; ch < 3; ch++) sum[ch] += px[4 * k + ch];
        return sum.map((v) => v / 25);
      };
      const eye = () => ({ x: camPos.x, y: camPos.y, z: camPos.z });
      const seen = (c) => {
        const p = top(c), e = eye();
        const v = [p.x - e.x, p.y - e.y, p.z - e.z], len = Math.hypot(...v);
        return !blocked(e, v.map((x) => x / len), len - 0.2);
      };
      render();
      const withShadows = { shade: sample(shade), sun: sample(sun) };
      const fixture = { shade: around(shade), sun: around(sun), seen: [seen(shade), seen(sun)] };
      window.__failShadowSizes = [2048, 1024];
      initShadow();
      particles.length = 0;
      render();
      const without = { shade: sample(shade), sun: sample(sun) };
      return { withShadows, without, fixture, ok: shadowOK, error: gl.getError() };
    }, [SHADE, SUN]);
    assert.ok(s.fixture.shade.every(Boolean), 'the shaded sample and its neighbours lie in the house\'s shadow');
    assert.ok(s.fixture.sun.every((b) => !b), 'the sunlit sample and its neighbours see the sun');
    assert.deepEqual(s.fixture.seen, [true, true], 'the camera sees both samples');
    assert.equal(s.ok, false);
    assert.equal(s.error, 0);
    const lum = (c) => c[0] + c[1] + c[2];
    assert.ok(lum(s.withShadows.shade) < 0.8 * lum(s.without.shade),
      `shaded cell ${s.withShadows.shade} with shadows vs ${s.without.shade} without`);
    s.withShadows.sun.forEach((c, i) => assert.ok(Math.abs(c - s.without.sun[i]) <= 1,
      `sunlit cell ${s.withShadows.sun} with shadows vs ${s.without.sun} without`));
  });
});

test('a lost and restored context rebuilds the shadow map when 3D comes back', async () => {
  await withPage(async (page) => {
    await page.evaluate(() => {
      window.__oldShadow = shadowTex;
    });
    await loseAndRestoreContext(page);
    const s = await page.evaluate(() => {
      const back = leave2D();
      gl.getError();
      stillScene('ultra', 12);
      const frame = spyFrame();
      return { back, ok: shadowOK, res: shadowRes, fresh: shadowTex !== window.__oldShadow && gl.isTexture(shadowTex), frame };
    });
    assert.deepEqual([s.back, s.ok, s.res, s.fresh], [true, true, 2048, true]);
    assert.equal(s.frame.error, 0, 'no object of the lost context is used');
    assert.equal(s.frame.passes, 1);
    assert.equal(s.frame.shadowed, 'opaque chunks');
  });
});
