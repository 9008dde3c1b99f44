// Animals, dropped items and pickup on small built worlds: where animals
// turn back, what they leave, how drops fall, rest and float, and when the
// player picks them up. Steps are run in the page; the frame loop is kept
// from stepping the player (paused or not started).
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame } from './harness.mjs';
import { bodyPage, flatArena, fillWater } from './body-fixtures.mjs';

const env = useGame(test);

test('an animal turns back at the lake shore and at a two-block wall, climbs a one-block step, and sleeps outside the loaded chunks', async () => {
  const page = await bodyPage(env);
  const cases = [
    { obstacle: 'shore', kind: 'pig', crosses: false },
    { obstacle: 'wall', kind: 'chicken', crosses: false },
    { obstacle: 'step', kind: 'sheep', crosses: true },
  ];
  for (const c of cases) {
    await flatArena(page);
    const r = await page.evaluate(({ obstacle, kind }) => {
      // East of x = 76 the ground drops to the lake, or rises by two or one blocks.
      for (let x = 76; x < 84; x++) {
        for (let z = 60; z < 84; z++) {
          if (obstacle === 'shore') { setBlockRaw(x, 5, z, null); setBlockRaw(x, 4, z, 'water'); }
          if (obstacle === 'wall') { setBlockRaw(x, 6, z, 'stone'); setBlockRaw(x, 7, z, 'stone'); }
          if (obstacle === 'step') setBlockRaw(x, 6, z, 'stone');
        }
      }
      const a = { kind, x: 74.5, y: 6, z: 72.5, vy: 0, yaw: Math.PI / 2, walk: 0, timer: 1e9, moving: true };
      animals = [a];
      let maxX = a.x;
      for (let i = 0; i < 300; i++) { stepAnimals(1 / 60); maxX = Math.max(maxX, a.x); }
      return { maxX, turned: Math.abs(Math.sin(a.yaw) - 1) > 1e-9, walk: a.walk };
    }, c);
    if (c.crosses) {
      assert.ok(r.maxX > 77, `${c.kind} climbs the ${c.obstacle}: reached ${r.maxX}`);
    } else {
      assert.ok(r.maxX < 76, `${c.kind} stays off the ${c.obstacle}: reached ${r.maxX}`);
      assert.ok(r.turned, `${c.kind} turned away from the ${c.obstacle}`);
    }
    assert.ok(r.walk > 0, 'its legs walked');
  }
  const asleep = await page.evaluate(() => {
    const a = { kind: 'pig', x: 170.5, y: groundHeight(170.5, 170.5), z: 170.5, vy: 0, yaw: 0, walk: 0, timer: 0.5, moving: true };
    animals = [a];
    const before = JSON.stringify(a);
    for (let i = 0; i < 120; i++) stepAnimals(1 / 60);
    return inLoadedChunk(a.x, a.z) ? 'loaded' : JSON.stringify(a) === before;
  });
  assert.equal(asleep, true, 'an animal in an unloaded chunk keeps position and timer');
  await page.close();
});

test('at a decision an animal sometimes leaves its item: a pig meat, a sheep wool, a chicken an egg or a feather', async () => {
  const page = await bodyPage(env);
  await flatArena(page);
  const left = await page.evaluate(() => {
    const real = Math.random;
    const out = {};
    // The rolls of one decision: timer, walking, turn, whether to leave, which item.
    const cases = [['pig', 0.05, 0.9], ['sheep', 0.05, 0.9], ['chicken', 0.05, 0.2], ['chicken', 0.099, 0.7], ['pig', 0.1, 0.1]];
    try {
      for (const [kind, leave, which] of cases) {
        const rolls = [0.5, 0.9, 0.5, leave, which];
        Math.random = () => rolls.shift();
        drops = [];
        animals = [{ kind, x: 70.5, y: 6, z: 70.5, vy: 0, yaw: 0, walk: 0, timer: 0, moving: false }];
        stepAnimals(1 / 60);
        out[kind + ' ' + leave + ' ' + which] = drops.map((d) => [d.kind, d.x, d.y, d.z, d.vy]);
      }
    } finally {
      Math.random = real;
    }
    return out;
  });
  assert.deepEqual(left, {
    'pig 0.05 0.9': [['meat', 70.5, 6.4, 70.5, 1.6]],
    'sheep 0.05 0.9': [['wool', 70.5, 6.4, 70.5, 1.6]],
    'chicken 0.05 0.2': [['egg', 70.5, 6.4, 70.5, 1.6]],
    'chicken 0.099 0.7': [['feather', 70.5, 6.4, 70.5, 1.6]],
    'pig 0.1 0.1': [],
  });
  await page.close();
});

