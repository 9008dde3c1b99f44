// What the 3D view shows, pixel by pixel: each quality, the realistic mod,
// the block colourings, rain, night, the evening sky and the lake floor,
// drawn at fixed viewpoints and game times and held against the pictures
// pinned in web/tests/pictures/ (see picture-scenes.mjs). A faster way to draw the
// same thing passes; a lost effect, a wrong switch or a pass drawn with
// another level's program does not.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { useGame, eachEngine, withGame, WEBGL } from './harness.mjs';
import { SCENES, PICTURES_DIR, PICTURE_VIEW, drawScene, compareRGB } from './picture-scenes.mjs';
import { decodePNG } from './png.mjs';

const env = useGame(test);

// Rounding: the same sums worked in another order, or folded into constants
// by the compiler, may move a channel by a step or two; a pixel at an edge
// may fall to the neighbouring triangle. Anything an effect does is larger.
const CHANNEL_STEPS = 2;
const EDGE_PIXELS = 0.001;

eachEngine(test, 'every quality, mod look, rain, night, the evening sky and the lake floor draw the pinned pictures', (engine) => withGame(env, { engine, query: WEBGL, viewport: PICTURE_VIEW }, async (page) => {
  const misses = [];
  for (const scene of SCENES) {
    const pinned = decodePNG(readFileSync(path.join(PICTURES_DIR, engine, scene.name + '.png')));
    const drawn = await page.evaluate(drawScene, scene);
    assert.deepEqual([drawn.w, drawn.h], [pinned.width, pinned.height], `${scene.name}: drawing buffer size`);
    const { worst, off } = compareRGB(Buffer.from(drawn.rgb, 'base64'), pinned.rgb, CHANNEL_STEPS);
    if (off > EDGE_PIXELS * drawn.w * drawn.h) misses.push(`${scene.name}: ${off} pixels off by more than ${CHANNEL_STEPS} (worst ${worst})`);
  }
  assert.deepEqual(misses, []);
}));
