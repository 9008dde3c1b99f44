// The light 2D mode as a whole game: what the map shows (pixel checks on the
// 2D canvas), its scale on small screens, and playing it with real keyboard,
// mouse and touch input, also after the 3D context was lost.
/* global quietMap, at, px, plain, rgb, nearestLog, spotBeside, face -- helpers the test puts into the page */
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame, WEBGL, VIEW_3D } from './harness.mjs';

const env = useGame(test);

// A game page without WebGL (unless `query` says otherwise) and the helpers
// below; fn(page), then no page error may have been raised.
function with2D(fn, { query = '?semwebgl=1', viewport = { width: 640, height: 400 }, ...options } = {}) {
  return withGame(env, { query, viewport, helpers: PAGE_HELPERS, ...options }, fn);
}

// Defined on the page: quietMap(h) empties the map of everything that moves
// and sets the hour; px(x, y) reads one pixel of the 2D canvas; at(x, z)
// is the canvas point of a world point in the last frame; plain(t, y) is a
// column's colour as the map paints it (fill, then the white height tint);
// the log helpers of the gameplay tests (a trunk with a standing spot right
// beside it, and turning the heading toward a cell).
const PAGE_HELPERS = `(() => {
  window.quietMap = (h) => {
    hour = h;
    animals.length = 0; birds.length = 0; drops.length = 0; particles.length = 0;
  };
  window.px = (x, y) => Array.from($('game2d').getContext('2d').getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3));
  window.at = (x, z) => ({ x: view2D.w / 2 + (x - view2D.cx) * view2D.tile, y: view2D.h / 2 + (z - view2D.cz) * view2D.tile });
  window.rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  window.plain = (t, y) => {
    const a = clamp(0.03 * (y - 5), 0, 0.22);
    return rgb(TILE2D[t] || '#77a94e').map((c) => c * (1 - a) + 255 * a);
  };
  window.nearestLog = (from) => {
    let best = null;
    for (let x = 2; x < 46; x++) for (let z = 2; z < 46; z++) {
      for (let y = 1; y < H - 2; y++) {
        if (getBlock(x, y, z) !== 'log' || getBlock(x, y - 1, z) === 'log' || getBlock(x, y + 1, z) !== 'log') continue;
        const spot = window.spotBeside({ x, y, z });
        const d = Math.hypot(x - from.x, z - from.z);
        if (spot && (!best || d < best.d)) best = { x, y, z, d };
      }
    }
    return best;
  };
  window.spotBeside = (c) => {
    for (const [dx, dz] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
      const x = c.x + dx, z = c.z + dz;
      if (isSolidAt(x, c.y - 1, z) && !getBlock(x, c.y, z) && !getBlock(x, c.y + 1, z)) return { x: x + 0.5, y: c.y, z: z + 0.5 };
    }
    return null;
  };
  // The heading toward a cell; the map shows no pitch, so it stays as it is.
  window.face = (c) => {
    camMode = 'first';
    camYaw = Math.atan2(c.x + 0.5 - player.x, c.z + 0.5 - player.z);
  };
})()`;

const rgbOf = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
const near = (got, want, tol = 2) => got.length === want.length && got.every((v, i) => Math.abs(v - want[i]) <= tol);
const assertColour = (got, want, what) => assert.ok(near(got, want), `${what}: ${got} vs ${want.map(Math.round)}`);

