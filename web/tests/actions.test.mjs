// Breaking and placing: real mouse input on the canvas where a player would
// use it, and the rules (speed, tools, wear, drops, refusals) through state.
/* global nearestLog, standBeside, lookAt -- helpers the test puts into the page */
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame } from './harness.mjs';
import { withPlay } from './rules-fixtures.mjs';

const env = useGame(test);

test('holding the mouse on a log breaks it: the cell is empty, the wood drops and is picked up by walking to it, the edit is stored and survives a reload', async () => {
  await withPlay(env, async (page) => {
    const log = await page.evaluate(() => {
      const l = nearestLog(player);
      standBeside(l);
      return l;
    });
    assert.ok(log, 'a tree trunk near the house');
    await page.waitForFunction((c) => { const a = raycastAim(); return a && a.x === c.x && a.y === c.y && a.z === c.z; }, log);
    const at = await page.centre('#game');
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.waitForFunction((c) => getBlock(c.x, c.y, c.z) === null, log);
    await page.mouse.up();
    // Saved a moment after the change.
    await page.waitForFunction((c) => localStorage.getItem('tramontilia-edits-v1')?.includes(`"${c.x},${c.y},${c.z}"`), log);
    const s = await page.evaluate((c) => ({
      lying: drops.filter((d) => d.kind === 'wood').map((d) => [d.x - c.x, d.z - c.z]),
      carried: inv.wood,
      wood: stats.wood,
      stored: JSON.parse(localStorage.getItem('tramontilia-edits-v1'))[c.x + ',' + c.y + ',' + c.z],
      mouseMine,
    }), log);
    assert.deepEqual(s.lying, [[0.5, 0.5]], 'the wood lies where the log was');
    assert.equal(s.carried, 0, 'two blocks away it is not picked up yet');
    assert.equal(s.wood, 1);
    assert.equal(s.stored, '');
    assert.equal(s.mouseMine, false);
    // Walking up to the trunk picks the wood up.
    await page.keyboard.down('KeyW');
    try {
      await page.waitForFunction(() => inv.wood === 1);
    } finally {
      await page.keyboard.up('KeyW');
    }
    assert.equal(await page.evaluate(() => drops.some((d) => d.kind === 'wood')), false);
    await page.reload();
    assert.equal(await page.evaluate((c) => getBlock(c.x, c.y, c.z), log), null);
  });
});

test('a right click places the block in hand; a second one within 0.22 s is ignored', async () => {
  await withPlay(env, async (page) => {
    // Aim only once the player has come to rest: a landing moves the eye.
    await page.waitForFunction(() => player.onGround && Math.hypot(player.vx, player.vz) < 0.01);
    const floor = await page.evaluate(() => {
      // Look down at the ground two cells ahead: the new block goes on top of it.
      const x = Math.floor(player.x) + 2, z = Math.floor(player.z);
      const c = { x, y: groundHeight(x, z) - 1, z };
      setBlockRaw(x, c.y + 1, z, null);
      setBlockRaw(x, c.y + 2, z, null);
      lookAt(c);
      inv.plank = 5;
      selectBlock('plank');
      return c;
    });
    await page.waitForFunction((c) => { const a = raycastAim(); return a && a.x === c.x && a.y === c.y && a.ny === 1; }, floor);
    const at = await page.centre('#game');
    // Two presses in one go: the second comes before 0.22 s of game time. Game
    // time runs with the clock, so on a busy machine the pair may come too
    // slowly to say anything: then the block goes and the pair comes again.
    let s;
    for (let attempt = 0; attempt < 5; attempt++) {
      await page.evaluate((c) => {
        setBlockRaw(c.x, c.y + 1, c.z, null);
        inv.plank = 5;
        stats.placed = 0;
        placeCooldown = 0;
        lookAt(c);
      }, floor);
      await page.waitForFunction((c) => { const a = raycastAim(); return a && a.x === c.x && a.y === c.y && a.z === c.z && a.ny === 1; }, floor);
      await page.evaluate(() => { window.__t0 = timeNow; });
      await page.mouse.click(at.x, at.y, { button: 'right' });
      await page.mouse.click(at.x, at.y, { button: 'right' });
      s = await page.evaluate((c) => ({
        top: getBlock(c.x, c.y + 1, c.z), above: getBlock(c.x, c.y + 2, c.z), plank: inv.plank, placed: stats.placed,
        quick: timeNow - window.__t0 < 0.22,
      }), floor);
      if (s.quick) break;
    }
    assert.equal(s.quick, true, 'both clicks landed within 0.22 s of game time');
    assert.deepEqual([s.top, s.above, s.plank, s.placed], ['plank', null, 4, 1]);
  });
});

