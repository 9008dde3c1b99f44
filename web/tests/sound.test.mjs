// Sound effects: what nodes the named effects build, and silence when off.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, openGame } from './harness.mjs';

const env = useGame(test, { sound: true });

// Counts the audio nodes created and records every frequency set or ramped.
const SPY = () => {
  window.__audio = { nodes: 0, osc: [], ramps: [], sets: [] };
  const P = AudioContext.prototype;
  for (const m of ['createOscillator', 'createGain', 'createBuffer', 'createBufferSource', 'createBiquadFilter']) {
    const orig = P[m];
    P[m] = function (...a) { window.__audio.nodes++; const n = orig.apply(this, a); if (m === 'createOscillator') window.__audio.osc.push(n); return n; };
  }
  const ramp = AudioParam.prototype.exponentialRampToValueAtTime;
  AudioParam.prototype.exponentialRampToValueAtTime = function (v, t) { window.__audio.ramps.push(v); return ramp.call(this, v, t); };
  const set = AudioParam.prototype.setValueAtTime;
  AudioParam.prototype.setValueAtTime = function (v, t) { window.__audio.sets.push(v); return set.call(this, v, t); };
};

async function soundPage() {
  const page = await openGame(env, { initScripts: [SPY] });
  await page.evaluate(() => ensureAudio());
  return page;
}

test('with sound off nothing builds a single audio node', async () => {
  const page = await soundPage();
  const nodes = await page.evaluate(() => {
    soundOn = false;
    window.__audio.nodes = 0;
    for (const name of Object.keys(SFX)) sfx(name);
    beep(440, 0.1);
    noiseSfx(0.2, 1000, 0.1);
    return window.__audio.nodes;
  });
  assert.equal(nodes, 0);
  await page.close();
});

test('named effects build their tones; unknown names play nothing', async () => {
  const page = await soundPage();
  const count = (name) => page.evaluate((n) => {
    window.__audio.nodes = 0; window.__audio.osc = [];
    sfx(n);
    return [window.__audio.osc.length, window.__audio.nodes];
  }, name);
  const cases = [
    ['break', 2, 4], ['quest', 4, 8], ['transform', 6, 12],
    ['splash', 1, 6],  // noise: buffer, source, filter, gain; then one tone
    ['nada', 0, 0], ['toString', 0, 0],
  ];
  for (const [name, oscillators, nodes] of cases) assert.deepEqual(await count(name), [oscillators, nodes], name);
  await page.close();
});

test('a glide below 30 Hz stops at 30 Hz', async () => {
  const page = await soundPage();
  const ramps = await page.evaluate(() => { window.__audio.ramps = []; beep(200, 0.1, 'sine', 0.05, 12); return window.__audio.ramps; });
  assert.ok(Math.abs(ramps[0] - 30) < 1e-3, `frequency ramp to ${ramps[0]}`);
  await page.close();
});

test('a chirp has two or three notes between 2100 and 3400 Hz', async () => {
  const page = await soundPage();
  const chirps = await page.evaluate(() => {
    const out = [];
    for (let i = 0; i < 200; i++) {
      window.__audio.osc = []; window.__audio.sets = [];
      sfx('chirp');
      out.push([window.__audio.osc.length, window.__audio.sets[0]]);  // the first note's pitch
    }
    return out;
  });
  const lengths = new Set(chirps.map((c) => c[0]));
  assert.deepEqual([...lengths].sort(), [2, 3]);
  for (const [, f] of chirps) assert.ok(f >= 2100 && f < 3400, `pitch ${f}`);
  await page.close();
});
