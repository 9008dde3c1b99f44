// Small worlds for the player, view and control tests, built in the page
// with setBlockRaw so nothing is saved: a flat stone floor, walls, a pool.
import { openGame } from './harness.mjs';

// A game page (openGame's options) whose frame loop never steps the player
// (not started, or paused), with the voxel-body mod off, survival mode and
// clear weather. The light 2D page draws, but the player moves and aims by
// the 3D view's rules (relative to the camera, along its pitch).
export async function bodyPage(env, options = {}) {
  const page = await openGame(env, options);
  await page.evaluate(() => {
    window.mapControls = () => false;
    window.__tramo.setVoxelMod(false);
    effMods.voxelBody = false;
    gameMode = 'survival';
    weather.kind = 'sol';
  });
  return page;
}

// Clears a square of columns to air above a stone floor whose top is at
// groundY, and puts the player in its middle on the floor.
export async function flatArena(page, { x0 = 60, z0 = 60, size = 24, groundY = 6 } = {}) {
  return page.evaluate(({ x0, z0, size, groundY }) => {
    for (let x = x0; x < x0 + size; x++) {
      for (let z = z0; z < z0 + size; z++) {
        for (let y = 0; y < H; y++) setBlockRaw(x, y, z, y < groundY ? 'stone' : null);
      }
    }
    const mid = { x: x0 + size / 2 + 0.5, y: groundY, z: z0 + size / 2 + 0.5 };
    window.__tramo.setPos(mid.x, mid.y, mid.z);
    player.onGround = true;
    return mid;
  }, { x0, z0, size, groundY });
}

// Fills the arena's columns with water from y = 1 up to (not including) top.
export async function fillWater(page, { x0 = 60, z0 = 60, size = 24, top = 9 } = {}) {
  await page.evaluate(({ x0, z0, size, top }) => {
    for (let x = x0; x < x0 + size; x++) {
      for (let z = z0; z < z0 + size; z++) {
        setBlockRaw(x, 0, z, 'stone');
        for (let y = 1; y < H; y++) setBlockRaw(x, y, z, y < top ? 'water' : null);
      }
    }
  }, { x0, z0, size, top });
}

// Runs n player steps of 1/60 s in the page, advancing page time as the
// frame loop would; returns the player afterwards.
export async function steps(page, n, { dive = false, jump = false } = {}) {
  return page.evaluate(({ n, dive, jump }) => {
    for (let i = 0; i < n; i++) { timeNow += 1 / 60; window.__tramo.step(1 / 60, dive, jump); }
    return { ...player };
  }, { n, dive, jump });
}

export function near(actual, expected, tolerance, what) {
  if (Math.abs(actual - expected) > tolerance) {
    throw new Error(`${what || 'value'}: ${actual} is not within ${tolerance} of ${expected}`);
  }
}
