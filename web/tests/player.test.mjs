// Player physics on the page: falls, damage, breath, the block body in the
// water and what the page shows of it, through the step hook. Walking,
// jumping, collisions, flying and swimming are in player.rules.test.mjs.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame } from './harness.mjs';
import { bodyPage, flatArena, fillWater, steps, near } from './body-fixtures.mjs';

const env = useGame(test);

test('falls land on the floor; from 5 blocks the landing hurts 2, 1 with 3 armour points', async () => {
  const page = await bodyPage(env);
  await flatArena(page);
  const drop = (height, equippedNow) => page.evaluate(({ height, equippedNow }) => {
    equipped = equippedNow;
    needs.health = 10;
    player.hurtAt = 0;
    timeNow += 5;
    window.__tramo.setPos(72.5, 6 + height, 72.5);
    player.onGround = false;
    let fastest = 0;
    for (let i = 0; i < 120 && !player.onGround; i++) { fastest = Math.min(fastest, player.vy); window.__tramo.step(1 / 60); }
    return { y: player.y, onGround: player.onGround, health: needs.health, fastest };
  }, { height, equippedNow });
  const low = await drop(3, {});
  assert.equal(low.y, 6);
  assert.ok(low.onGround);
  assert.equal(low.health, 10, 'a 3-block drop lands hard without damage');
  const high = await drop(5, {});
  assert.ok(high.fastest < -15, `impact at ${high.fastest}`);
  assert.equal(high.health, 8);
  const armoured = await drop(5, { helmet: true, chestplate: true });
  assert.equal(armoured.health, 9);
  await page.evaluate(() => { effMods.voxelBody = true; });
  const splat = await drop(5, {});
  assert.equal(splat.health, 10, 'the block body splats instead of getting hurt');
  assert.deepEqual(await page.evaluate(() => [formNow, voxelSplat > 1.6]), ['swarm', true]);
  await page.evaluate(() => { effMods.voxelBody = false; gameMode = 'creative'; });
  const creative = await drop(5, {});
  assert.equal(creative.health, 10, 'no damage outside survival (flying, too)');
  await page.close();
});

test('a jump back onto the same height never hurts, whatever the jump mods; a jump off a 5-block ledge does', async () => {
  const page = await bodyPage(env);
  await flatArena(page);
  const jump = (mods, ledge) => page.evaluate(({ mods, ledge }) => {
    Object.assign(effMods, mods);
    needs.health = 10;
    player.hurtAt = 0;
    timeNow += 5;
    // a 5-block ledge, walked off at the top of the jump
    for (let x = 60; x < 84; x++) for (let z = 60; z < 84; z++) for (let y = 6; y < 11; y++) setBlockRaw(x, y, z, ledge && z < 72 ? 'stone' : null);
    window.__tramo.setPos(72.5, ledge ? 11 : 6, ledge ? 71.5 : 72.5);
    player.onGround = true;
    camYaw = 0;
    keys.KeyW = ledge;
    let fastest = 0;
    window.__tramo.step(1 / 60, false, true);
    for (let i = 0; i < 600 && !player.onGround; i++) { fastest = Math.min(fastest, player.vy); timeNow += 1 / 60; window.__tramo.step(1 / 60); }
    keys.KeyW = false;
    return { health: needs.health, fastest, y: player.y };
  }, { mods, ledge });
  for (const mods of [{ jump: 1, gravity: 1 }, { jump: 2.2, gravity: 1 }, { jump: 4, gravity: 1 }, { jump: 4, gravity: 2.5 }, { jump: 1.6, gravity: 0.8 }]) {
    const flat = await jump(mods, false);
    assert.equal(flat.y, 6, `${JSON.stringify(mods)}: back on the floor`);
    assert.equal(flat.health, 10, `${JSON.stringify(mods)}: landing at ${flat.fastest} does not hurt`);
  }
  const off = await jump({ jump: 2.2, gravity: 1 }, true);
  assert.equal(off.y, 6, 'down on the floor below the ledge');
  assert.equal(off.health, 8, `landing at ${off.fastest} after a 5-block drop hurts`);
  await page.close();
});

