// Start-up and the frame loop: step counting, the running and scenery
// frames, errors, the frame-rate watch and the 3D/2D switching.
/* global spy -- helpers the test puts into the page */
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, openGame, eachEngine, WEBGL, VIEW_3D, LIGHT_2D } from './harness.mjs';

const env = useGame(test);

// In 3D unless `query` says otherwise; the loop's rules are checked in the
// light 2D mode, which runs the same steps and draws far more cheaply.
async function withGame(fn, { query = WEBGL, initScript, engine } = {}) {
  const page = await openGame(env, { query, viewport: VIEW_3D, engine, initScripts: initScript ? [initScript] : [] });
  try {
    await page.evaluate(`window.spy = ${SPY}`);
    await fn(page);
  } finally {
    await page.close();
  }
}

// Replaces the named step functions by recorders of their dt values.
const SPY = (names) => {
  window.calls = {};
  for (const name of names) {
    window.calls[name] = [];
    window[name] = (dt) => { window.calls[name].push(dt); };
  }
};
const STEPS = ['stepPlayer', 'stepBreaking', 'readGamepad', 'stepAnimals', 'stepBirds', 'stepDrops',
  'stepParticles', 'stepClock', 'stepNeeds', 'updateContext', 'updateHUD'];

eachEngine(test, 'start-up makes the game, wires the page and runs the loop without errors', async (engine) => {
  await withGame(async (page) => {
    const t0 = await page.evaluate(() => timeNow);
    await page.waitForFunction((t) => timeNow > t + 0.1, t0);
    const s = await page.evaluate(() => ({
      state: window.__tramo.state(), started, paused, gameMode, touchMode, force2D, glDiag,
      members: Object.keys(window.__tramo).sort(),
      buffers: window.__tramo.bufferCounts().length,
      water: Object.keys(window.__tramo.waterState()).sort(),
    }));
    assert.deepEqual(Object.keys(s.state).sort(), ['activeBirds', 'birdFlap', 'birdModes', 'birds', 'camMode',
      'center', 'chunks', 'edits', 'effQuality', 'equipped', 'fallback2D', 'inv', 'items', 'loadedCount', 'player',
      'quality', 'ready', 'realistic', 'recipes', 'shadowOK', 'shadowRes', 'tools', 'weather']);
    assert.deepEqual(s.members, ['birds', 'bufferCounts', 'doCraft', 'getBlock', 'giveItem', 'groundHeight',
      'isSolidAt', 'rebuildMesh', 'renderCraft', 'renderInventory', 'setBlock', 'setPos', 'setQuality',
      'setVoxelMod', 'songTempo', 'state', 'step', 'stepBirds', 'teleport', 'updateWeather', 'useItem', 'waterDepthAt',
      'waterState', 'waterSurfaceAt']);
    assert.equal(s.buffers, 9);
    assert.deepEqual(s.water, ['activeMods', 'boatMode', 'depth', 'form', 'headUnder', 'inWater', 'oxygen',
      'surface', 'trunk', 'voxel', 'vy', 'y']);
    assert.equal(s.started, false);
    assert.equal(s.state.fallback2D, false);
    assert.match(s.glDiag, /^webgl2? attrs0 OK /);
    assert.deepEqual(s.state.player, { x: 12.5, y: 6, z: 18.5 });
    assert.deepEqual(s.state.center, { cx: 0, cz: 1 });
    assert.equal(s.state.items, 189);
    assert.equal(s.state.edits, 0);
    assert.equal(s.gameMode, 'survival');
    assert.equal(s.touchMode, 'mine');
    assert.equal(s.force2D, false);
    assert.deepEqual(page.errors.map(String), []);
  }, { engine });
});

for (const [name, initScript, expected] of [
  ['a stored level is taken as it is', `localStorage.setItem('tramoQuality', 'ultra');
     Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => 2 });`, 'ultra'],
  ['an unknown stored level falls back to "bonito" on a strong device', `localStorage.setItem('tramoQuality', 'max');
     Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => 16 });
     Object.defineProperty(Navigator.prototype, 'deviceMemory', { get: () => 8 });`, 'bonito'],
  ['four cores make a weak device', `Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => 4 });`, 'leve'],
  ['little memory makes a weak device', `Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => 16 });
     Object.defineProperty(Navigator.prototype, 'deviceMemory', { get: () => 2 });`, 'leve'],
  ['a small touch screen makes a weak device', `Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => 16 });
     Object.defineProperty(Navigator.prototype, 'deviceMemory', { get: () => 8 });
     Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { get: () => 5 });`, 'leve'],
  ['unreadable storage counts as nothing stored', `Storage.prototype.getItem = () => { throw new Error('off'); };
     Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => 16 });
     Object.defineProperty(Navigator.prototype, 'deviceMemory', { get: () => 8 });`, 'bonito'],
]) {
  test(`start quality: ${name}`, async () => {
    await withGame(async (page) => {
      assert.equal(await page.evaluate(() => quality), expected);
    }, { initScript });
  });
}

