// The bird flock: how many show per quality, the flight bounds over a long
// run through day and night, perch search, songs and the first-sight toast.
// Each check runs its steps inside one page call, so the frame loop (which
// also steps the flock) cannot interleave.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame } from './harness.mjs';
import { bodyPage, flatArena } from './body-fixtures.mjs';

const env = useGame(test);

test('six, nine and twelve birds are drawn in leve, bonito and ultra, and the hidden ones keep flying', async () => {
  const page = await bodyPage(env);
  const r = await page.evaluate(() => {
    const real = drawBird;
    const drawn = [];
    window.drawBird = (b, bd) => drawn.push(birds.indexOf(bd));
    const out = {};
    try {
      for (const level of ['leve', 'bonito', 'ultra']) {
        setQuality(level, false, false);
        drawn.length = 0;
        buildDynamicMesh(effQuality(), dayFactor());
        out[level] = { drawn: drawn.slice(), active: window.__tramo.state().activeBirds };
      }
    } finally {
      window.drawBird = real;
    }
    // Two seconds of flight from the same start in leve and in ultra, where
    // all twelve are shown: a hidden bird flies exactly as a shown one.
    hour = 12;
    const random = Math.random;
    Math.random = () => 0.5;
    const start = birds.map((b) => structuredClone(b));
    const fly = (level) => {
      setQuality(level, false, false);
      birds.forEach((b, i) => Object.assign(b, structuredClone(start[i])));
      for (let i = 0; i < 120; i++) { timeNow += 1 / 60; stepBirds(1 / 60); }
      return birds.map((b) => structuredClone(b));
    };
    const t0 = timeNow;
    const leve = fly('leve');
    timeNow = t0;
    const ultra = fly('ultra');
    Math.random = random;
    setQuality('leve', false, false);
    out.hidden = leve.slice(6).map((b, k) => {
      const i = k + 6;
      return {
        asShown: JSON.stringify(b) === JSON.stringify(ultra[i]),
        mode: b.mode,
        // the orbit went round at the bird's own speed, and the wings beat
        orbitTurns: Math.abs((b.orbit - start[i].orbit) / (start[i].orbitSpeed * 2) - 1) < 1e-9,
        flapped: b.flap - start[i].flap > 2 * 7,
        moved: Math.hypot(b.x - start[i].x, b.y - start[i].y, b.z - start[i].z) > 0.5,
      };
    });
    return out;
  });
  const first = (n) => Array.from({ length: n }, (_, i) => i);
  assert.deepEqual(r.leve, { drawn: first(6), active: 6 });
  assert.deepEqual(r.bonito, { drawn: first(9), active: 9 });
  assert.deepEqual(r.ultra, { drawn: first(12), active: 12 });
  assert.deepEqual(r.hidden, Array(6).fill({ asShown: true, mode: 'fly', orbitTurns: true, flapped: true, moved: true }));
  await page.close();
});

test('over ten minutes through day and night no bird flies below its ground + 0.05, above 28 or out of the world, and they perch', async () => {
  const page = await bodyPage(env);
  const r = await page.evaluate(() => {
    setQuality('ultra', false, false);
    spawnBirds();
    const spots = [[spawnPos.x, spawnPos.z], [40.5, 60.5], [3.5, 3.5], [100.5, 30.5], [188.5, 120.5], [spawnPos.x, spawnPos.z]];
    const steps = 36000;
    let low = Infinity, high = -Infinity, outside = 0;
    const modes = new Set();
    for (let i = 0; i < steps; i++) {
      if (i % 6000 === 0) { const [x, z] = spots[i / 6000]; window.__tramo.setPos(x, groundHeight(x, z), z); }
      hour = (12 + 24 * i / steps) % 24;
      timeNow += 1 / 60;
      stepBirds(1 / 60);
      for (const b of birds) {
        low = Math.min(low, b.y - (groundHeight(b.x, b.z) + 0.05));
        high = Math.max(high, b.y);
        if (b.x < 1.5 || b.x > W - 1.5 || b.z < 1.5 || b.z > D - 1.5) outside++;
        modes.add(b.mode);
      }
    }
    return { low, high, outside, modes: [...modes].sort() };
  });
  assert.ok(r.low >= -1e-9, `a bird came ${r.low} below its ground + 0.05`);
  assert.ok(r.high <= 28, `a bird flew up to ${r.high}`);
  assert.equal(r.outside, 0);
  assert.deepEqual(r.modes, ['fly', 'land', 'perch', 'takeoff']);
  await page.close();
});