test('with the block body on, plain jumps never splat, whatever the jump mods; a real fall does', async () => {
  const page = await bodyPage(env);
  await flatArena(page);
  await page.evaluate(() => {
    effMods.voxelBody = true;
    window.splats = 0;
    const plain = window.sfx;
    window.sfx = (name) => { if (name === 'splat') window.splats++; plain(name); };
  });
  // Nine jumps in a row on the spot, or a fall from rest; then what came of it.
  const land = (mods, height) => page.evaluate(({ mods, height }) => {
    Object.assign(effMods, mods);
    window.splats = 0;
    let slowest = 0;
    for (let n = 0; n < (height ? 1 : 9); n++) {
      window.__tramo.setPos(72.5, 6 + height, 72.5);
      player.onGround = !height;
      timeNow += 5;
      window.__tramo.step(1 / 60, false, !height);
      for (let i = 0; i < 600 && !player.onGround; i++) { slowest = Math.min(slowest, player.vy); timeNow += 1 / 60; window.__tramo.step(1 / 60); }
    }
    return { splats: window.splats, splatLeft: voxelSplat, form: formNow, toast: $('toast').textContent, slowest };
  }, { mods, height });
  for (const mods of [{ jump: 1, gravity: 1 }, { jump: 2.2, gravity: 1 }, { jump: 4, gravity: 2.5 }]) {
    const jumps = await land(mods, 0);
    assert.deepEqual([jumps.splats, jumps.splatLeft, jumps.form], [0, 0, 'normal'], `${JSON.stringify(mods)}: landing at ${jumps.slowest}`);
    assert.doesNotMatch(jumps.toast, /Espirrou/);
  }
  for (const height of [2, 5]) {
    const fall = await land({ jump: 1, gravity: 1 }, height);
    assert.deepEqual([fall.splats, fall.splatLeft > 1.6, fall.form, fall.toast],
      [1, true, 'swarm', '🧊 Espirrou em bloquinhos! Já junta sozinho…'], `a ${height}-block drop`);
  }
  await page.close();
});

test('damage: once per 0.8 s, armour absorbs, fainting sends the player home', async () => {
  const page = await bodyPage(env);
  const r = await page.evaluate(() => {
    const out = {};
    timeNow = 100;
    player.hurtAt = 0;
    hurt(1); hurt(1);
    out.twice = needs.health;
    timeNow += 0.81;
    hurt(1);
    out.later = needs.health;
    equipped = { helmet: true, chestplate: true, leggings: true, boots: true };  // 5 points
    timeNow += 1;
    hurt(1);
    out.absorbed = [needs.health, document.getElementById('toast').textContent];
    hurt(5);
    out.pauseAfterAbsorbed = needs.health;
    equipped = {};
    needs.hunger = 10;
    player.x = 100;
    timeNow += 1;
    hurt(20);
    out.fainted = { health: needs.health, hunger: needs.hunger, x: player.x, toast: document.getElementById('toast').textContent };
    gameMode = 'adventure';
    timeNow += 1;
    hurt(3);
    out.adventure = needs.health;
    return out;
  });
  assert.equal(r.twice, 9);
  assert.equal(r.later, 8);
  assert.deepEqual(r.absorbed, [8, '🛡️ A armadura te protegeu!']);
  assert.equal(r.pauseAfterAbsorbed, 8, 'an absorbed hit still starts the pause');
  assert.deepEqual(r.fainted, { health: 10, hunger: 55, x: await page.evaluate(() => spawnPos.x), toast: '💫 Você desmaiou e acordou na casinha!' });
  assert.equal(r.adventure, 10);
  await page.close();
});