test('a frame 1 s late simulates 0.05 s: three steps, each with every step function', async () => {
  await withGame(async (page) => {
    const r = await page.evaluate((steps) => {
      spy(steps);
      started = true; paused = false; sleeping = 0; accumulator = 0;
      contextTimer = 0; hudTimer = 0;
      const t = timeNow;
      lastTime = 10000;
      advanceFrame(11000);
      const late = { ...window.calls, dtTime: timeNow - t, accumulator };
      spy(steps);
      lastTime = 20000;
      advanceFrame(20000 + 1000 / 60 * 0.5);
      advanceFrame(20000 + 1000 / 60 * 1.5);
      return { late, half: window.calls.stepPlayer.length };
    }, STEPS);
    const step = 1 / 60;
    assert.equal(r.late.stepPlayer.length, 3);
    for (const name of ['stepPlayer', 'stepBreaking', 'stepAnimals', 'stepBirds', 'stepDrops', 'stepParticles']) {
      assert.deepEqual(r.late[name], [step, step, step], name);
    }
    assert.equal(r.late.readGamepad.length, 3, 'the gamepad is polled once a step, for the player step');
    assert.deepEqual(r.late.stepClock, [0.05]);
    assert.deepEqual(r.late.stepNeeds, [0.05]);
    assert.equal(r.late.updateContext.length, 1);
    assert.equal(r.late.updateHUD.length, 1);
    assert.ok(Math.abs(r.late.dtTime - 0.05) < 1e-9);
    assert.ok(r.late.accumulator < 1e-9);
    // Half a step, then one more: the remainder carries over to the second frame.
    assert.equal(r.half, 1);
  }, { query: LIGHT_2D });
});

test('with a panel open the player stands still and the gamepad is polled; paused or before the start only scenery moves', async () => {
  await withGame(async (page) => {
    const r = await page.evaluate((steps) => {
      const run = (setup) => {
        spy(steps);
        setup();
        accumulator = 0;
        lastTime = 1000;
        advanceFrame(1000 + 2000 / 60 + 1);
        return Object.fromEntries(Object.entries(window.calls).map(([k, v]) => [k, v.length]));
      };
      const out = {};
      out.panel = run(() => { started = true; paused = false; sleeping = 0; window.anyPanelOpen = () => true; });
      window.anyPanelOpen = () => false;
      spy(steps);
      started = false;
      lastTime = 1000;
      advanceFrame(1020);
      out.scenery = { ...window.calls };
      out.paused = run(() => { started = true; paused = true; });
      sleeping = 1; paused = false;
      lastTime = 1000;
      advanceFrame(1050);
      out.sleeping = sleeping;
      return out;
    }, STEPS);
    assert.equal(r.panel.stepPlayer, 0);
    assert.equal(r.panel.stepBreaking, 0);
    assert.equal(r.panel.readGamepad, 2);
    assert.equal(r.panel.stepAnimals, 2);
    assert.equal(r.panel.stepClock, 1);
    assert.equal(r.panel.stepNeeds, 1);
    assert.deepEqual(r.scenery.stepParticles, [0.02]);
    assert.ok(Math.abs(r.scenery.stepAnimals[0] - 0.012) < 1e-12 && Math.abs(r.scenery.stepBirds[0] - 0.012) < 1e-12);
    assert.deepEqual([r.scenery.stepPlayer, r.scenery.stepClock, r.scenery.stepDrops], [[], [], []]);
    assert.equal(r.paused.stepPlayer, 0);
    assert.equal(r.paused.stepParticles, 1);
    assert.ok(Math.abs(r.sleeping - 0.95) < 1e-9);
  }, { query: LIGHT_2D });
});