test('a bird that wants to land takes the tree top within reach, or without one keeps flying and tries again 8 to 24 s later', async () => {
  const page = await bodyPage(env);
  await flatArena(page, { size: 40 });   // bare ground at 6 for 20 blocks around the player
  const r = await page.evaluate(() => {
    const real = Math.random;
    const bd = birds[0];
    const decide = (roll) => {
      Math.random = () => roll;
      try {
        Object.assign(bd, { mode: 'fly', timer: 0, perch: null });
        stepBirds(1 / 60);
      } finally {
        Math.random = real;
      }
      const p = bd.perch && [bd.perch.x, bd.perch.y, bd.perch.z].map((v) => Math.round(v * 100) / 100);
      return { mode: bd.mode, timer: Math.round(bd.timer * 100) / 100, perch: p };
    };
    const out = { bare: decide(0), unwilling: decide(0.999) };
    // The search looks at every second column. A low bush does not count;
    // leaves on a pillar with ground at 9 do.
    setBlockRaw(90, 6, 80, 'leaves');
    for (let y = 6; y < 8; y++) setBlockRaw(70, y, 74, 'stone');
    setBlockRaw(70, 8, 74, 'leaves');
    out.tree = decide(0);
    return out;
  });
  assert.deepEqual(r.bare, { mode: 'fly', timer: 8, perch: null });
  assert.deepEqual(r.unwilling, { mode: 'fly', timer: 23.98, perch: null });
  assert.deepEqual(r.tree, { mode: 'land', timer: 14, perch: [70.5, 9.02, 74.5] });
  await page.close();
});

test('birds sing by day with sound on, never at night or with sound off; the first-sight toast waits for daylight and comes once', async () => {
  const page = await bodyPage(env);
  const r = await page.evaluate(() => {
    const realSfx = sfx, realToast = toast;
    const chirps = [], toasts = [];
    window.sfx = (name) => { if (name === 'chirp') chirps.push(hour); };
    window.toast = (msg) => toasts.push([hour, msg]);
    const run = (h, sound, seconds) => {
      hour = h;
      soundOn = sound;
      for (let i = 0; i < seconds * 60; i++) { timeNow += 1 / 60; stepBirds(1 / 60); }
    };
    try {
      $('toast').classList.remove('show');
      window.__tramo.setPos(spawnPos.x, spawnPos.y, spawnPos.z);
      spawnBirds();
      run(12, true, 5);              // not started yet: silent, no toast
      started = true;
      paused = true;
      run(23, true, 30);
      const night = [chirps.length, toasts.length];
      // By day, a toast on screen (the start hint) is let be until it is gone.
      $('toast').classList.add('show');
      run(12, false, 30);
      const soundOff = chirps.length;
      const whileShown = toasts.length;
      $('toast').classList.remove('show');
      run(12, true, 30);
      return { night, soundOff, whileShown, chirpHours: [...new Set(chirps)], toasts };
    } finally {
      window.sfx = realSfx;
      window.toast = realToast;
      soundOn = true;
    }
  });
  assert.deepEqual(r.night, [0, 0]);
  assert.equal(r.soundOff, 0);
  assert.equal(r.whileShown, 0, 'no birds\' toast over the one shown');
  assert.deepEqual(r.chirpHours, [12]);
  assert.deepEqual(r.toasts, [[12, '🐦 Olha as aves! Papagaios e pombinhas voando — olhe pra cima!']]);
  await page.close();
});