test('under water the breath lasts 18 s, then 1 damage at once and every 2 s; surfacing refills it', async () => {
  const page = await bodyPage(env);
  await fillWater(page);
  await page.evaluate(() => {
    started = true;   // page classes and water events follow the started game;
    paused = true;    // the loop stays out of the player's way
    window.__tramo.setPos(72.5, 1, 72.5);
    needs.health = 10;
  });
  const at = async (n) => { await steps(page, n, { dive: true }); return page.evaluate(() => ({ o: player.oxygen, h: needs.health })); };
  const early = await at(60);
  near(early.o, 100 - 100 / 18, 0.01, 'oxygen after 1 s');
  const pill = await page.evaluate(() => ({
    oxygen: document.getElementById('oxygen').className,
    veil: document.getElementById('underwater').className,
    body: document.body.classList.contains('in-water'),
    dots: document.getElementById('oxygenBubbles').textContent,
  }));
  assert.match(pill.oxygen, /\bshow\b/);
  assert.match(pill.veil, /\bshow\b/);
  assert.ok(pill.body);
  assert.equal(pill.dots, '●●●●●●●●●○');
  const before = await at(60 * 17 - 6);   // 17.9 s
  assert.ok(before.o > 0 && before.h === 10, `still breathing: ${JSON.stringify(before)}`);
  const out = await at(7);                // 18.02 s
  assert.deepEqual(out, { o: 0, h: 9 });
  assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), '🫧 Sem ar! Suba pra superfície!');
  assert.match(await page.evaluate(() => document.getElementById('oxygen').className), /\blow\b/);
  assert.equal((await at(110)).h, 9, 'nothing more before 2 s');
  assert.equal((await at(12)).h, 8, 'the next damage after 2 s');
  await page.evaluate(() => window.__tramo.setPos(72.5, 7.6, 72.5));
  await steps(page, 60);
  near(await page.evaluate(() => player.oxygen), 55, 1, 'refills at 55 per second');
  await page.close();
});

test('the voxel body: the boat under water stays until the water is shallow; wading at the chest scatters it', async () => {
  const page = await bodyPage(env);
  await fillWater(page);
  const r = await page.evaluate(() => {
    effMods.voxelBody = true;
    const out = {};
    window.__tramo.setPos(72.5, 1, 72.5);
    window.__tramo.step(1 / 60);
    out.under = window.__tramo.waterState().form;
    for (let i = 0; i < 200; i++) window.__tramo.step(1 / 60);
    out.floating = [window.__tramo.waterState().form, window.__tramo.waterState().headUnder];
    // Shallow water, 1 deep, at the chest of a body sitting in it.
    for (let x = 60; x < 84; x++) for (let z = 60; z < 84; z++) for (let y = 2; y < H; y++) setBlockRaw(x, y, z, null);
    window.__tramo.setPos(72.5, 1, 72.5);
    window.__tramo.step(1 / 60);
    out.shallow = window.__tramo.waterState().form;
    effMods.voxelBody = false;
    window.__tramo.step(1 / 60);
    out.off = [window.__tramo.waterState().form, boatMode];
    return out;
  });
  assert.equal(r.under, 'boat');
  assert.deepEqual(r.floating, ['boat', false]);
  assert.equal(r.shallow, 'swarm');
  assert.deepEqual(r.off, ['normal', false]);
  await page.close();
});

test('entering the water splashes and shows the swimming hint once per game; the head going under lets out bubbles', async () => {
  const page = await bodyPage(env);
  await fillWater(page);
  const r = await page.evaluate(() => {
    started = true;
    paused = true;
    particles = [];
    const out = {};
    window.__tramo.setPos(72.5, 12, 72.5);
    for (let i = 0; i < 120 && !player.inWater; i++) window.__tramo.step(1 / 60);
    out.entered = { inWater: player.inWater, particles: particles.length, toast: document.getElementById('toast').textContent };
    particles = [];
    for (let i = 0; i < 60 && !player.headUnder; i++) window.__tramo.step(1 / 60, true);
    out.bubbles = particles.filter((p) => p.bubble).length;
    document.getElementById('toast').textContent = '';
    window.__tramo.setPos(72.5, 12, 72.5);
    for (let i = 0; i < 120 && !player.inWater; i++) window.__tramo.step(1 / 60);
    out.again = document.getElementById('toast').textContent;
    return out;
  });
  assert.ok(r.entered.inWater);
  assert.ok(r.entered.particles >= 18, `splash of ${r.entered.particles} particles`);
  assert.match(r.entered.toast, /^🌊 Na água você nada!/);
  assert.ok(r.bubbles >= 7, `${r.bubbles} bubbles`);
  assert.equal(r.again, '', 'the hint shows once');
  await page.close();
});

