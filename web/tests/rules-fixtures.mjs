// Shared set-up of the gameplay tests: a started game, and page-side helpers
// to stand beside a block and look at it.
import { withGame } from './harness.mjs';

// Defined on the page: nearestLog(from), spotBeside(cell) -> the standing
// spot two cells off a trunk, standBeside(cell) going there, lookAt(cell)
// turning the first-person camera to the cell's centre.
export const PLAY_HELPERS = `(() => {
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
  window.lookAt = (c, top) => {
    // The middle of the cell, or just under the middle of its top face: from
    // two cells away a ray at the middle can graze the nearer cell's top.
    const eyeY = player.y + EYE_HEIGHT * (player.size || 1);
    const dx = c.x + 0.5 - player.x, dz = c.z + 0.5 - player.z, dy = eyeY - (c.y + (top ? 0.95 : 0.5));
    camMode = 'first';
    camYaw = Math.atan2(dx, dz);
    camPitch = Math.atan2(dy, Math.hypot(dx, dz));
  };
})()`;

// A game in the light 2D mode, started with "▶ JOGAR" unless `play: false`,
// with the helpers above; fn(page), then no page error may have been raised.
// The map draws, but the player moves and aims by the 3D view's rules
// (relative to the camera, along its pitch), as the helpers expect.
export function withPlay(env, fn, options = {}) {
  return withGame(env, { play: true, helpers: PLAY_HELPERS + ';window.mapControls = () => false;', ...options }, fn);
}
