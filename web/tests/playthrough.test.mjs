// The first quests as a new player plays them, through the real page with
// real keys and clicks, in every engine: a jump, walk to the pedestal and take
// the instrument, break three logs with the mouse and pick them up, craft,
// place blocks.
/* global lookAt, nearestLog, standBeside -- helpers the test puts into the page */
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, eachEngine } from './harness.mjs';
import { withPlay } from './rules-fixtures.mjs';

const env = useGame(test);

// Turns towards a point and holds W until the player is within reach of it.
async function walkTo(page, target, within) {
  await page.evaluate((t) => { camYaw = Math.atan2(t.x - player.x, t.z - player.z); camPitch = 0.1; }, target);
  await page.keyboard.down('KeyW');
  try {
    await page.waitForFunction(({ t, within }) => Math.hypot(t.x - player.x, t.z - player.z) < within, { t: target, within });
  } finally {
    await page.keyboard.up('KeyW');
  }
}

async function clickContext(page, text) {
  await page.waitForFunction((text) => $('contextBtn').classList.contains('show') && $('contextBtn').textContent === text, text);
  // The button bobs, so it is never "stable" for the click's own wait.
  await page.click('#contextBtn', { force: true });
}

async function aimAndWait(page, cell, face) {
  await page.evaluate(({ c, face }) => lookAt(c, face), { c: cell, face });
  await page.waitForFunction(({ c, face }) => {
    const a = raycastAim();
    return a && a.x === c.x && a.y === c.y && a.z === c.z && (!face || a.ny === 1);
  }, { c: cell, face }, { timeout: 20000 }).catch(async (e) => {
    throw new Error(e.message + ' ' + JSON.stringify(await page.evaluate(() => ({ aim: raycastAim(), p: [player.x, player.y, player.z], camPos, camYaw, camPitch }))) + ' ' + JSON.stringify(cell));
  });
}

// The last star toast shown: another toast (the block body gathering again)
// may already have replaced it on the page.
const progress = (page) => page.evaluate(() => ({
  stars, quest: $('quest').textContent, toast: window.toasts.filter((t) => t.startsWith('⭐')).pop(),
}));

eachEngine(test, 'a new player jumps, takes the instrument, breaks three logs, crafts planks, sticks and a pick, and builds', async (engine) => {
  await withPlay(env, async (page) => {
    await page.evaluate(() => {
      window.toasts = [];
      const real = toast;
      window.toast = (m, ms) => { window.toasts.push(m); real(m, ms); };
    });

    // 0. Space lifts the player off the ground and gravity brings it back.
    const ground = await page.evaluate(() => player.y);
    await page.keyboard.down('Space');
    await page.waitForFunction((y) => player.y > y + 1, ground);
    await page.keyboard.up('Space');
    await page.waitForFunction((y) => player.onGround && player.y === y, ground);

    // 1. The instrument on its pedestal beside the house.
    await walkTo(page, await page.evaluate(() => ocarinaPos), 2.2);
    await clickContext(page, '🎵 PEGAR O INSTRUMENTO');
    let p = await progress(page);
    assert.equal(p.stars, 1);
    assert.equal(p.quest, '⭐ 1 · Missão: pegue 3 troncos das árvores (0/3)');
    assert.equal(p.toast, '⭐ Missão cumprida! Você tem 1 estrela!');
    assert.ok(await page.evaluate(() => window.toasts.some((t) => t.startsWith('🎵 Você pegou a ocarina')) && $('tocarBtn').classList.contains('show')));

    // 2. Three logs of one trunk, each held down with the mouse.
    const trunk = await page.evaluate(() => {
      const l = nearestLog(player);
      standBeside(l);
      return [0, 1, 2].map((dy) => ({ x: l.x, y: l.y + dy, z: l.z })).filter((c) => getBlock(c.x, c.y, c.z) === 'log');
    });
    assert.equal(trunk.length, 3, 'a trunk of three logs');
    const at = await page.centre('#game');
    await page.mouse.move(at.x, at.y);
    for (const cell of trunk) {
      await aimAndWait(page, cell);
      await page.mouse.down();
      await page.waitForFunction((c) => getBlock(c.x, c.y, c.z) === null, cell);
      await page.mouse.up();
    }
    p = await progress(page);
    assert.equal(p.stars, 2);
    assert.equal(p.quest, '⭐ 2 · Missão: aperte CRAFT e faça tábuas e gravetos (0/2)');
    assert.ok(await page.evaluate(() => window.toasts.includes('⭐ Missão cumprida! Você tem 2 estrelas!')));
    // The logs lie at the foot of the trunk until the player walks over them.
    assert.equal(await page.evaluate(() => inv.wood), 0);
    await walkTo(page, { x: trunk[0].x + 0.5, z: trunk[0].z + 0.5 }, 1);
    await page.waitForFunction(() => inv.wood === 3);

    // 3. Into the house: planks and sticks from the logs.
    await page.evaluate(() => window.__tramo.setPos(spawnPos.x, spawnPos.y, spawnPos.z));
    await walkTo(page, { x: 12.5, z: 12.5 }, 0.6);
    await page.click('#menuBtn');
    await page.click('#craftBtn');
    await page.click('[data-craft="0"]');
    await page.click('[data-craft="1"]');
    p = await progress(page);
    assert.equal(p.stars, 3);
    assert.equal(p.quest, '⭐ 3 · Missão: na mesa da casinha, crafte uma picareta ou machado (0/1)');
    assert.equal(p.toast, '⭐ Missão cumprida! Você tem 3 estrelas!');
    await page.click('[data-craft="0"]');  // a pick takes three planks

    // 4. A wooden pick at the house's table.
    await page.click('[data-craft="4"]');
    p = await progress(page);
    assert.equal(p.stars, 4);
    assert.equal(p.quest, '⭐ 4 · Missão: construa colocando 5 blocos (0/5)');
    assert.equal(await page.evaluate(() => tools.pick), 1);
    await page.click('[data-craft="0"]');  // more planks to build with

    // 5. Planks in hand, five blocks on the floor around the player.
    await page.click('#craftClose');
    await page.click('#menuBtn');
    await page.click('[data-select="plank"]');
    await page.click('#menuClose');
    // From the middle of its cell: where a walk happens to stop, a block placed
    // earlier can stand in the line of sight to a later one.
    await page.evaluate(() => window.__tramo.setPos(12.5, player.y, 12.5));
    for (const [x, z] of [[13, 11], [11, 13], [12, 14], [13, 14], [14, 12]]) {
      const floor = { x, y: 5, z };
      await page.waitForFunction(() => timeNow >= placeCooldown);
      await aimAndWait(page, floor, true);
      await page.mouse.click(at.x, at.y, { button: 'right' });
      await page.waitForFunction((c) => getBlock(c.x, c.y + 1, c.z) === 'plank', floor, { timeout: 20000 }).catch(async (e) => {
        throw new Error(e.message + ' ' + JSON.stringify(await page.evaluate(() => [inv.plank, selected, $('toast').textContent, timeNow, placeCooldown])));
      });
    }
    p = await progress(page);
    assert.equal(p.stars, 5);
    assert.equal(p.quest, '⭐ 5 · Missão: beba água no lago (0/1)');
    assert.equal(p.toast, '⭐ Missão cumprida! Você tem 5 estrelas!');
    const stars = await page.evaluate(() => window.toasts.filter((t) => t.startsWith('⭐')));
    assert.deepEqual(stars, [1, 2, 3, 4, 5].map((n) => '⭐ Missão cumprida! Você tem ' + n + (n === 1 ? ' estrela!' : ' estrelas!')));
  }, { engine });
});
