// The ocarina's synthesised voice: one shared output bus with a short echo
// (`ocaBus`, `ocarinaBus`) and one breathy note (`ocarinaTone`).

import { soundOn, audioCtx, musicVolume } from './sfx.js';

const OCA_MASTER_GAIN = 0.9;
const OCA_ECHO = { delay: 0.16, maxDelay: 1, feedback: 0.28, wet: 0.16 };
const OCA_HARMONIC_GAIN = 0.12;
const OCA_VIBRATO = { rate: 5.2, depth: 0.006, rise: 0.25 };
const OCA_PEAK = 0.22;
const OCA_ATTACK = 0.045;
const OCA_RELEASE = 0.09;
const OCA_BREATH = { amp: 0.5, maxDur: 0.5, q: 2.5, gain: 0.018 };
const OCA_SILENT = 0.0001;

let ocaBus = null;

// Made once: notes feed both the master and the echo's delay line, whose
// output loops back on itself and reaches the speakers quietly.
function ocarinaBus(ctx) {
  if (ocaBus) return ocaBus;
  const master = ctx.createGain();
  master.gain.value = OCA_MASTER_GAIN;
  master.connect(ctx.destination);
  const echo = ctx.createDelay(OCA_ECHO.maxDelay);
  echo.delayTime.value = OCA_ECHO.delay;
  const feedback = ctx.createGain();
  feedback.gain.value = OCA_ECHO.feedback;
  echo.connect(feedback);
  feedback.connect(echo);
  const wet = ctx.createGain();
  wet.gain.value = OCA_ECHO.wet;
  echo.connect(wet);
  wet.connect(ctx.destination);
  ocaBus = { master, echo };
  return ocaBus;
}

export function ocarinaTone(freq, dur, delaySec) {
  if (!soundOn || !audioCtx || musicVolume <= 0) return;
  try {
    const ctx = audioCtx;
    const bus = ocarinaBus(ctx);
    const peak = OCA_PEAK * musicVolume;
    const t0 = ctx.currentTime + (delaySec || 0);
    const end = t0 + dur + 0.05;
    const env = ctx.createGain();
    env.gain.setValueAtTime(OCA_SILENT, t0);
    env.gain.exponentialRampToValueAtTime(peak, t0 + OCA_ATTACK);
    env.gain.setValueAtTime(peak, t0 + Math.max(0.05, dur - OCA_RELEASE));
    env.gain.exponentialRampToValueAtTime(OCA_SILENT, t0 + dur);
    env.connect(bus.master);
    env.connect(bus.echo);

    const main = ctx.createOscillator();
    main.type = 'sine';
    main.frequency.setValueAtTime(freq, t0);
    main.connect(env);
    const second = ctx.createOscillator();
    second.type = 'sine';
    second.frequency.setValueAtTime(2 * freq, t0);
    const secondGain = ctx.createGain();
    secondGain.gain.value = OCA_HARMONIC_GAIN;
    second.connect(secondGain);
    secondGain.connect(env);

    // The vibrato fades in and bends the main pitch only.
    const lfo = ctx.createOscillator();
    lfo.frequency.setValueAtTime(OCA_VIBRATO.rate, t0);
    const depth = ctx.createGain();
    depth.gain.setValueAtTime(0, t0);
    depth.gain.linearRampToValueAtTime(OCA_VIBRATO.depth * freq, t0 + Math.min(OCA_VIBRATO.rise, 0.6 * dur));
    lfo.connect(depth);
    depth.connect(main.frequency);

    for (const osc of [main, second, lfo]) { osc.start(t0); osc.stop(end); }
    addBreath(ctx, bus, freq, dur, t0);
  } catch (e) { /* a sound never stops the game */ }
}

// A little band-passed noise at the note's start; the note plays without it
// when it cannot be built.
function addBreath(ctx, bus, freq, dur, t0) {
  try {
    const len = Math.min(dur, OCA_BREATH.maxDur);
    const buffer = ctx.createBuffer(1, Math.floor(ctx.sampleRate * len), ctx.sampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < data.length; i++) data[i] = (2 * Math.random() - 1) * OCA_BREATH.amp;
    const src = ctx.createBufferSource();
    src.buffer = buffer;
    const band = ctx.createBiquadFilter();
    band.type = 'bandpass';
    band.frequency.setValueAtTime(2 * freq, t0);
    band.Q.setValueAtTime(OCA_BREATH.q, t0);
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(OCA_BREATH.gain * musicVolume, t0);
    gain.gain.exponentialRampToValueAtTime(OCA_SILENT, t0 + len);
    src.connect(band);
    band.connect(gain);
    gain.connect(bus.master);
    src.start(t0);
  } catch (e) { /* no breath this time */ }
}