test('with ?semwebgl=1 the map shows the terrain, the lake and the player disc by form, with the aimed cell outlined', async () => {
  await with2D(async (page) => {
    await page.click('#playBtn');
    const s = await page.evaluate(() => {
      quietMap(12);
      window.__tramo.setPos(30.5, groundHeight(30, 20), 20.5);
      camYaw = Math.PI / 2;  // the heading line points right, away from the samples
      render2D();
      // The nearest grass and water columns in view, away from the disc.
      const find = (want) => {
        for (let r = 3; r < 12; r++) for (let dx = -r; dx <= r; dx++) for (const dz of [-r, r]) {
          const x = 30 + dx, z = 20 + dz;
          if (topType2D(x, z).t === want) return { x, z, ...topType2D(x, z) };
        }
        return null;
      };
      const grass = find('grass'), water = find('water');
      const corner = (c) => { const p = at(c.x, c.z); return px(p.x + 2, p.y + 2); };
      const r = 0.42 * view2D.tile, cx = view2D.w / 2, cy = view2D.h / 2;
      const forms = [];
      for (const [form, link] of [['normal', false], ['normal', true], ['boat', false], ['swarm', false]]) {
        formNow = form;
        isLink = link;
        render2D();
        forms.push({ body: px(cx, cy + 0.7 * r), head: px(cx - 0.3 * r, cy - 0.4 * r), hat: px(cx + 0.33 * r, cy - 0.72 * r) });
      }
      formNow = 'normal';
      isLink = false;
      return {
        grass, water, grassPx: corner(grass), waterPx: corner(water), grassWant: plain('grass', grass.y), waterWant: plain('water', water.y),
        forms, body: ['#14b8a6', '#2e8b3a', '#a9743f', '#7fc4ff'].map(rgb), head: rgb('#f2c894'), hat: rgb('#2e8b3a'),
      };
    });
    assert.ok(s.grass && s.water, 'grass and water near the lake shore');
    assertColour(s.grassPx, s.grassWant, 'grass column');
    assertColour(s.waterPx, s.waterWant, 'water column');
    s.forms.forEach((f, k) => {
      assertColour(f.body, s.body[k], `body of form ${k}`);
      assertColour(f.head, s.head, `head of form ${k}`);
      if (k === 1) assertColour(f.hat, s.hat, 'Link\'s hat');
      else assert.ok(!near(f.hat, s.hat), `no hat on form ${k}`);
    });

    // Beside a trunk and facing it, the trunk's column gets the white outline.
    const outline = await page.evaluate(() => {
      const log = nearestLog(player);
      const spot = spotBeside(log);
      window.__tramo.setPos(spot.x, spot.y, spot.z);
      face(log);
      const hit = raycastAim();
      render2D();
      const p = at(log.x, log.z);
      return { log, hit: hit && [hit.x, hit.y, hit.z], edge: px(p.x, p.y + view2D.tile / 2) };
    });
    assert.deepEqual(outline.hit, [outline.log.x, outline.log.y, outline.log.z]);
    assertColour(outline.edge, [255, 255, 255], 'outline');
  });
});

