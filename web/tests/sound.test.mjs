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

test('the effects and music volumes scale the gains they set; at 0 nothing is built', async () => {
  const page = await soundPage();
  const play = (effects, music, fn) => page.evaluate(([e, m, src]) => {
    setVolumes(e, m);
    window.__audio.nodes = 0; window.__audio.sets = []; window.__audio.ramps = [];
    (0, eval)(src)();
    const round = (v) => Math.round(v * 1e6) / 1e6;
    return { nodes: window.__audio.nodes, sets: window.__audio.sets.map(round), ramps: window.__audio.ramps.map(round) };
  }, [effects, music, fn.toString()]);
  // jump: one tone at 320 Hz, volume 0.045; splash: a noise burst at 0.10, then a tone at 0.035.
  const half = await play(0.5, 1, () => { sfx('jump'); sfx('splash'); });
  assert.deepEqual(half.sets.filter((v) => v < 1), [0.0225, 0.05, 0.0175]);
  assert.equal((await play(0, 1, () => { for (const name of Object.keys(SFX)) sfx(name); })).nodes, 0, 'effects at 0');
  // An ocarina note: its envelope peaks at 0.22, its breath at 0.018.
  const quarter = await play(1, 0.25, () => ocarinaTone(440, 0.55, 0));
  assert.ok(quarter.ramps.includes(0.055) && !quarter.ramps.includes(0.22), `envelope ${quarter.ramps}`);
  assert.ok(quarter.sets.includes(0.0045), `breath ${quarter.sets}`);
  assert.deepEqual(await play(1, 0, () => { ocarinaTone(440, 0.55, 0); sfx('pop'); }), { nodes: 2, sets: [380, 0.07], ramps: [760, 0.0001] }, 'music at 0: the effect alone');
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
