// Controls through real input: keys (never while typing in a field), the
// canvas mouse without the locked mouse (hold to break, drag, right click,
// wheel), touch (joystick, pinch) and a scripted gamepad. The locked mouse
// has its own file.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, WEBGL, VIEW_3D } from './harness.mjs';
import { bodyPage, flatArena, steps } from './body-fixtures.mjs';

const env = useGame(test);

// Started but paused: handlers act as in play while the loop leaves the
// player alone, so each test decides when the player steps. The mouse
// drags to look, as where the lock is switched off.
async function startedPage(options) {
  const page = await bodyPage(env, options);
  await page.evaluate(() => {
    useSettings({ ...settings, mouseLock: false });
    started = true;
    paused = true;
    document.body.classList.add('playing');
    document.getElementById('overlay').classList.add('hidden');
    window.calls = [];
    for (const name of ['selectBlock', 'placeBlock', 'toggleCamera', 'eatApple', 'drinkWater', 'doContext']) {
      window[name] = (...args) => window.calls.push([name, ...args]);
    }
  });
  return page;
}

test('typing in the name field neither moves the player nor triggers a shortcut', async () => {
  const page = await bodyPage(env);
  const start = await flatArena(page);
  await page.focus('#mpName');
  await page.evaluate(() => {
    started = true;
    paused = true;
    window.calls = [];
    window.toggleCamera = () => window.calls.push('camera');
    window.eatApple = () => window.calls.push('eat');
  });
  await page.keyboard.type('wasd pe');
  await page.keyboard.down('KeyW');
  const p = await steps(page, 30);
  await page.keyboard.up('KeyW');
  assert.match(await page.inputValue('#mpName'), /wasd pe/);
  assert.deepEqual({ x: p.x, z: p.z }, { x: start.x, z: start.z });
  assert.deepEqual(await page.evaluate(() => [window.calls, Object.keys(keys).filter((k) => keys[k])]), [[], []]);
  // The same keys outside the field play.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('KeyP');
  await page.keyboard.down('KeyW');
  const moved = await steps(page, 30);
  assert.ok(Math.hypot(moved.x - start.x, moved.z - start.z) > 1, 'walks with W');
  assert.deepEqual(await page.evaluate(() => window.calls), ['camera']);
  await page.close();
});

test('digit keys 1 to 7 select the quick items held, other digits nothing; losing focus lets go of every key', async () => {
  const page = await startedPage();
  await page.evaluate(() => { inv.wood = 3; inv.bed = 1; });
  for (const d of ['1', '7', '8', '9', '0']) await page.keyboard.press('Digit' + d);
  assert.deepEqual(await page.evaluate(() => window.calls), [['selectBlock', 'wood'], ['selectBlock', 'bed']]);
  // None of it: no block in hand for placing, and the game says why.
  await page.evaluate(() => { inv.bed = 0; window.calls = []; });
  await page.keyboard.press('Digit7');
  assert.deepEqual(await page.evaluate(() => [window.calls, $('toast').textContent]),
    [[], '🎒 Você não tem camas! Pegue no mundo ou no baú.']);
  await page.evaluate(() => { gameMode = 'creative'; });
  await page.keyboard.press('Digit7');
  assert.deepEqual(await page.evaluate(() => window.calls), [['selectBlock', 'bed']], 'creative has them all');
  await page.keyboard.down('KeyA');
  await page.evaluate(() => { btn.jump = true; mouseMine = true; window.dispatchEvent(new Event('blur')); });
  assert.deepEqual(await page.evaluate(() => [keys.KeyA, btn.jump, mouseMine]), [undefined, false, false]);
  await page.close();
});

test('with the ocarina open the number and arrow keys play notes and T closes it', async () => {
  const page = await startedPage();
  await page.evaluate(() => {
    ocarinaOpen = true;
    window.playOcaNote = (n) => window.calls.push(['note', n]);
    window.closeAllPanels = () => { window.calls.push(['close']); ocarinaOpen = false; };
  });
  for (const code of ['Digit1', 'Digit6', 'ArrowDown', 'ArrowRight', 'ArrowLeft', 'ArrowUp', 'KeyE', 'KeyT']) await page.keyboard.press(code);
  assert.deepEqual(await page.evaluate(() => window.calls),
    [['note', 0], ['note', 5], ['note', 2], ['note', 3], ['note', 4], ['note', 5], ['close']]);
  await page.close();
});

