// The locked mouse of a desktop through real input: the click that captures
// it, looking, breaking and placing, the wheel, Esc to the paused menu and
// back, a panel letting it go quietly, and the drag-to-look of a browser
// that refuses the lock, has none, or a player who switched it off.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, openGame, WEBGL } from './harness.mjs';

const env = useGame(test);
// Large enough that the canvas's middle is clear of the hotbar and the pills.
const VIEW = { width: 480, height: 320 };

// A 3D game that runs, with the block actions recorded instead of done.
async function lockPage(options = {}) {
  const page = await openGame(env, { query: WEBGL, viewport: VIEW, ...options });
  await page.evaluate(() => {
    started = true;
    document.body.classList.add('playing');
    $('overlay').classList.add('hidden');
    window.calls = [];
    window.placeBlock = () => window.calls.push('place');
  });
  page.at = await page.centre('#game');
  return page;
}

const locked = (page) => page.evaluate(() => document.pointerLockElement === $('game'));

// Clicks the game until the mouse is captured: a browser may refuse a lock
// asked for right after the last one ended, and the game then asks for
// another click.
async function capture(page) {
  for (let i = 0; i < 20 && !(await locked(page)); i++) {
    await page.mouse.click(page.at.x, page.at.y);
    await page.waitForFunction(() => document.pointerLockElement || $('toast').textContent.includes('Clique de novo'));
  }
  assert.ok(await locked(page), 'the mouse is captured');
}

test('a click captures the mouse and does nothing else; then moving looks, the left button breaks and the right places', async () => {
  const page = await lockPage();
  await page.mouse.move(page.at.x, page.at.y);
  await page.mouse.down();
  await page.waitForFunction(() => document.pointerLockElement === $('game'));
  assert.deepEqual(await page.evaluate(() => [mouseMine, window.calls]), [false, []], 'the capturing press neither breaks nor places');
  await page.mouse.up();
  assert.match(await page.text('#toast'), /^🖱️ Mouse preso: mexa para olhar/);
  // Looking: no button held, at the mouse's look speed.
  const before = await page.evaluate(() => ({ yaw: camYaw, pitch: camPitch }));
  await page.mouse.move(page.at.x + 20, page.at.y + 10);
  await page.waitForFunction((yaw) => camYaw !== yaw, before.yaw);
  const after = await page.evaluate(() => ({ yaw: camYaw, pitch: camPitch }));
  assert.ok(Math.abs(after.yaw - (before.yaw - 20 * 0.0052)) < 1e-9, `yaw ${after.yaw - before.yaw}`);
  assert.ok(Math.abs(after.pitch - (before.pitch + 10 * 0.0042)) < 1e-9, `pitch ${after.pitch - before.pitch}`);
  // Holding the left button breaks, however far the mouse moves meanwhile;
  // the right button places once per press, also with the left held.
  await page.mouse.down();
  await page.mouse.move(page.at.x + 90, page.at.y + 40);
  await page.mouse.move(page.at.x - 60, page.at.y);
  assert.equal(await page.evaluate(() => mouseMine), true, 'still breaking after moving 200 pixels');
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  assert.deepEqual(await page.evaluate(() => [window.calls, mouseMine]), [['place', 'place'], true]);
  await page.mouse.up();
  assert.equal(await page.evaluate(() => mouseMine), false);
  await page.close();
});

test('the wheel with the mouse locked: first person moves along the blocks held, third person zooms', async () => {
  const page = await lockPage();
  await page.evaluate(() => { inv.plank = 5; inv.torch = 2; inv.bed = 1; selectBlock('plank'); });
  await capture(page);
  const hands = [];
  for (const dy of [100, 100, 100, -100, -100]) {
    await page.mouse.wheel(0, dy);
    hands.push(await page.evaluate(() => selected));
  }
  // Empty slots are passed over, round the end of the bar.
  assert.deepEqual(hands, ['torch', 'bed', 'plank', 'bed', 'torch']);
  // A touchpad's small steps add up to one slot.
  for (let i = 0; i < 4; i++) await page.mouse.wheel(0, 15);
  assert.equal(await page.evaluate(() => selected), 'bed');
  await page.keyboard.press('KeyP');
  const dist = await page.evaluate(() => camDist);
  await page.mouse.wheel(0, 100);
  assert.deepEqual(await page.evaluate(() => [camDist, selected]), [dist + 1, 'bed']);
  await page.close();
});