test('apples rain every 2.6 s with the apple mod, and a room gets the position at most every 0.1 s', async () => {
  await withGame(async (page) => {
    const r = await page.evaluate((steps) => {
      spy(steps);
      started = true; paused = false; sleeping = 0;
      effMods = { ...effMods, apples: true };
      appleRainTimer = 0; drops = [];
      const sent = [];
      mp = { role: 'host' };
      window.mpSendAll = (msg) => sent.push(msg);
      window.mpMyState = () => ({ t: 'pos' });
      lastPosSent = timeNow;
      player.x = 1; player.z = 190;
      let t = 5000;
      lastTime = t;
      for (let i = 0; i < 75; i++) { t += 40; advanceFrame(t); }
      const a = drops[0];
      mp = { role: null };
      return { count: drops.length, apple: [a.kind, a.y - player.y, a.vy], inside: drops.every((d) => d.x >= 1.5 && d.x <= 190.5 && d.z >= 1.5 && d.z <= 190.5), sent: sent.length };
    }, STEPS);
    assert.equal(r.count, 2, '3 s of frames: one at once, one 2.6 s later');
    assert.deepEqual(r.apple, ['apple', 9, -1]);
    assert.equal(r.inside, true);
    // 0.04 s frames: more than 0.1 s must pass, so every third frame.
    assert.equal(r.sent, 25);
  }, { query: LIGHT_2D });
});

test('an exception in a step shows the error box and the next frames still run', async () => {
  await withGame(async (page) => {
    const t0 = await page.evaluate(() => {
      window.stepParticles = () => { throw new Error('passo quebrado'); };
      return timeNow;
    });
    await page.waitForFunction(() => $('errBox').textContent !== '');
    await page.waitForFunction((t) => timeNow > t + 0.2, t0);
    const box = await page.evaluate(() => [$('errBox').textContent, $('errBox').style.display]);
    assert.deepEqual(box, ['😢 Deu um probleminha: passo quebrado', 'block']);
    // Any other uncaught error gets the longer message.
    await page.evaluate(() => { window.stepParticles = () => {}; });
    await page.evaluate(() => setTimeout(() => { throw new Error('fora do quadro'); }, 0));
    await page.waitForFunction(() => $('errBox').textContent.includes('fora'));
    assert.equal(await page.evaluate(() => $('errBox').textContent),
      '😢 Deu um probleminha: fora do quadro — feche e abra o jogo de novo.');
  }, { query: LIGHT_2D });
});

test('the frame-rate watch applies the first matching rule', async () => {
  await withGame(async (page) => {
    const cases = [
      // [realistic, quality, dprScale, mean] -> [quality, dprScale, toast]
      [true, 'bonito', 1, 13, 'leve', 1, '✨ Super Realista continua ligado, mas aliviei pra rodar no seu celular!'],
      [true, 'leve', 1, 13, 'leve', 0.7, ''],
      [false, 'ultra', 1, 10, 'ultra', 1, '🌟 Ultra Realista tá pesado no seu celular, mas continua ligado do seu jeito! Pra aliviar, toque em Gráficos no ☰ MENU.'],
      [false, 'ultra', 1, 10, 'ultra', 1, ''],
      [false, 'ultra', 1, 5, 'ultra', 1, ''],
      [false, 'bonito', 1, 20, 'leve', 1, '🍃 Ativei o visual Leve pra rodar rapidinho no seu celular!'],
      [false, 'leve', 1, 16, 'leve', 0.7, ''],
      [false, 'leve', 0.7, 16, 'leve', 0.7, ''],
      [false, 'bonito', 1, 30, 'bonito', 1, ''],
    ];
    const got = await page.evaluate((rows) => rows.map(([realistic, q, dpr, mean]) => {
      effMods = { ...effMods, realistic };
      quality = q; dprScale = dpr;
      $('toast').textContent = '';
      judgeFrameRate(mean);
      return [quality, dprScale, $('toast').textContent];
    }), cases);
    assert.deepEqual(got, cases.map((c) => c.slice(4)));
    // Judged only over windows of more than 3 s and 30 frames.
    const win = await page.evaluate(() => {
      started = true; fallback2D = false; quality = 'bonito'; effMods = { ...effMods, realistic: false };
      fpsAcc = fpsN = fpsTimer = 0;
      for (let i = 0; i < 30; i++) watchFrameRate(0.11);
      const after30 = [quality, fpsN];
      watchFrameRate(0.11);
      return [after30, quality, fpsN];
    });
    assert.deepEqual(win, [['bonito', 30], 'leve', 0]);
  }, { query: LIGHT_2D });
});

