// Draws the pinned pictures of the 3D view anew, from the build named by
// TRAMO_BUILD (else build/), in each engine of TRAMO_ENGINES, into
// web/tests/pictures/<engine>/ (or the folder given). Run by hand, only
// when a change is meant to alter what the 3D view shows.
//   TRAMO_BUILD=<build dir> node web/tests/pin-pictures.mjs [folder]
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startGame, stopGame, openGame, ENGINES, WEBGL } from './harness.mjs';
import { SCENES, PICTURES_DIR, PICTURE_VIEW, drawScene } from './picture-scenes.mjs';
import { encodePNG } from './png.mjs';

const dir = path.resolve(process.argv[2] || PICTURES_DIR);
const env = await startGame();
try {
  for (const engine of ENGINES) {
    const page = await openGame(env, { engine, query: WEBGL, viewport: PICTURE_VIEW });
    try {
      mkdirSync(path.join(dir, engine), { recursive: true });
      for (const scene of SCENES) {
        const { w, h, rgb } = await page.evaluate(drawScene, scene);
        const file = path.join(dir, engine, scene.name + '.png');
        writeFileSync(file, encodePNG(w, h, Buffer.from(rgb, 'base64')));
        console.log(`${file}: ${w} x ${h}`);
      }
    } finally {
      await page.close();
    }
  }
} finally {
  await stopGame(env);
}