test('a drop falls onto the block below and rests on its top, under a roof too; in the lake it is lifted but never above 4.8', async () => {
  const page = await bodyPage(env);
  await flatArena(page);
  const dry = await page.evaluate(() => {
    setBlockRaw(70, 6, 70, 'stone');         // a block on the floor, top at 7
    setBlockRaw(66, 10, 66, 'stone');        // a roof over the floor, top at 11
    drops = [];
    addDrop('apple', 70.5, 9, 70.5, 0);
    addDrop('wood', 66.5, 7.4, 66.5, 2.2);
    for (let i = 0; i < 120; i++) stepDrops(1 / 60);
    return drops.map((d) => [d.kind, d.y, d.vy]);
  });
  assert.deepEqual(dry, [['apple', 7, 0], ['wood', 6, 0]]);
  await fillWater(page, { top: 5 });          // water in cells 1 to 4 over a stone bed, top at 1
  const lake = await page.evaluate(() => {
    drops = [];
    addDrop('apple', 70.5, 4.95, 70.5, 0);
    addDrop('stick', 66.5, 1, 66.5, 0);
    const d = drops[0], bed = drops[1];
    stepDrops(1 / 60);
    const lifted = bed.y;
    let high = -Infinity, low = Infinity;
    for (let i = 0; i < 1200; i++) { stepDrops(1 / 60); high = Math.max(high, d.y); low = Math.min(low, d.y); }
    return { lifted, high, low };
  });
  assert.ok(Math.abs(lake.lifted - (1 + 1.5 / 60)) < 1e-9, `lifted from the bed to ${lake.lifted}`);
  assert.ok(lake.high <= 4.8 + 1e-9, `floated up to ${lake.high}`);
  assert.ok(lake.low >= 1, `sank to ${lake.low}`);
  await page.close();
});

test('a player standing on a drop picks it up at once, with sound and toast; 1.4 blocks away or before the start nothing is picked', async () => {
  const page = await bodyPage(env);
  const mid = await flatArena(page);
  const r = await page.evaluate((mid) => {
    window.sounds = [];
    const realSfx = sfx;
    window.sfx = (name) => { window.sounds.push(name); realSfx(name); };
    started = true;
    paused = true;
    drops = [];
    const wood = inv.wood || 0;
    addDrop('wood', mid.x + 1.4, mid.y, mid.z, 0);
    addDrop('wood', mid.x, mid.y, mid.z, 0);
    stepDrops(1 / 60);
    const out = { picked: inv.wood - wood, left: drops.map((d) => d.x - mid.x), toast: $('toast').textContent, sounds: window.sounds.slice() };
    for (let i = 0; i < 60; i++) stepDrops(1 / 60);
    out.stillLeft = drops.length;
    started = false;
    drops = [];
    addDrop('wood', mid.x, mid.y, mid.z, 0);
    for (let i = 0; i < 60; i++) stepDrops(1 / 60);
    out.beforeStart = drops.length;
    return out;
  }, mid);
  assert.equal(r.picked, 1);
  assert.deepEqual(r.left.map((dx) => Math.round(dx * 10) / 10), [1.4]);
  assert.equal(r.toast, '🎒 +1 tronco 🪵');
  assert.deepEqual(r.sounds, ['pick']);
  assert.equal(r.stillLeft, 1);
  assert.equal(r.beforeStart, 1);
  await page.close();
});

test('items reach the backpack by count, tools only once: a second pick leaves the count at 1 and a better pick keeps its level', async () => {
  const page = await bodyPage(env);
  const mid = await flatArena(page);
  const r = await page.evaluate((mid) => {
    started = true;
    paused = true;
    const pickUp = (kind) => { addDrop(kind, mid.x, mid.y, mid.z, 0); stepDrops(1 / 60); return [inv[kind], tools[kind]]; };
    tools.pick = 0;
    inv.pick = 0;
    const out = { first: pickUp('pick'), second: pickUp('pick') };
    tools.axe = 3;
    inv.axe = 1;
    out.betterAxe = pickUp('axe');
    inv.apple = 2;
    giveItem('apple', 3, false);
    out.apples = inv.apple;
    giveItem('sword', 5, false);
    out.swords = [inv.sword, tools.sword];
    return out;
  }, mid);
  assert.deepEqual(r, { first: [1, 1], second: [1, 1], betterAxe: [1, 3], apples: 5, swords: [1, 1] });
  await page.close();
});