test('animals, the active birds, drops, the instrument and particles are dots in their colours', async () => {
  await with2D(async (page) => {
    await page.click('#playBtn');
    const s = await page.evaluate(() => {
      quietMap(12);
      const o = ocarinaPos;
      window.__tramo.setPos(o.x, groundHeight(o.x, o.z + 3.5), o.z + 3.5);
      camYaw = Math.PI / 2;
      const y = player.y;
      const bird = (x, z, body) => ({ pal: { body, wing: '#000000', head: '#000000', tail: '#000000', beak: '#000000', parrot: false },
        x, y: y + 6, z, yaw: 0, pitch: 0, flap: 0, flapAmp: 1, mode: 'fly', timer: 9, orbit: 0, orbitRad: 6, orbitH: 7, orbitSpeed: 0.2, perch: null, seed: 0, featherTimer: 9 });
      animals.push({ kind: 'pig', x: o.x - 3, y, z: o.z + 2, yaw: 0, walk: 0, timer: 9, moving: false });
      animals.push({ kind: 'sheep', x: o.x + 3, y, z: o.z + 2, yaw: 0, walk: 0, timer: 9, moving: false });
      drops.push({ kind: 'apple', x: o.x - 3, y, z: o.z + 5.5, vy: 0 }, { kind: 'semcor', x: o.x + 3, y, z: o.z + 5.5, vy: 0 });
      particles.push({ x: o.x - 1.5, y: y + 1, z: o.z + 3.5, vx: 0, vy: 0, vz: 0, life: 1, maxLife: 1, color: '#ff00ff', size: 0.1, grav: 0, note: false });
      const t = () => view2D.tile;
      const dot = (x, z, down = 0) => { const p = at(x, z); return px(p.x, p.y + down * t()); };
      render2D();
      const got = {
        pig: dot(o.x - 3, o.z + 2), sheep: dot(o.x + 3, o.z + 2), apple: dot(o.x - 3, o.z + 5.5), plain: dot(o.x + 3, o.z + 5.5),
        particle: dot(o.x - 1.5, o.z + 3.5), instrument: dot(o.x, o.z, 0.16),
      };
      // Per quality, the last of the active birds is drawn and the one after it is not.
      const last = { x: o.x - 1.5, z: o.z + 6.5 }, next = { x: o.x + 1.5, z: o.z + 6.5 };
      got.under = [dot(last.x, last.z, 0.12), dot(next.x, next.z, 0.12)];
      got.birds = {};
      for (const level of ['leve', 'bonito', 'ultra']) {
        setQuality(level, false, false);
        birds.length = 0;
        for (let i = 0; i < 12; i++) birds.push(bird(o.x + 40, o.z, '#000000'));
        const n = activeBirdCount();
        Object.assign(birds[n - 1], { x: last.x, z: last.z, pal: { ...birds[0].pal, body: '#123456' } });
        if (n < 12) Object.assign(birds[n], { x: next.x, z: next.z, pal: { ...birds[0].pal, body: '#2b50c8' } });
        render2D();
        got.birds[level] = { active: n, last: dot(last.x, last.z, 0.12), next: dot(next.x, next.z, 0.12) };
      }
      birds.length = 0;
      hasOcarina = true;
      render2D();
      got.owned = dot(o.x, o.z, 0.16);
      hasOcarina = false;
      return { got, apple: ITEM_COLOR.apple };
    });
    const g = s.got;
    assertColour(g.pig, rgbOf('#f2a0b5'), 'pig');
    assertColour(g.sheep, rgbOf('#ffffff'), 'sheep');
    assertColour(g.apple, rgbOf(s.apple), 'apple drop');
    assertColour(g.plain, rgbOf('#ffffff'), 'drop without a colour');
    assertColour(g.particle, rgbOf('#ff00ff'), 'particle');
    assertColour(g.instrument, rgbOf('#ffd23f'), 'instrument on its pedestal');
    assert.ok(!near(g.owned, rgbOf('#ffd23f')), 'no instrument once owned');
    for (const [level, active] of [['leve', 6], ['bonito', 9], ['ultra', 12]]) {
      const b = g.birds[level];
      assert.equal(b.active, active, `${level}: active birds`);
      assertColour(b.last, rgbOf('#123456'), `${level}: bird ${active}, in its body colour`);
      assertColour(b.next, g.under[1], `${level}: no bird ${active + 1}`);
    }
  });
});

test('a column outside the chunk window is sky even inside the world; the night cover at noon and midnight', async () => {
  // Before the start the map is centred on (16, 16); the window spans columns 0-47.
  await with2D(async (page) => {
    const s = await page.evaluate(() => {
      const sample = (x, z) => { const p = at(x + 0.12, z + 0.12); return px(p.x, p.y); };
      quietMap(12);
      render2D();
      const noon = { outside: sample(50, 16), inside: sample(40, 16), top: topType2D(40, 16), beyond: 16 + view2D.w / 2 / view2D.tile };
      quietMap(0);
      render2D();
      return { noon, midnight: sample(40, 16), sky: rgb('#79c7e3'), inside: plain(noon.top.t, noon.top.y) };
    });
    assert.ok(s.noon.beyond > 51, 'column 50 is in view');
    assertColour(s.noon.outside, s.sky, 'column 50');
    assertColour(s.noon.inside, s.inside, 'column 40 at noon, no cover');
    assertColour(s.midnight, s.inside.map((c, i) => c * 0.45 + [10, 16, 50][i] * 0.55), 'column 40 at midnight');
  }, { viewport: { width: 1600, height: 360 } });
});

