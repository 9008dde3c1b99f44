// Sound effects, synthesised when they play: the shared audio context
// (ensureAudio), two primitives (beep, noiseSfx) and the named table (sfx).

export let soundOn = true;
export let audioCtx = null;
// The volumes of the settings, 0 to 1: the effects here, the music (the
// ocarina) in its own voice. At 0 nothing is built, as with the sound off.
export let effectsVolume = 1;
export let musicVolume = 1;
let audioFailed = false;

// The sound switch of the menu: off, nothing plays and nothing is built.
export function setSoundOn(on) {
  soundOn = !!on;
}

export function setVolumes(effects, music) {
  effectsVolume = effects;
  musicVolume = music;
}

function effectsSilent() {
  return !soundOn || !audioCtx || effectsVolume <= 0;
}

// Each tone: [freq, dur, type, vol, slideTo (null: none), delay].
const SFX = {
  jump: [[320, 0.14, 'sine', 0.045, 540]],
  land: [[140, 0.1, 'triangle', 0.05, 80]],
  break: [[180, 0.12, 'square', 0.035, 70], [90, 0.16, 'triangle', 0.05, 50, 0.03]],
  hit: [[220, 0.06, 'square', 0.025, 150]],
  place: [[260, 0.09, 'triangle', 0.06, 180]],
  pick: [[660, 0.08, 'sine', 0.055, null], [880, 0.1, 'sine', 0.055, null, 0.07]],
  eat: [[300, 0.1, 'triangle', 0.07, 200], [260, 0.1, 'triangle', 0.07, 180, 0.13], [340, 0.12, 'triangle', 0.06, 240, 0.26]],
  drink: [[500, 0.16, 'sine', 0.05, 300], [620, 0.16, 'sine', 0.05, 380, 0.16]],
  quest: [[523, 0.16, 'triangle', 0.065, null], [659, 0.16, 'triangle', 0.065, null, 0.11],
    [784, 0.16, 'triangle', 0.065, null, 0.22], [1046, 0.16, 'triangle', 0.065, null, 0.33]],
  splat: [[420, 0.22, 'triangle', 0.08, 90], [300, 0.18, 'sine', 0.06, 620, 0.16]],
  pop: [[380, 0.12, 'sine', 0.07, 760]],
  splash: { noise: [0.32, 1600, 0.10], tones: [[620, 0.22, 'sine', 0.035, 190]] },
  splashBig: { noise: [0.55, 2200, 0.16], tones: [[520, 0.35, 'sine', 0.045, 140]] },
  bubble: () => [[760 + 420 * Math.random(), 0.09, 'sine', 0.025, 1180]],
  hurt: [[240, 0.18, 'square', 0.05, 120]],
  error: [[180, 0.18, 'square', 0.04, 130]],
  sleep: [[392, 0.3, 'sine', 0.05, null], [330, 0.3, 'sine', 0.05, null, 0.22], [262, 0.3, 'sine', 0.05, null, 0.44]],
  chirp: () => {
    const c = 2100 + 1300 * Math.random();
    const notes = [[c, 0.09, 'sine', 0.02, 1.35 * c], [1.18 * c, 0.08, 'sine', 0.018, 0.92 * c, 0.11]];
    if (Math.random() < 0.55) notes.push([1.42 * c, 0.11, 'sine', 0.016, 1.1 * c, 0.22]);
    return notes;
  },
  transform: [392, 523, 659, 784, 1046, 1318].map((f, i) => [f, 0.22, 'triangle', 0.07, null, i * 0.09]),
};

// Called from input handlers, so the first sound follows a user gesture.
export function ensureAudio() {
  if (!audioCtx && !audioFailed) {
    try {
      const Ctx = window.AudioContext || window.webkitAudioContext;
      if (Ctx) audioCtx = new Ctx();
      else audioFailed = true;
    } catch (e) {
      audioFailed = true;
      audioCtx = null;
    }
  }
  if (audioCtx && audioCtx.state === 'suspended') {
    try { const p = audioCtx.resume(); if (p && p.catch) p.catch(() => {}); } catch (e) { /* stays silent */ }
  }
  return audioCtx;
}

function beep(freq, dur, type, vol, slideTo, delay) {
  if (effectsSilent()) return;
  try {
    const t0 = audioCtx.currentTime + (delay || 0);
    const osc = audioCtx.createOscillator();
    const gain = audioCtx.createGain();
    osc.type = type || 'sine';
    osc.frequency.setValueAtTime(freq, t0);
    if (slideTo !== undefined && slideTo !== null) osc.frequency.exponentialRampToValueAtTime(Math.max(30, slideTo), t0 + dur);
    gain.gain.setValueAtTime((vol === undefined ? 0.06 : vol) * effectsVolume, t0);
    gain.gain.exponentialRampToValueAtTime(0.0001, t0 + dur);
    osc.connect(gain);
    gain.connect(audioCtx.destination);
    osc.start(t0);
    osc.stop(t0 + dur + 0.02);
  } catch (e) { /* a sound never stops the game */ }
}

function noiseSfx(dur, freq, vol) {
  if (effectsSilent()) return;
  try {
    const now = audioCtx.currentTime;
    const length = Math.max(1, Math.floor(audioCtx.sampleRate * dur));
    const buffer = audioCtx.createBuffer(1, length, audioCtx.sampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < length; i++) data[i] = (2 * Math.random() - 1) * (1 - i / length);
    const src = audioCtx.createBufferSource();
    src.buffer = buffer;
    const filter = audioCtx.createBiquadFilter();
    filter.type = 'lowpass';
    filter.frequency.setValueAtTime(freq, now);
    filter.frequency.exponentialRampToValueAtTime(Math.max(180, 0.35 * freq), now + dur);
    const gain = audioCtx.createGain();
    gain.gain.setValueAtTime(vol * effectsVolume, now);
    gain.gain.exponentialRampToValueAtTime(0.0001, now + dur);
    src.connect(filter);
    filter.connect(gain);
    gain.connect(audioCtx.destination);
    src.start(now);
  } catch (e) { /* a sound never stops the game */ }
}

export function sfx(name) {
  if (effectsSilent() || !Object.prototype.hasOwnProperty.call(SFX, name)) return;
  let effect = SFX[name];
  if (typeof effect === 'function') effect = effect();
  if (!Array.isArray(effect)) {
    noiseSfx(...effect.noise);
    effect = effect.tones;
  }
  for (const [freq, dur, type, vol, slideTo, delay] of effect) beep(freq, dur, type, vol, slideTo, delay);
}