test('placing: refusals, the player\'s own box (a torch may go there), water is replaced, creative keeps the count', async () => {
  await withPlay(env, async (page) => {
    const r = await page.evaluate(() => {
      const px = Math.floor(player.x), py = Math.floor(player.y), pz = Math.floor(player.z);
      const aimAt = (x, y, z, nx, ny, nz) => { window.raycastAim = () => ({ x, y, z, nx, ny, nz, type: getBlock(x, y, z) || 'stone' }); };
      const place = () => { placeCooldown = 0; toast(''); placeBlock(); return $('toast').textContent; };
      const out = {};
      inv.stone = 2;
      selected = 'stick';
      aimAt(px, py - 1, pz, 0, 1, 0);
      out.notBlock = place();
      selected = 'stone';
      out.inside = [place(), getBlock(px, py, pz)];
      inv.torch = 1;
      selected = 'torch';
      out.torch = [place(), getBlock(px, py, pz), inv.torch];
      selected = 'dirt';
      inv.dirt = 0;
      aimAt(px, 15, pz, 0, 1, 0);
      out.none = place();
      // A lake cell: the water gives way.
      const w = { x: LAKE.x, z: LAKE.z };
      const wy = WATER_TOP - 1;
      selected = 'stone';
      aimAt(w.x, wy - 1, w.z, 0, 1, 0);
      setBlockRaw(w.x, wy - 1, w.z, 'sand');
      place();
      out.water = [getBlock(w.x, wy, w.z), inv.stone];
      setGameMode('creative');
      aimAt(w.x + 1, wy - 1, w.z, 0, 1, 0);
      setBlockRaw(w.x + 1, wy - 1, w.z, 'sand');
      place();
      out.creative = [getBlock(w.x + 1, wy, w.z), inv.stone];
      setGameMode('adventure');
      blockMsgAt = -10;
      out.adventure = place();
      out.again = place();
      timeNow += 2.3;
      out.later = place();
      setGameMode('spectator');
      timeNow += 2.3;
      out.spectator = place();
      return out;
    });
    assert.equal(r.notBlock, '🧱 Escolha um bloco no ☰ MENU primeiro!');
    assert.deepEqual(r.inside, ['😅 Não dá para colocar bloco dentro de você!', null]);
    assert.deepEqual(r.torch, ['', 'torch', 0]);
    assert.equal(r.none, '🎒 Você não tem terra! Pegue no mundo ou no baú.');
    assert.deepEqual(r.water, ['stone', 1]);
    assert.deepEqual(r.creative, ['stone', 1]);
    assert.equal(r.adventure, '🗺️ No modo Aventura não dá para colocar blocos!');
    assert.equal(r.again, '');
    assert.equal(r.later, '🗺️ No modo Aventura não dá para colocar blocos!');
    assert.equal(r.spectator, '👻 Espectador atravessa tudo: não dá para colocar!');
  });
});

