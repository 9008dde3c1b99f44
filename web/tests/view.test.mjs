// The player's own view: the aim ray's reach per camera mode, the hand in
// first person, the figure in third (faded in spectator), name tags.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, WEBGL, VIEW_3D } from './harness.mjs';
import { bodyPage, flatArena } from './body-fixtures.mjs';

const env = useGame(test);

// One stone block at cell (80, 6, 72) on the arena floor (top at 6); the
// player stands on the floor west of it, `dist` from its centre to the chest.
async function aimAt(page, dist, mode) {
  return page.evaluate(({ dist, mode }) => {
    setBlockRaw(80, 6, 72, 'stone');
    const dy = 6.5 - 7.2;                      // cell centre below the chest point
    const px = 80.5 - Math.sqrt(dist * dist - dy * dy);
    window.__tramo.setPos(px, 6, 72.5);
    camMode = mode;
    camYaw = Math.PI / 2;                       // facing +x
    camDist = 7.5;
    const eyeY = 6 + 1.62;
    const target = { x: 80.5, y: 6.5, z: 72.5 };
    if (mode === 'first') {
      camPos = { x: px, y: eyeY, z: 72.5 };
    } else {
      camPitch = 0.3;
      camPos = { x: px - Math.cos(0.3) * camDist, y: 6 + 1.55 + Math.sin(0.3) * camDist, z: 72.5 };
    }
    camPitch = Math.atan2(camPos.y - target.y, target.x - camPos.x);
    return raycastAim();
  }, { dist, mode });
}

test('the aim ray reaches 6 from the chest in first person and 7.5 in third, and names the face it entered', async () => {
  const page = await bodyPage(env);
  await flatArena(page, { x0: 60, z0: 60, size: 30 });
  const near = await aimAt(page, 5, 'first');
  assert.deepEqual(near, { x: 80, y: 6, z: 72, nx: -1, ny: 0, nz: 0, type: 'stone' });
  assert.equal(await aimAt(page, 6.5, 'first'), null, '6.5 is out of reach in first person');
  const third = await aimAt(page, 6.5, 'third');
  assert.deepEqual([third.x, third.y, third.z, third.type], [80, 6, 72, 'stone']);
  assert.equal(await aimAt(page, 7.8, 'third'), null, '7.8 is out of reach in third person');
  // Water never stops the ray; nothing within reach gives null.
  await aimAt(page, 5, 'first');
  const r = await page.evaluate(() => {
    for (let x = 76; x < 80; x++) for (let y = 6; y < 9; y++) setBlockRaw(x, y, 72, 'water');
    const hit = raycastAim();
    setBlockRaw(80, 6, 72, null);
    return [hit && hit.type, raycastAim()];
  });
  assert.deepEqual(r, ['stone', null]);
  await page.close();
});

// Records the figure calls instead of drawing them.
const SPY_FIGURES = `
  window.figureCalls = [];
  for (const name of ['drawPerson', 'drawBoat', 'drawSwarm', 'drawOcarina']) {
    window[name] = (...args) => window.figureCalls.push([name, args[args.length - 1]]);
  }`;

test('first person draws the hand and held block, never the body; third person draws the body, faded in spectator', async () => {
  const page = await bodyPage(env);
  const r = await page.evaluate((spy) => {
    eval(spy);
    const out = {};
    started = true;
    paused = true;
    camMode = 'first';
    let b = new MeshBuilder();
    drawLocalPlayer(b);
    out.first = [b.quadCount, window.figureCalls.length];
    playingSong = 3;
    hasOcarina = true;
    b = new MeshBuilder();
    drawLocalPlayer(b);
    out.song = [b.quadCount, window.figureCalls.map((c) => c[0])];
    playingSong = 0;
    window.figureCalls = [];
    camMode = 'third';
    drawLocalPlayer(new MeshBuilder());
    gameMode = 'spectator';
    drawLocalPlayer(new MeshBuilder());
    out.third = window.figureCalls.map((c) => [c[0], c[1].alpha]);
    return out;
  }, SPY_FIGURES);
  assert.deepEqual(r.first, [18, 0], 'sleeve, fist and block');
  assert.deepEqual(r.song, [12, ['drawOcarina']], 'the instrument instead of the block');
  assert.deepEqual(r.third, [['drawPerson', 1], ['drawPerson', 0.45]]);
  await page.close();
});

// Name tags follow the 3D camera; the 2D map shows none.
test('name tags: "Amigo" for a nameless remote, none outside the loaded chunks, the Link tag only in third person', async () => {
  const page = await bodyPage(env, { query: WEBGL, viewport: VIEW_3D });
  await page.evaluate(() => {
    started = true;
    paused = true;
    document.getElementById('overlay').classList.add('hidden');
    const p = player;
    camYaw = 0;
    camPitch = 0.2;
    remotes = {
      a: { x: p.x, y: p.y, z: p.z + 5, name: 'Bia', link: true },
      b: { x: p.x + 1, y: p.y, z: p.z + 6 },
      far: { x: 180, y: 8, z: 180, name: 'Longe' },
    };
    isLink = true;
    camMode = 'first';
  });
  const tags = async () => {
    await page.frames(2);
    return page.evaluate(() => [...document.querySelectorAll('#nameTags .nametag')].filter((el) => el.style.display !== 'none')
      .map((el) => [el.textContent, el.className]));
  };
  assert.deepEqual(await tags(), [['Bia', 'nametag link'], ['Amigo', 'nametag']]);
  await page.evaluate(() => { camMode = 'third'; });
  assert.deepEqual((await tags()).map((t) => t[0]), ['🎵 Link', 'Bia', 'Amigo']);
  assert.deepEqual(page.errors, []);
  await page.close();
});
