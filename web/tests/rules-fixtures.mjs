// Shared set-up of the gameplay tests: a started game in a fresh context, and
// page-side helpers to stand beside a block and look at it.
import assert from 'node:assert/strict';
import { newContext, openGame, WINDOW_LOADED as LOADED } from './harness.mjs';

export { LOADED };

// Opens the page, presses play unless told not to, runs fn, and checks that
// the page threw nothing.
export async function withGame(env, fn, { play = true, initScript } = {}) {
  const context = await newContext(env.browser);
  // A first load can take tens of seconds on a busy machine.
  context.setDefaultTimeout(120000);
  if (initScript) await context.addInitScript(initScript);
  try {
    const page = await openGame(context, env.url);
    await page.waitForFunction(LOADED);
    await page.evaluate(PAGE_HELPERS);
    if (play) await page.click('#playBtn');
    await fn(page, context);
    assert.deepEqual(page.errors.map(String), []);
  } finally {
    await context.close();
  }
}

export async function reloadGame(page) {
  await page.reload();
  await page.waitForFunction(LOADED);
  await page.evaluate(PAGE_HELPERS);
}

// Defined on the page: nearestLog(), standBeside(cell) -> the standing spot,
// lookAt(cell) turning the first-person camera to the cell's centre.
const PAGE_HELPERS = `(() => {
  window.nearestLog = (from) => {
    let best = null;
    for (let x = 2; x < 70; x++) for (let z = 2; z < 70; z++) {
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
    for (const [dx, dz] of [[2, 0], [-2, 0], [0, 2], [0, -2]]) {
      const x = c.x + dx, z = c.z + dz;
      const free = (xx, zz) => !getBlock(xx, c.y, zz) && !getBlock(xx, c.y + 1, zz);
      if (isSolidAt(x, c.y - 1, z) && free(x, z) && free(c.x + dx / 2, c.z + dz / 2)) return { x: x + 0.5, y: c.y, z: z + 0.5 };
    }
    return null;
  };
  window.standBeside = (c) => {
    const s = window.spotBeside(c);
    window.__tramo.setPos(s.x, s.y, s.z);
    window.lookAt(c);
    return s;
  };
  window.lookAt = (c) => {
    const eyeY = player.y + EYE_HEIGHT * (player.size || 1);
    const dx = c.x + 0.5 - player.x, dz = c.z + 0.5 - player.z, dy = eyeY - (c.y + 0.5);
    camMode = 'first';
    camYaw = Math.atan2(dx, dz);
    camPitch = Math.atan2(dy, Math.hypot(dx, dz));
  };
})()`;