for (const [viewport, scale, tile] of [[{ width: 360, height: 640 }, 2, 24], [{ width: 200, height: 200 }, 1, 18]]) {
  test(`a ${viewport.width} x ${viewport.height} view uses ${tile}-pixel tiles, one canvas pixel per CSS pixel`, async () => {
    await with2D(async (page) => {
      await page.frames(2);
      const s = await page.evaluate(() => {
        const c = $('game2d'), rect = c.getBoundingClientRect();
        return { tile: view2D.tile, size: [c.width, c.height], css: [Math.round(rect.width), Math.round(rect.height)] };
      });
      assert.equal(s.tile, tile);
      assert.deepEqual(s.size, s.css);
    }, { viewport, scale });
  });
}

// A short play with real input: walk left with A (the heading turns with the
// walk), hold the mouse to break a trunk, right-click to place a plank, open
// and close the backpack.
async function playBriefly(page) {
  const centre = await page.centre('#game2d');

  const x0 = await page.evaluate(() => { quietMap(12); camMode = 'first'; camYaw = 0; return player.x; });
  await page.keyboard.down('KeyA');
  await page.waitForFunction((x) => player.x < x - 1, x0);
  await page.keyboard.up('KeyA');
  assert.ok(Math.abs(await page.evaluate(() => camYaw) + Math.PI / 2) < 1e-9, 'heading left');

  // Facing the trunk at the start's pitch: the log at body height is aimed.
  const log = await page.evaluate(() => {
    const l = nearestLog(player);
    const s = spotBeside(l);
    window.__tramo.setPos(s.x, s.y, s.z);
    face(l);
    camPitch = 0.12;
    return l;
  });
  await page.waitForFunction((c) => { const a = raycastAim(); return a && a.x === c.x && a.y === c.y && a.z === c.z; }, log);
  await page.mouse.move(centre.x, centre.y);
  await page.mouse.down();
  await page.waitForFunction((c) => getBlock(c.x, c.y, c.z) === null, log);
  await page.mouse.up();
  assert.equal(await page.evaluate(() => mouseMine), false);

  // Facing away from the tree over open ground: the plank goes on the ground in front.
  const floor = await page.evaluate((l) => {
    window.__menuRefused = [];
    document.addEventListener('contextmenu', (ev) => window.__menuRefused.push(ev.defaultPrevented));
    const x = Math.floor(player.x) + Math.sign(Math.floor(player.x) - l.x);
    const z = Math.floor(player.z) + Math.sign(Math.floor(player.z) - l.z);
    const c = { x, y: Math.floor(player.y) - 1, z };
    setBlockRaw(x, c.y, z, 'dirt');
    for (let y = c.y + 1; y < c.y + 4; y++) setBlockRaw(x, y, z, null);
    face(c);
    inv.plank = 5;
    selectBlock('plank');
    return c;
  }, log);
  await page.waitForFunction((c) => { const a = raycastAim(); return a && a.x === c.x && a.y === c.y && a.ny === 1; }, floor);
  await page.mouse.click(centre.x, centre.y, { button: 'right' });
  const placed = await page.evaluate((c) => [getBlock(c.x, c.y + 1, c.z), inv.plank, window.__menuRefused], floor);
  assert.deepEqual(placed, ['plank', 4, [true]]);

  await page.keyboard.press('KeyI');
  const open = await page.evaluate(() => [invOpen, $('invPanel').classList.contains('hidden')]);
  await page.keyboard.press('Escape');
  const closed = await page.evaluate(() => [invOpen, $('invPanel').classList.contains('hidden')]);
  assert.deepEqual([open, closed], [[true, false], [false, true]]);
}

test('the 2D mode plays with real input: walk, break by holding, place with the right button, the backpack', async () => {
  await with2D(async (page) => {
    await page.click('#playBtn');
    await playBriefly(page);
  });
});