test('breaking time follows the hit points, the mode and the tool; only the matching tool wears', async () => {
  await withPlay(env, async (page) => {
    const r = await page.evaluate(() => {
      // Counts the fixed steps needed to break a block of this type.
      const stepsFor = (type, setup) => {
        const x = 30, y = 12, z = 30;
        setBlockRaw(x, y, z, type);
        window.raycastAim = () => (getBlock(x, y, z) ? { x, y, z, nx: 0, ny: 1, nz: 0, type } : null);
        if (setup) setup();
        mouseMine = true;
        let n = 0;
        while (getBlock(x, y, z) && n < 2000) { stepBreaking(1 / 60); n++; }
        mouseMine = false;
        stepBreaking(1 / 60);
        return n;
      };
      const speeds = {};
      for (const t of ['stone', 'goldore', 'sprucelog', 'plank', 'sand', 'leaves', 'flower', 'stonebricks', 'wool']) speeds[t] = toolSpeedFor(t);
      const bare = speeds;
      const out = { bareStone: stepsFor('stone'), bare: { ...bare } };
      Object.assign(tools, { pick: 1, axe: 2, shovel: 1, sword: 1 });
      Object.assign(toolDur, { pick: 60, axe: 60, shovel: 60, sword: 60 });
      for (const t of Object.keys(speeds)) speeds[t] = toolSpeedFor(t);
      out.tooled = { ...speeds };
      out.pickStone = stepsFor('stone');
      out.dur = { ...toolDur };
      stepsFor('wool');
      out.durAfterWool = { ...toolDur };
      // A level-2 pick on its last point becomes level 1 with fresh wear.
      tools.pick = 2; toolDur.pick = 1; inv.pick = 1;
      stepsFor('stone');
      out.spent = [tools.pick, toolDur.pick, inv.pick, $('toast').textContent];
      tools.pick = 1; toolDur.pick = 1;
      stepsFor('cobble');
      out.gone = [tools.pick, toolDur.pick, inv.pick];
      setGameMode('creative');
      const before = drops.length;
      out.creative = [stepsFor('stone'), drops.length - before];
      setGameMode('survival');
      out.fast = stepsFor('obsidian', () => { effMods.fastbreak = true; });
      effMods.fastbreak = false;
      out.brick = [stepsFor('brick'), $('toast').textContent];
      out.bedrockToast = (() => { toast(''); breakBlock({ x: 30, y: 0, z: 30, type: 'bedrock' }); return [$('toast').textContent, getBlock(30, 0, 30)]; })();
      // Turning to the next block while holding restarts from nothing.
      setBlockRaw(30, 12, 30, 'stone'); setBlockRaw(31, 12, 30, 'stone');
      tools.pick = 0;
      mouseMine = true;
      window.raycastAim = () => ({ x: 30, y: 12, z: 30, nx: 0, ny: 1, nz: 0, type: 'stone' });
      for (let i = 0; i < 100; i++) stepBreaking(1 / 60);
      const held = breakProgress;
      window.raycastAim = () => ({ x: 31, y: 12, z: 30, nx: 0, ny: 1, nz: 0, type: 'stone' });
      stepBreaking(1 / 60);
      out.turn = [+held.toFixed(3), +breakProgress.toFixed(4), breakTarget];
      mouseMine = false;
      stepBreaking(1 / 60);
      out.released = [breakProgress, breakTarget];
      setBlockRaw(30, 12, 30, null); setBlockRaw(31, 12, 30, null);
      return out;
    });
    assert.equal(r.bareStone, 150);      // 4 hit points / 1.6 per second by hand: 2.5 s
    assert.deepEqual(Object.values(r.bare), [1, 1, 1, 1, 1, 1, 1, 1, 1]);
    assert.deepEqual(r.tooled, { stone: 2.1, goldore: 2.1, sprucelog: 3.2, plank: 3.2, sand: 2.1, leaves: 2.4, flower: 1, stonebricks: 2.1, wool: 1 });
    assert.equal(r.pickStone, 72);       // about 1.19 s with a level-1 pick
    assert.deepEqual(r.dur, { pick: 59, axe: 60, shovel: 60, sword: 60 });
    assert.deepEqual(r.durAfterWool, r.dur);
    assert.deepEqual(r.spent, [1, 60, 1, '💥 Sua ferramenta quebrou! Faça outra no craft 🛠']);
    assert.deepEqual(r.gone, [0, 60, 0]);
    assert.deepEqual(r.creative, [1, 0]);
    assert.equal(r.fast, 1);
    assert.equal(r.brick[1], '🧱 O pedestal do instrumento não quebra!');
    assert.ok(r.brick[0] >= 2000, 'the pedestal never breaks');
    assert.deepEqual(r.turn, [0.667, 0.0067, '31,12,30']);
    assert.deepEqual(r.released, [0, '']);
    assert.deepEqual(r.bedrockToast, ['🪨 Essa pedra é inquebrável!', 'bedrock']);
  });
});

test('drops: leaves roll apple, leaf, stick, feather or nothing; grass may add wheat or carrot; logs of every kind and gold count for the quests', async () => {
  await withPlay(env, async (page) => {
    const r = await page.evaluate(() => {
      const real = Math.random;
      window.spawnParticles = () => {};
      const breakWith = (type, rolls) => {
        const seq = [...rolls];
        Math.random = () => (seq.length ? seq.shift() : 0.99);
        setBlockRaw(40, 12, 40, type);
        drops = [];
        breakBlock({ x: 40, y: 12, z: 40, type });
        Math.random = real;
        return drops.map((d) => d.kind).join('+');
      };
      return {
        leaves: [0.1, 0.19, 0.2, 0.54, 0.6, 0.7, 0.75, 0.76, 0.9].map((r) => breakWith('leaves', [r])),
        grass: [breakWith('grass', [0.1, 0.3]), breakWith('grass', [0.1, 0.7]), breakWith('grass', [0.3])],
        counted: ['log', 'sprucelog', 'birchlog', 'junglelog', 'acacialog', 'darkoaklog', 'mangrovelog', 'cherrylog', 'gold', 'plank', 'leaves']
          .map((type) => { const before = [stats.wood, stats.gold]; breakWith(type, []); return [type, stats.wood - before[0], stats.gold - before[1]]; }),
      };
    });
    assert.deepEqual(r.leaves, ['apple', 'apple', 'leaf', 'leaf', 'stick', 'feather', 'feather', '', '']);
    assert.deepEqual(r.grass, ['dirt+wheat', 'dirt+carrot', 'dirt']);
    // [block, wood counted, gold counted]: logs of every kind count as wood
    assert.deepEqual(r.counted, [
      ['log', 1, 0], ['sprucelog', 1, 0], ['birchlog', 1, 0], ['junglelog', 1, 0], ['acacialog', 1, 0],
      ['darkoaklog', 1, 0], ['mangrovelog', 1, 0], ['cherrylog', 1, 0], ['gold', 0, 1], ['plank', 0, 0], ['leaves', 0, 0],
    ]);
  });
});
