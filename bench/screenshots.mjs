// Makes the README's pictures from the real built game in Chromium: the 3D
// world after "▶ JOGAR" with the desktop's hotbar, the "⚙️ Ajustes" panel, a
// phone held sideways with its touch controls, and the light 2D map. Run by
// hand after a build, whenever the game's look changes:
//   TRAMO_BUILD=build node bench/screenshots.mjs [folder]   (docs/ unless given)
// Needs Debian's chromium and a colour emoji font (apt-get install
// fonts-noto-color-emoji): without one, the header, buttons and toasts show
// empty boxes where the game has emoji.
import { execFileSync } from 'node:child_process';
import { mkdirSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { ROOT, LIGHT_2D, WEBGL, startGame, stopGame, openGame } from '../web/tests/harness.mjs';

const OUT = path.resolve(ROOT, process.argv[2] || 'docs');

// What each picture shows: the 3D world in "Bonito" and third person,
// turned by the mouse (the first click locks it) so that the little house,
// the player, the pedestal and the lake are in view, with a few blocks
// gathered in the hotbar and planks in hand; the settings panel over the
// game; a phone held sideways (touch, the compact layout, the quality a
// phone starts with); the 2D map. The sizes keep each file at a few hundred KB.
const GATHERED = { wood: 8, plank: 16, stone: 5, torch: 3 };
const SHOTS = [
  { file: 'tela-3d.png', query: WEBGL, viewport: { width: 800, height: 450 }, quality: 'bonito', keys: ['KeyP', 'Digit2'], drag: -96, items: GATHERED },
  { file: 'tela-ajustes.png', query: WEBGL, viewport: { width: 800, height: 720 }, quality: 'bonito', clicks: ['#menuBtn', '#settingsBtn'] },
  { file: 'tela-celular.png', query: WEBGL, viewport: { width: 844, height: 390 }, touch: true, mobile: true },
  { file: 'tela-2d.png', query: LIGHT_2D, viewport: { width: 960, height: 540 } },
];
// Where the drag starts: on the sky, so that holding the button breaks nothing.
const DRAG_FROM = { x: 500, y: 120 };

function hasColourEmoji() {
  try {
    return execFileSync('fc-list', [':charset=1f3ae', 'family'], { encoding: 'utf8' }).trim() !== '';
  } catch (e) {
    return false;
  }
}

// The picture is taken a few frames into the game: software WebGL draws
// slowly, and once the frame-rate watchdog has judged (after 3 s and 30
// frames) it would have lowered the quality. A picture of another quality
// than asked for is refused.
async function shoot(env, shot) {
  const page = await openGame(env, shot);
  try {
    if (shot.quality) await page.evaluate((q) => window.__tramo.setQuality(q, false, false), shot.quality);
    await page.click('#playBtn');
    await page.waitForFunction(() => document.body.classList.contains('playing'));
    if (shot.items) await page.evaluate((items) => { for (const [kind, n] of Object.entries(items)) window.__tramo.giveItem(kind, n); }, shot.items);
    for (const key of shot.keys || []) await page.keyboard.press(key);
    if (shot.drag) {
      await page.mouse.move(DRAG_FROM.x, DRAG_FROM.y);
      await page.mouse.down();
      await page.mouse.move(DRAG_FROM.x + shot.drag, DRAG_FROM.y);
      await page.mouse.up();
    }
    for (const selector of shot.clicks || []) await page.click(selector);
    await page.frames(3);
    const png = await page.screenshot();
    const quality = await page.evaluate(() => window.__tramo.state().quality);
    if (shot.quality && quality !== shot.quality) {
      throw new Error(`${shot.file} was drawn in "${quality}" instead of "${shot.quality}": run again on a quieter machine`);
    }
    writeFileSync(path.join(OUT, shot.file), png);
  } finally {
    await page.close();
  }
}

if (!hasColourEmoji()) {
  console.error('no colour emoji font: apt-get install fonts-noto-color-emoji (emoji would show as empty boxes)');
  process.exit(1);
}
mkdirSync(OUT, { recursive: true });
const env = await startGame();
try {
  for (const shot of SHOTS) {
    await shoot(env, shot);
    const file = path.join(OUT, shot.file);
    console.log(`${path.relative(ROOT, file)}: ${shot.viewport.width} x ${shot.viewport.height}, ${Math.round(statSync(file).size / 1024)} KB`);
  }
} finally {
  await stopGame(env);
}