// The 3D canvas takes the pointer itself; the 2D map passes it on (its own tests).
test('holding the left button breaks until the mouse has moved more than 6 pixels; the view keeps turning', async () => {
  const page = await startedPage({ query: WEBGL, viewport: VIEW_3D });
  const { x: cx, y: cy } = await page.centre('#game');
  await page.mouse.move(cx, cy);
  const yaw0 = await page.evaluate(() => camYaw);
  await page.mouse.down();
  assert.equal(await page.evaluate(() => mouseMine), true);
  await page.mouse.move(cx + 3, cy);
  await page.mouse.move(cx + 3, cy + 3);
  assert.equal(await page.evaluate(() => mouseMine), true, 'six pixels still break');
  await page.mouse.move(cx + 4, cy + 3);
  const after = await page.evaluate(() => ({ mine: mouseMine, yaw: camYaw, pitch: camPitch }));
  assert.equal(after.mine, false, 'seven pixels stop breaking');
  assert.ok(Math.abs(after.yaw - (yaw0 - 4 * 0.0052)) < 1e-9, 'turned by the drag');
  await page.evaluate(() => { camPitch = 1.3; });
  await page.mouse.move(cx + 4, cy + 40);
  assert.ok(Math.abs(await page.evaluate(() => camPitch) - 1.35) < 1e-9, 'pitch stops at its limit');
  await page.mouse.up();
  // The right button places one block per press and never breaks.
  await page.mouse.down({ button: 'right' });
  const right = await page.evaluate(() => [window.calls, mouseMine]);
  await page.mouse.up({ button: 'right' });
  assert.deepEqual(right, [[['placeBlock']], false]);
  await page.close();
});

test('letting go of the button anywhere, or the window losing focus, ends the look and the breaking', async () => {
  for (const options of [{ query: WEBGL, viewport: VIEW_3D }, {}]) {
    const page = await startedPage(options);
    const { x: cx, y: cy } = await page.centre('#game');
    const menu = await page.centre('#menuBtn');
    const look = () => page.evaluate(() => ({ mine: mouseMine, yaw: camYaw }));
    // Each way of letting go, after pressing on the game and dragging off it.
    const letGo = {
      'over the menu button': async () => { await page.mouse.move(menu.x, menu.y); await page.mouse.up(); },
      'outside the window': async () => { await page.mouse.move(-40, -30); await page.mouse.up(); await page.mouse.move(cx, cy); },
      'focus lost': async () => { await page.evaluate(() => window.dispatchEvent(new Event('blur'))); },
    };
    for (const [how, release] of Object.entries(letGo)) {
      await page.mouse.move(cx, cy);
      await page.mouse.down();
      assert.equal((await look()).mine, true, `${how}: breaking while held`);
      await release();
      if (how === 'focus lost') await page.mouse.up();
      const before = await look();
      assert.equal(before.mine, false, `${how}: breaking ended`);
      await page.mouse.move(cx + 30, cy + 20);
      await page.mouse.move(cx - 30, cy);
      assert.equal((await look()).yaw, before.yaw, `${how}: the bare mouse does not turn the view`);
      assert.equal(await page.evaluate(() => mouseMine), false, `${how}: nor breaks`);
    }
    await page.close();
  }
});

test('a jump pressed and let go between two frames still jumps once: Space and the jump button', async () => {
  const page = await bodyPage(env);
  const start = await flatArena(page);
  await page.evaluate(() => {
    window.jumps = 0;
    const plain = window.sfx;
    window.sfx = (name) => { if (name === 'jump') window.jumps++; plain(name); };
    started = true;
    document.getElementById('overlay').classList.add('hidden');
  });
  // Both events in one task: no frame can come between them.
  const taps = {
    Space: () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ' }));
      window.dispatchEvent(new KeyboardEvent('keyup', { code: 'Space', key: ' ' }));
    },
    'the jump button': () => {
      const b = document.getElementById('btnJump');
      b.dispatchEvent(new PointerEvent('pointerdown', { pointerId: 7, pointerType: 'touch', bubbles: true, cancelable: true }));
      b.dispatchEvent(new PointerEvent('pointerup', { pointerId: 7, pointerType: 'touch', bubbles: true, cancelable: true }));
    },
  };
  for (const [what, tap] of Object.entries(taps)) {
    const t0 = await page.evaluate(() => { window.jumps = 0; return timeNow; });
    await page.evaluate(tap);
    // two seconds of game time: up, down and standing again
    await page.waitForFunction((t0) => timeNow > t0 + 2, t0);
    const after = await page.evaluate(() => ({ jumps: window.jumps, y: player.y }));
    assert.deepEqual(after, { jumps: 1, y: start.y }, `${what}: one jump, and back on the floor`);
  }
  await page.close();
});