test('a swimmer pushing against the lake bank climbs out on every side, with and without the block body', async () => {
  const page = await bodyPage(env);
  await page.evaluate(() => { gameMode = 'adventure'; });
  for (const voxel of [false, true]) {
    await page.evaluate((on) => window.__tramo.setVoxelMod(on), voxel);
    for (const [dx, dz, side] of [[1, 0, 'east'], [-1, 0, 'west'], [0, 1, 'south'], [0, -1, 'north']]) {
      const r = await page.evaluate(({ dx, dz }) => {
        // 6.5 blocks out from the lake's centre, swimming outward, holding jump.
        const x = 35.5 + 6.5 * dx, z = 35.5 + 6.5 * dz;
        window.__tramo.setPos(x, Math.max(groundHeight(x, z), waterSurfaceAt(x, z) - 1.28), z);
        camYaw = Math.atan2(dx, dz);
        keys.KeyW = true;
        let t = 0;
        do { timeNow += 1 / 60; window.__tramo.step(1 / 60, false, true); } while (++t < 20 * 60 && (player.inWater || !player.onGround));
        // then walks on up the beach
        for (let i = 0; i < 20; i++) { timeNow += 1 / 60; window.__tramo.step(1 / 60); }
        keys.KeyW = false;
        for (let i = 0; i < 20; i++) { timeNow += 1 / 60; window.__tramo.step(1 / 60); }
        return { seconds: t / 60, x: player.x, z: player.z, y: player.y, ground: groundHeight(player.x, player.z), water: waterSurfaceAt(player.x, player.z) };
      }, { dx, dz });
      const what = `${side}${voxel ? ', block body' : ''}`;
      assert.ok(r.seconds < 3, `${what}: out after ${r.seconds} s`);
      assert.equal(r.water, 0, `${what}: on dry land ${JSON.stringify(r)}`);
      assert.equal(r.y, r.ground, `${what}: standing on the bank`);
    }
  }
  // A bank a block and more above the water stays a wall, and a swimmer
  // who does not push against the lower one stays afloat.
  await fillWater(page, { top: 7 });
  const r = await page.evaluate(() => {
    window.__tramo.setVoxelMod(false);
    for (let x = 60; x < 84; x++) for (let y = 1; y < 8; y++) setBlockRaw(x, y, 76, 'stone');
    for (let x = 60; x < 84; x++) for (let y = 1; y < 7; y++) setBlockRaw(x, y, 68, 'stone');
    const swim = (yaw, push) => {
      window.__tramo.setPos(72.5, 5.6, 72.5);
      camYaw = yaw;
      keys.KeyW = push;
      for (let i = 0; i < 300; i++) {
        timeNow += 1 / 60;
        window.__tramo.step(1 / 60, false, true);
        if (player.onGround && !player.inWater) break;
      }
      keys.KeyW = false;
      return { y: player.y, z: player.z };
    };
    return { high: swim(0, true), still: swim(Math.PI, false), low: swim(Math.PI, true) };
  });
  assert.ok(r.high.z < 76 && r.high.y < 7.5, `the wall 1.12 above the water holds: ${JSON.stringify(r.high)}`);
  assert.ok(r.still.y < 7, `no push, no climb: ${JSON.stringify(r.still)}`);
  assert.ok(r.low.z < 69 && r.low.y === 7, `the bank 0.12 above the water is climbed: ${JSON.stringify(r.low)}`);
  await page.close();
});