test('Esc lets the mouse go and opens the menu, paused; closing it plays on and a click captures again', async () => {
  const page = await lockPage();
  await capture(page);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.pointerLockElement);
  assert.deepEqual(await page.evaluate(() => [menuOpen, paused, $('pauseBtn').textContent]), [true, true, '▶ Continuar']);
  // A panel opened from that menu keeps the pause; closing it plays on.
  await page.click('#settingsBtn');
  assert.deepEqual(await page.evaluate(() => [settingsOpen, menuOpen, paused]), [true, false, true]);
  await page.click('#settingsClose');
  assert.deepEqual(await page.evaluate(() => [anyPanelOpen(), paused, $('pauseBtn').textContent]), [false, false, '⏸ Pausar']);
  await capture(page);
  // The browser letting go by itself (its own Esc, the window left): the
  // same menu; that Esc arriving afterwards does not close it again.
  const menu = await page.evaluate(async () => {
    const gone = new Promise((resolve) => document.addEventListener('pointerlockchange', resolve, { once: true }));
    document.exitPointerLock();
    await gone;
    window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Escape', key: 'Escape' }));
    return [menuOpen, paused];
  });
  assert.deepEqual(menu, [true, true]);
  // "▶ Continuar" in that menu plays on as well.
  await page.click('#pauseBtn');
  assert.deepEqual(await page.evaluate(() => [anyPanelOpen(), paused]), [false, false]);
  // Paused by hand first: Esc opens the menu and closes it, and the game stays paused.
  await page.click('#menuBtn');
  await page.click('#pauseBtn');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => menuOpen), true);
  await page.keyboard.press('Escape');
  assert.deepEqual(await page.evaluate(() => [anyPanelOpen(), paused]), [false, true]);
  await page.close();
});

test('a panel opened while the mouse is locked lets it go without the menu or a pause', async () => {
  const page = await lockPage();
  await capture(page);
  await page.evaluate(() => { mouseMine = true; });
  await page.keyboard.press('KeyI');
  await page.waitForFunction(() => !document.pointerLockElement);
  assert.deepEqual(await page.evaluate(() => [invOpen, menuOpen, paused, mouseMine]), [true, false, false, false]);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => anyPanelOpen()), false);
  await page.close();
});

test('a lock refused right after one ended is asked again at the next click', async () => {
  const page = await lockPage({
    initScripts: [() => {
      const real = HTMLCanvasElement.prototype.requestPointerLock;
      HTMLCanvasElement.prototype.requestPointerLock = function (...args) {
        if (!window.__refuseNext) return real.apply(this, args);
        window.__refuseNext = false;
        return Promise.reject(new DOMException('too soon', 'SecurityError'));
      };
    }],
  });
  await capture(page);
  const refused = await page.evaluate(async () => {
    const gone = new Promise((resolve) => document.addEventListener('pointerlockchange', resolve, { once: true }));
    releaseMouse();
    await gone;
    window.__refuseNext = true;
    $('game').dispatchEvent(new PointerEvent('pointerdown', { pointerType: 'mouse', button: 0, bubbles: true }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    return [$('toast').textContent, lockWanted(), mouseMine];
  });
  assert.deepEqual(refused, ['🖱️ Clique de novo no jogo para prender o mouse.', true, false]);
  await capture(page);
  await page.close();
});

// Stand-ins for a browser that refuses every lock and one that has none.
const REFUSES = () => {
  HTMLCanvasElement.prototype.requestPointerLock = () => Promise.reject(new DOMException('no', 'NotAllowedError'));
};
const LACKS = () => { delete Element.prototype.requestPointerLock; };

test('a browser that refuses or lacks the lock, or the lock switched off, drags to look as before', async () => {
  const cases = [
    ['refused', { initScripts: [REFUSES] }, '🖱️ O navegador não deixou prender o mouse: arraste com o botão apertado para olhar.'],
    ['missing', { initScripts: [LACKS] }, null],
    ['switched off', {}, null],
  ];
  for (const [what, options, message] of cases) {
    const page = await lockPage(options);
    if (what === 'switched off') await page.evaluate(() => useSettings({ ...settings, mouseLock: false }));
    if (message) {
      await page.mouse.click(page.at.x, page.at.y);
      await page.waitForFunction((m) => $('toast').textContent === m, message);
    }
    assert.equal(await page.evaluate(() => lockWanted()), false, what);
    const yaw0 = await page.evaluate(() => camYaw);
    await page.mouse.move(page.at.x, page.at.y);
    await page.mouse.down();
    assert.equal(await page.evaluate(() => mouseMine), true, `${what}: the press breaks`);
    await page.mouse.move(page.at.x + 10, page.at.y);
    const s = await page.evaluate(() => ({ yaw: camYaw, mine: mouseMine, locked: !!document.pointerLockElement }));
    await page.mouse.up();
    assert.ok(Math.abs(s.yaw - (yaw0 - 10 * 0.0052)) < 1e-9, `${what}: the drag turns the view`);
    assert.deepEqual([s.mine, s.locked], [false, false], `${what}: the drag ends breaking`);
    await page.mouse.click(page.at.x, page.at.y, { button: 'right' });
    assert.deepEqual(await page.evaluate(() => window.calls), ['place'], `${what}: the right button places`);
    await page.close();
  }
});

test('the start hint of a desktop says to click the game, a phone\'s to drag', async () => {
  for (const [options, hint] of [[{}, '👁 Primeira pessoa! Clique no jogo para olhar com o mouse.'], [{ touch: true }, '👁 Primeira pessoa! Arraste para olhar.']]) {
    const page = await openGame(env, { query: WEBGL, viewport: VIEW, play: true, ...options });
    assert.ok((await page.text('#toast')).startsWith(hint), JSON.stringify(options));
    await page.close();
  }
});

test('touch never asks for the lock', async () => {
  const page = await lockPage({ touch: true });
  await page.touch('start', [[page.at.x, page.at.y]]);
  await page.touch('end', []);
  assert.deepEqual(await page.evaluate(() => [!!document.pointerLockElement, document.body.classList.contains('coarse')]), [false, true]);
  await page.close();
});