test('the wheel zooms the third-person camera between 3.5 and 13 and leaves first person alone', async () => {
  const page = await startedPage({ query: WEBGL, viewport: VIEW_3D });
  const box = await page.box('#game');
  await page.mouse.move(box.x + 50, box.y + 50);
  const wheel = async (dy) => { await page.mouse.wheel(0, dy); return page.evaluate(() => camDist); };
  assert.equal(await wheel(300), 7.5, 'first person');
  await page.evaluate(() => { camMode = 'third'; });
  assert.ok(Math.abs(await wheel(100) - 8.5) < 1e-9);
  assert.equal(await wheel(5000), 13);
  assert.equal(await wheel(-5000), 3.5);
  await page.close();
});

test('the joystick reports a unit vector at its rim and recentres on release', async () => {
  const page = await startedPage({ touch: true, viewport: { width: 900, height: 600 } });
  assert.ok(await page.evaluate(() => document.body.classList.contains('coarse')), 'touch layout');
    const b = await page.box('#joyBase');
  const cx = b.x + b.width / 2, cy = b.y + b.height / 2;
  await page.touch('start', [[cx, cy]]);
  await page.touch('move', [[cx + 10, cy - 5]]);
  const inside = await page.evaluate(() => ({ ...joy }));
  const radius = b.width / 2 - 8;
  assert.ok(inside.active);
  assert.ok(Math.abs(inside.x - 10 / radius) < 0.02 && Math.abs(inside.y + 5 / radius) < 0.02, JSON.stringify(inside));
  await page.touch('move', [[cx + 300, cy + 400]]);
  const rim = await page.evaluate(() => ({ ...joy, knob: document.getElementById('joyKnob').style.transform }));
  assert.ok(Math.abs(Math.hypot(rim.x, rim.y) - 1) < 1e-6, `length ${Math.hypot(rim.x, rim.y)}`);
  assert.ok(Math.abs(rim.x - 0.6) < 1e-3 && Math.abs(rim.y - 0.8) < 1e-3);
  assert.match(rim.knob, /^translate\(calc\(-50% \+ [\d.]+px\), calc\(-50% \+ [\d.]+px\)\)$/);
  await page.touch('end', []);
  const end = await page.evaluate(() => ({ ...joy, knob: document.getElementById('joyKnob').style.transform }));
  assert.deepEqual(end, { x: 0, y: 0, active: false, knob: 'translate(-50%, -50%)' });
  await page.close();
});

test('the touch action button: mine mode holds breaking, place mode places once per press', async () => {
  const page = await startedPage({ touch: true });
  await page.tap('#modePlace');
  const placeUi = await page.evaluate(() => [touchMode, document.getElementById('actionLabel').textContent,
    document.getElementById('btnAction').firstChild.nodeValue, document.getElementById('modePlace').className]);
  assert.deepEqual(placeUi, ['place', 'COLOCAR', '🧱', 'sel']);
  await page.tap('#btnAction');
  await page.tap('#btnAction');
  assert.deepEqual(await page.evaluate(() => [window.calls, btn.action]), [[['placeBlock'], ['placeBlock']], false]);
  await page.tap('#modeMine');
    const b = await page.box('#btnAction');
  await page.touch('start', [[b.x + b.width / 2, b.y + b.height / 2]]);
  const held = await page.evaluate(() => [touchMode, btn.action, document.getElementById('btnAction').classList.contains('pressed'),
    document.getElementById('actionLabel').textContent]);
  await page.touch('end', []);
  assert.deepEqual(held, ['mine', true, true, 'QUEBRAR']);
  assert.equal(await page.evaluate(() => btn.action), false);
  await page.close();
});

