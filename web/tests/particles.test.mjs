// Particles and weather: caps by quality, stepping and removal, bubbles,
// notes, the weather cycle in "ultra" and its fade elsewhere, rain streaks.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame } from './harness.mjs';
import { bodyPage, fillWater } from './body-fixtures.mjs';

const env = useGame(test);

test('spawners stop at the cap of the quality level; notes have none', async () => {
  const page = await bodyPage(env);
  await fillWater(page);
  const r = await page.evaluate(() => {
    const out = {};
    for (const q of ['leve', 'bonito', 'ultra']) {
      quality = q;
      particles = [];
      spawnParticles(10, 10, 10, 5000, ['#ffffff'], 1, 0.1, 5, 1);
      spawnBubbles(10, 10, 10, 10);
      out[q] = particles.length;
    }
    quality = 'leve';
    particles = [];
    spawnParticles(10, 10, 10, 85, ['#ffffff'], 1, 0.1, 5, 1);
    splashAt(72.5, 72.5, true);   // 18 particles and 8 bubbles wanted, 5 places free
    out.splash = particles.length;
    for (let i = 0; i < 10; i++) spawnNote(10, 10, 10);
    out.notes = particles.length;
    return out;
  });
  assert.deepEqual(r, { leve: 90, bonito: 220, ultra: 1000, splash: 90, notes: 100 });
  await page.close();
});

test('particles age and fall; dead ones leave the list; a bubble outside water ends at once; notes rise ever faster', async () => {
  const page = await bodyPage(env);
  await fillWater(page);
  const r = await page.evaluate(() => {
    particles = [];
    const out = {};
    spawnParticles(70, 12, 70, 3, ['#ff0000', '#00ff00'], 0, 0.1, 10, 1);
    out.colors = particles.map((p) => p.color);
    const p = particles[0];
    const vy0 = p.vy, life0 = p.life;
    stepParticles(0.1);
    out.fall = [p.vy - vy0, life0 - p.life];
    spawnBubbles(72.5, 3, 72.5, 2);           // in the pool
    spawnBubbles(20.5, 15, 20.5, 2);          // in the air, no water in that column
    stepParticles(1 / 60);
    out.bubbles = particles.filter((q) => q.bubble).length;
    particles = [];
    spawnNote(5, 5, 5);
    const n = particles[0];
    out.note = [n.vy, n.life, n.note];
    stepParticles(0.5);
    out.noteLater = n.vy;
    stepParticles(1.2);
    out.left = particles.length;
    return out;
  });
  assert.deepEqual(r.colors, ['#ff0000', '#00ff00', '#ff0000']);
  assert.ok(Math.abs(r.fall[0] + 1) < 1e-9 && Math.abs(r.fall[1] - 0.1) < 1e-9, JSON.stringify(r.fall));
  assert.equal(r.bubbles, 2, 'only the bubbles in water remain');
  assert.deepEqual(r.note, [1.1, 1.6, true]);
  assert.ok(Math.abs(r.noteLater - (1.1 + 0.15 * 0.5)) < 1e-9);
  assert.equal(r.left, 0, 'the note fades after 1.6 s');
  await page.close();
});

test('weather in ultra: the first change after 70 s, a whole cycle in 190 s; elsewhere rain fades and the timer waits', async () => {
  const page = await bodyPage(env);
  const r = await page.evaluate(() => {
    const run = (seconds) => { for (let t = 0; t < seconds * 10; t++) updateWeather(0.1); };
    weather = { kind: 'sol', t: 70, rain: 0, cloud: 0, wet: 0 };
    quality = 'ultra';
    const out = {};
    run(69.9);
    out.before = weather.kind;
    run(0.2);
    out.first = weather.kind;
    run(40);
    out.rain = weather.kind;
    run(30);
    out.raining = { rain: weather.rain, wet: weather.wet, cloud: weather.cloud };
    const t = weather.t;
    quality = 'bonito';
    const r0 = weather.rain;
    updateWeather(0.1);
    out.fade = [r0 - weather.rain, 0.05 * r0];
    run(60);
    out.faded = { rain: weather.rain, kind: weather.kind, t: weather.t, tBefore: t };
    quality = 'ultra';
    run(25.1);
    out.sunAgain = weather.kind;
    run(94.8);
    out.stillSun = weather.kind;
    run(0.2);
    out.cycled = weather.kind;
    return out;
  });
  assert.equal(r.before, 'sol');
  assert.equal(r.first, 'nublado');
  assert.equal(r.rain, 'chuva');
  assert.ok(r.raining.rain > 0.99 && r.raining.cloud > 0.99 && r.raining.wet > 0.5, JSON.stringify(r.raining));
  assert.ok(Math.abs(r.fade[0] - r.fade[1]) < 1e-9, 'rain decays by rain * 0.5 * dt');
  assert.ok(r.faded.rain < 0.01 && r.faded.rain > 0, 'a smooth fade, not a cut');
  assert.deepEqual([r.faded.kind, r.faded.t], ['chuva', r.faded.tBefore], 'the cycle waits');
  assert.equal(r.sunAgain, 'sol');
  assert.equal(r.stillSun, 'sol');
  assert.equal(r.cycled, 'nublado');
  await page.close();
});

test('rain draws rain x 90 streaks around the player, only in ultra after the start', async () => {
  const page = await bodyPage(env);
  const r = await page.evaluate(() => {
    const streaks = () => {
      const b = new MeshBuilder();
      const before = particles.length;
      drawMotesAndRain(b);
      particles.length = before;  // motes and splashes are particles, not streaks
      return b.quadCount / 6;
    };
    weather.rain = 0.5;
    quality = 'ultra';
    const out = { notStarted: streaks() };
    started = true;
    paused = true;
    out.half = streaks();
    weather.rain = 1;
    out.full = streaks();
    weather.rain = 0.04;
    out.drizzle = streaks();
    weather.rain = 1;
    quality = 'bonito';
    out.bonito = streaks();
    return out;
  });
  assert.deepEqual(r, { notStarted: 0, half: 45, full: 90, drizzle: 0, bonito: 0 });
  await page.close();
});