for (const query of ['?semwebgl=1', '?x=2&leve2d=1']) {
  eachEngine(test, `${query} starts straight in the light 2D mode and never tries WebGL`, async (engine) => {
    await withGame(async (page) => {
      await page.frames(2);
      const r = await page.evaluate(() => {
        window.initGLSteps = function* () { throw new Error('tried'); };
        return { force2D, fallback2D, quality, toast: $('toast').textContent, shown: $('game2d').style.display, retry: leave2D() };
      });
      assert.deepEqual(r, { force2D: true, fallback2D: true, quality: 'leve', shown: '', retry: false,
        toast: '🍃 Seu aparelho entrou no MODO LEVE 2D — o jogo abre e dá pra jogar tudinho!' });
      assert.deepEqual(page.errors.map(String), []);
    }, { query, engine });
  });
}

// The start runs in short tasks after the page's script has been read;
// the play button is clicked as soon as the document is parsed, while the
// world is still being made and no button listens yet.
const clickPlayWhileStarting = () => {
  document.addEventListener('readystatechange', () => {
    if (document.readyState !== 'interactive') return;
    const play = document.getElementById('playBtn');
    play.click();
    window.earlyClick = { ready: window.__tramo.state().ready, shownPressed: play.classList.contains('early-press') };
  });
};

test('a click on a button while the page is still starting is kept and answered once the buttons are wired', async () => {
  await withGame(async (page) => {
    const s = await page.evaluate(() => ({
      early: window.earlyClick, started, overlay: $('overlay').classList.contains('hidden'),
      pressed: document.querySelectorAll('.early-press').length,
    }));
    assert.deepEqual(s, { early: { ready: false, shownPressed: true }, started: true, overlay: true, pressed: 0 });
  }, { query: LIGHT_2D, initScript: clickPlayWhileStarting });
});

test('?leve2d=10 is not the 2D switch', async () => {
  await withGame(async (page) => {
    assert.deepEqual(await page.evaluate(() => [force2D, fallback2D]), [false, false]);
  }, { query: '?leve2d=10' });
});

test('a failed 3D start falls back to 2D and tries once more two frames later', async () => {
  await withGame(async (page) => {
    const r = await page.evaluate(() => {
      const realInitGL = initGLSteps;
      glDiag = 'webgl attrs0 falhou';
      window.initGLSteps = function* () { throw new Error('sem contexto ' + 'x'.repeat(100)); };
      runAtOnce(startRenderer(null));
      const failed = { fallback2D, quality, glDiag, toast: $('toast').textContent, shown: $('game2d').style.display };
      // The second try finds a real context, so the frames after it draw in 3D.
      window.initGLSteps = realInitGL;
      return failed;
    });
    assert.equal(r.fallback2D, true);
    assert.equal(r.quality, 'leve');
    assert.equal(r.glDiag, 'webgl attrs0 falhou | init:sem contexto ' + 'x'.repeat(67));
    assert.equal(r.toast, '🍃 Seu aparelho entrou no MODO LEVE 2D — o jogo abre e dá pra jogar tudinho!');
    assert.equal(r.shown, '');
    await page.waitForFunction(() => !fallback2D);
    const back = await page.evaluate(() => new Promise((resolve) => {
      const now = [quality, $('toast').textContent, $('game2d').style.display, gl !== null];
      requestAnimationFrame(() => requestAnimationFrame(() => resolve([now, $('game2d').style.display])));
    }));
    assert.deepEqual(back, [['leve', '🎮 3D de verdade ligado!', 'none', true], 'none']);
  });
});

test('a lost WebGL context switches to 2D for good', async () => {
  await withGame(async (page) => {
    const r = await page.evaluate(() => {
      quality = 'ultra';
      const ev = new Event('webglcontextlost', { cancelable: true });
      $('game').dispatchEvent(ev);
      const first = { prevented: ev.defaultPrevented, fallback2D, gl, quality, toast: $('toast').textContent, shown: $('game2d').style.display };
      $('toast').textContent = '';
      $('game').dispatchEvent(new Event('webglcontextlost', { cancelable: true }));
      return { first, again: $('toast').textContent };
    });
    assert.deepEqual(r.first, { prevented: true, fallback2D: true, gl: null, quality: 'leve', shown: '',
      toast: '🍃 O 3D cansou — continuei no MODO LEVE 2D pra você não parar de jogar!' });
    assert.equal(r.again, '');
  });
});