test('a second finger on the canvas pinches the third-person camera within its limits and stops breaking', async () => {
  // Wide enough for two fingers 200 pixels apart on the canvas.
  const page = await startedPage({ touch: true, query: WEBGL, viewport: { width: 480, height: 320 } });
    const b = await page.box('#game');
  const y = b.y + b.height / 2, x = b.x + b.width / 2;
  await page.evaluate(() => { camMode = 'third'; mouseMine = true; });
  await page.touch('start', [[x - 50, y]]);
  await page.touch('start', [[x - 50, y], [x + 50, y]]);
  assert.equal(await page.evaluate(() => mouseMine), false);
  await page.touch('move', [[x - 100, y], [x + 100, y]]);
  assert.ok(Math.abs(await page.evaluate(() => camDist) - 3.75) < 1e-6, 'spreading the fingers halves the distance');
  for (const d of [60, 40, 25]) await page.touch('move', [[x - d, y], [x + d, y]]);
  assert.equal(await page.evaluate(() => camDist), 13, 'pinching far in stops at 13');
  await page.touch('end', []);
  await page.close();
});

// A scripted pad: tests set window.__pad = { axes, buttons }.
const PAD_SCRIPT = () => {
  navigator.getGamepads = () => (window.__pad
    ? [null, { id: 'Pad de teste', connected: true, axes: window.__pad.axes, buttons: window.__pad.buttons.map((p) => ({ pressed: !!p, value: p ? 1 : 0 })) }]
    : [null, null]);
};

test('the gamepad: a dead zone of 0.18 per axis, the right stick looks, B places once per press, Select toggles the craft panel', async () => {
  const page = await startedPage({ initScripts: [PAD_SCRIPT] });
  const poll = (axes, pressed = []) => page.evaluate(({ axes, pressed }) => {
    const buttons = new Array(16).fill(false);
    for (const i of pressed) buttons[i] = true;
    window.__pad = { axes, buttons };
    return readGamepad();
  }, { axes, pressed });
  assert.equal(await page.evaluate(() => readGamepad()), null, 'no pad');
  const s = await poll([0.17, 0.18, 0, 0]);
  assert.deepEqual([s.mx, s.my], [0, 0.18]);
  assert.equal(await page.text('#padStatus'), '🎮 Controle conectado: Pad de teste');
  const yaw0 = await page.evaluate(() => camYaw);
  await poll([0, 0, -0.17, 0]);
  assert.equal(await page.evaluate(() => camYaw), yaw0, 'right stick inside the dead zone');
  await poll([0, 0, 0.5, 0]);
  assert.ok(Math.abs(await page.evaluate(() => camYaw) - (yaw0 - 0.5 * 0.045)) < 1e-9);
  await poll([0, 0, 0, 0], [1]);
  await poll([0, 0, 0, 0], [1]);
  await poll([0, 0, 0, 0]);
  await poll([0, 0, 0, 0], [1]);
  assert.equal((await page.evaluate(() => window.calls)).filter((c) => c[0] === 'placeBlock').length, 2, 'one block per press');
  await page.evaluate(() => { gameMode = 'creative'; window.calls = []; });
  const flying = await poll([0, 0, 0, 0], [0, 1, 2]);
  await poll([0, 0, 0, 0]);
  const held = await poll([0, 0, 0, 0], [1]);
  assert.deepEqual([flying.jump, flying.down, flying.breakBtn, held.down], [true, true, true, true]);
  assert.deepEqual(await page.evaluate(() => window.calls), [], 'B flies down in creative');
  await page.evaluate(() => {
    window.openCraft = () => { window.calls.push('open'); craftOpen = true; };
    window.closeAllPanels = () => { window.calls.push('close'); craftOpen = false; };
  });
  await poll([0, 0, 0, 0], [8]);
  await poll([0, 0, 0, 0], [8]);
  await poll([0, 0, 0, 0]);
  await poll([0, 0, 0, 0], [8]);
  assert.deepEqual(await page.evaluate(() => window.calls), ['open', 'close']);
  await page.close();
});