test('after a forced context loss the same play goes on in 2D, without the 3D name tags', async () => {
  await with2D(async (page) => {
    await page.click('#playBtn');
    // As Link in third person the 3D view shows a name tag over the player.
    const shownTags = () => [...document.querySelectorAll('#nameTags .nametag')].filter((el) => el.style.display !== 'none').length;
    await page.evaluate(() => { isLink = true; camMode = 'third'; });
    await page.waitForFunction(shownTags);
    await page.evaluate(() => gl.getExtension('WEBGL_lose_context').loseContext());
    await page.waitForFunction(() => fallback2D && getComputedStyle($('game2d')).display !== 'none');
    assert.equal(await page.evaluate(shownTags), 0);
    await page.evaluate(() => { isLink = false; });
    await playBriefly(page);
  }, { query: WEBGL, viewport: VIEW_3D });
});

test('on the 2D map a finger drags the view and the wheel zooms, through the game\'s own handlers', async () => {
  await with2D(async (page) => {
    await page.tap('#playBtn');
    const { x, y } = await page.centre('#game2d');
    const yaw0 = await page.evaluate(() => { camMode = 'third'; return camYaw; });
    await page.touch('start', [[x, y]]);
    await page.touch('move', [[x + 40, y]]);
    await page.touch('end', []);
    const turned = await page.evaluate((y0) => camYaw - y0, yaw0);
    assert.ok(Math.abs(turned + 40 * 0.0052) < 1e-9, `a 40-pixel drag turns by ${turned}`);
    await page.mouse.move(x, y);
    await page.mouse.wheel(0, 100);
    await page.waitForFunction(() => Math.abs(camDist - 8.5) < 1e-9);
  }, { touch: true });
});

test('on the 2D map the keys and the joystick move the player the screen\'s way, whatever the heading', async () => {
  await with2D(async (page) => {
    await page.tap('#playBtn');
    const joy = await page.centre('#joyBase');
    const walk = async (start, stop, yaw) => {
      const from = await page.evaluate((yaw) => {
        quietMap(12);
        const x = 60.5, z = 60.5;
        for (let xx = 50; xx < 72; xx++) for (let zz = 50; zz < 72; zz++) for (let y = 0; y < H; y++) setBlockRaw(xx, y, zz, y < 6 ? 'stone' : null);
        window.__tramo.setPos(x, 6, z);
        camYaw = yaw;
        return { x, z };
      }, yaw);
      await start();
      await page.waitForFunction((f) => Math.hypot(player.x - f.x, player.z - f.z) > 1.5, from);
      await stop();
      return page.evaluate((f) => {
        const dx = player.x - f.x, dz = player.z - f.z, d = Math.hypot(dx, dz);
        const r = (v) => Math.round(v) + 0;  // no -0
        return { dir: [r(dx / d), r(dz / d)], heading: [r(Math.sin(camYaw)), r(Math.cos(camYaw))] };
      }, from);
    };
    const key = (code) => [() => page.keyboard.down(code), () => page.keyboard.up(code)];
    const stick = (dx, dy) => [
      async () => { await page.touch('start', [[joy.x, joy.y]]); await page.touch('move', [[joy.x + dx, joy.y + dy]]); },
      () => page.touch('end', []),
    ];
    // +x is the screen's right, +z its bottom
    const cases = [
      ['D', key('KeyD'), [1, 0]], ['A', key('KeyA'), [-1, 0]], ['W', key('KeyW'), [0, -1]], ['S', key('KeyS'), [0, 1]],
      ['the joystick right', stick(60, 0), [1, 0]], ['the joystick up', stick(0, -60), [0, -1]],
    ];
    for (const [what, [start, stop], want] of cases) {
      for (const yaw of [1.21, Math.PI]) {
        const got = await walk(start, stop, yaw);
        assert.deepEqual(got, { dir: want, heading: want }, `${what} at heading ${yaw}`);
      }
    }
  }, { touch: true });
});
