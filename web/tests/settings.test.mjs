// The "⚙️ Ajustes" panel through real input: every setting changes the game
// at once, is kept over a reload, and a damaged record or a store that
// fails neither breaks the game nor goes unsaid. The record's own rules are
// in settings.rules.test.mjs, the volumes in sound.test.mjs.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame } from './harness.mjs';

const env = useGame(test);
const KEY = 'tramontilia-ajustes-v1';

async function openSettingsPanel(page) {
  await page.click('#menuBtn');
  await page.click('#settingsBtn');
  await page.waitForFunction(() => settingsOpen && !$('settingsPanel').classList.contains('hidden'));
}

// A slider moved with the keyboard, as a player without a mouse would.
async function slide(page, id, key, times) {
  await page.focus('#' + id);
  for (let i = 0; i < times; i++) await page.keyboard.press(key);
}

// What the game uses of each setting, read where it is used (the locked
// mouse, which the light 2D mode never asks for, in mouse-lock.test.mjs).
function inEffect() {
  return {
    record: { ...settings },
    shown: [...document.querySelectorAll('#settingsPanel output')].map((o) => o.textContent),
    checks: [...document.querySelectorAll('#settingsPanel input[type=checkbox]')].map((c) => c.checked),
    volumes: [effectsVolume, musicVolume],
    // The projection's vertical scale is 1 / tan(fov / 2).
    fov: Math.round(2 * Math.atan(1 / matMVP({ x: 0, y: 0, z: 0 }, { x: 0, y: 0, z: 1 }, 1)[5]) * 180 / Math.PI * 1000) / 1000,
    bigText: document.documentElement.classList.contains('big-text'),
    questFont: getComputedStyle($('quest')).fontSize,
  };
}

test('every setting changes the game at once from the panel and is kept over a reload', async () => {
  await withGame(env, { play: true }, async (page) => {
    await openSettingsPanel(page);
    const start = await page.evaluate(inEffect);
    assert.deepEqual(start.shown, ['×1.0', '×1.0', '×1.0', '66°', '100%', '100%']);
    assert.deepEqual(start.checks, [false, true, false]);
    assert.equal(start.fov, 65.89);
    assert.equal(start.questFont, '13.76px');
    await slide(page, 'setLookMouse', 'ArrowRight', 5);
    await slide(page, 'setLookTouch', 'ArrowLeft', 5);
    await slide(page, 'setLookPad', 'ArrowRight', 10);
    await slide(page, 'setFov', 'ArrowRight', 14);
    await slide(page, 'setEffectsVolume', 'ArrowLeft', 10);
    await slide(page, 'setMusicVolume', 'Home', 1);
    for (const id of ['setInvertY', 'setMouseLock', 'setBigText']) await page.click('#' + id);
    const want = {
      record: { lookMouse: 1.5, lookTouch: 0.5, lookPad: 2, fov: 80, effectsVolume: 50, musicVolume: 0, invertY: true, mouseLock: false, bigText: true },
      shown: ['×1.5', '×0.5', '×2.0', '80°', '50%', '0%'],
      checks: [true, false, true],
      volumes: [0.5, 0],
      fov: 80,
      bigText: true,
      questFont: '16.512px',
    };
    assert.deepEqual(await page.evaluate(inEffect), want);
    assert.deepEqual(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), KEY)), want.record);
    assert.deepEqual(await page.evaluate(() => [anyPanelOpen(), $('settingsStatus').textContent]), [true, ''], 'keys on the sliders stay there');
    await page.reload();
    await page.click('#playBtn');
    await openSettingsPanel(page);
    assert.deepEqual(await page.evaluate(inEffect), want);
    // Back to the defaults, stored as such.
    await page.click('#settingsReset');
    const reset = await page.evaluate(inEffect);
    assert.deepEqual(reset, start);
    await page.focus('#setBigText');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => anyPanelOpen()), false, 'Esc closes the panel from a check box too');
  });
});

// A scripted pad: tests set window.__pad = { axes } (no button pressed).
const PAD_SCRIPT = () => {
  navigator.getGamepads = () => (window.__pad
    ? [{ id: 'Pad', connected: true, axes: window.__pad.axes, buttons: new Array(16).fill({ pressed: false, value: 0 }) }]
    : []);
};

test('the look speed of each device and the inverted look turn the view', async () => {
  // Each device turns the view by (dx, dy) at its own look speed: the mouse
  // and a finger dragged 10 and 20 pixels on the game, the right stick at
  // 0.5 and -0.5 for one poll.
  const devices = [
    ['mouse', {}, 'lookMouse', [-10 * 0.0052, 20 * 0.0042], async (page, at) => {
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      await page.mouse.move(at.x + 10, at.y + 20);
      await page.mouse.up();
    }],
    ['touch', { touch: true }, 'lookTouch', [-10 * 0.0052, 20 * 0.0042], async (page, at) => {
      await page.touch('start', [[at.x, at.y]]);
      await page.touch('move', [[at.x + 10, at.y + 20]]);
      await page.touch('end', []);
    }],
    ['gamepad', { initScripts: [PAD_SCRIPT] }, 'lookPad', [-0.5 * 0.045, -0.5 * 0.035], async (page) => {
      await page.evaluate(() => { window.__pad = { axes: [0, 0, 0.5, -0.5] }; readGamepad(); window.__pad = null; });
    }],
  ];
  for (const [device, options, name, standard, move] of devices) {
    await withGame(env, { play: true, ...options }, async (page) => {
      const at = await page.centre('#game');
      const turn = async (changes) => {
        await page.evaluate((c) => { useSettings({ ...settings, mouseLock: false, ...c }); paused = true; camYaw = 0; camPitch = 0; }, changes);
        await move(page, at);
        return page.evaluate(() => [camYaw, camPitch]);
      };
      const plain = await turn({});
      const fast = await turn({ [name]: 2 });
      const inverted = await turn({ [name]: 2, invertY: true });
      const near = (a, b) => Math.abs(a - b) < 1e-9;
      assert.ok(near(fast[0], 2 * plain[0]) && near(fast[1], 2 * plain[1]), `${device}: twice as fast ${fast} against ${plain}`);
      assert.ok(near(inverted[0], fast[0]) && near(inverted[1], -fast[1]), `${device}: inverted ${inverted}`);
      assert.ok(near(plain[0], standard[0]) && near(plain[1], standard[1]), `${device}: the standard speed ${plain}`);
    });
  }
});

test('a damaged settings record gives the defaults, and a field that is fine is kept', async () => {
  await withGame(env, {}, async (page) => {
    const cases = [
      ['not JSON', '{"lookMouse": 2,', {}],
      ['a list', '[{"lookMouse": 2}]', {}],
      ['bad fields beside good ones', '{"lookMouse": 2.5, "fov": "90", "invertY": 1, "effectsVolume": -5, "bigText": true}', { lookMouse: 2.5, bigText: true }],
    ];
    const defaults = await page.evaluate(() => normalizeSettings(null));
    for (const [what, text, kept] of cases) {
      await page.evaluate(([k, t]) => localStorage.setItem(k, t), [KEY, text]);
      await page.reload();
      const got = await page.evaluate(() => ({ record: { ...settings }, bigText: document.documentElement.classList.contains('big-text'), ready: window.__tramo.state().ready }));
      assert.deepEqual(got, { record: { ...defaults, ...kept }, bigText: !!kept.bigText, ready: true }, what);
    }
  });
});

test('a settings store that fails says so in the panel, and the change still applies', async () => {
  const FULL = () => {
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) {
      if (k === 'tramontilia-ajustes-v1') throw new DOMException('cheio', 'QuotaExceededError');
      return set.call(this, k, v);
    };
  };
  await withGame(env, { play: true, initScripts: [FULL] }, async (page) => {
    await openSettingsPanel(page);
    await page.click('#setBigText');
    assert.deepEqual(await page.evaluate(() => [$('settingsStatus').textContent, settings.bigText, document.documentElement.classList.contains('big-text')]),
      ['⚠️ Não deu para guardar os ajustes neste navegador: eles valem até você fechar a página.', true, true]);
  });
});
