// The ocarina: song recognition from the last notes, the panel with its
// holes, staff and banner, silence with sound off, and the instrument rule.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, openGame, eachEngine } from './harness.mjs';

const env = useGame(test, { sound: true });

// Counts audio nodes and records the oscillators' pitches and start times.
const SPY = () => {
  window.__audio = { nodes: 0, osc: [] };
  const P = AudioContext.prototype;
  for (const m of ['createOscillator', 'createGain', 'createBuffer', 'createBufferSource', 'createBiquadFilter', 'createDelay']) {
    const orig = P[m];
    P[m] = function (...a) {
      window.__audio.nodes++;
      const n = orig.apply(this, a);
      if (m === 'createOscillator') {
        const rec = {};
        window.__audio.osc.push(rec);
        const set = n.frequency.setValueAtTime.bind(n.frequency);
        n.frequency.setValueAtTime = (v, t) => { if (rec.freq === undefined) { rec.freq = v; rec.at = t - this.currentTime; } return set(v, t); };
      }
      return n;
    };
  }
};

// A started game (light mode, paused so nothing moves the player).
async function gamePage({ instrument = true, touch = false } = {}) {
  // The TOCAR button bobs unless motion is reduced, and a moving button
  // cannot be clicked.
  const page = await openGame(env, { query: '?semwebgl=1', reducedMotion: true, touch, initScripts: [SPY], play: true });
  await page.evaluate((give) => { paused = true; if (give) pickupOcarina(); }, instrument);
  return page;
}

// Shown as a player would see it: a box of some size, not hidden.
const visible = (page, selector) => page.evaluate((sel) => {
  const el = document.querySelector(sel), r = el.getBoundingClientRect();
  return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden';
}, selector);

// The same game through openGame, in the engine given; its TOCAR button
// bobs, so clicks on it are forced.
async function enginePage(engine) {
  const page = await openGame(env, { engine, query: '?semwebgl=1', initScripts: [SPY], play: true });
  await page.evaluate(() => { paused = true; pickupOcarina(); });
  return page;
}

const panelState = (page) => page.evaluate(() => ({
  buffer: ocaBuffer.slice(),
  chips: [...document.querySelectorAll('#ocaStaff .oca-note-chip')].map((c) => c.textContent),
  empty: document.querySelector('#ocaStaff .oca-empty')?.textContent ?? null,
  banner: document.getElementById('ocaBanner').classList.contains('show') ? document.getElementById('ocaBanner').textContent : null,
  playing: ocaSongPlaying,
}));

test('the songs open with the notes the panel hints at, in the eight pitches and the allowed lengths', async () => {
  const page = await gamePage();
  const r = await page.evaluate(() => ({
    songs: OCA_SONGS.map((s) => ({
      name: s.name, icon: s.icon, seq: s.seq,
      opening: s.melody.slice(0, 6).map(([f]) => nearestHole(f)),
      pitchesOk: s.melody.every(([f]) => Object.values(F).includes(f)),
      lengthsOk: s.melody.every(([, d]) => d >= 0.34 && d <= 1.6),
      hint: s.seq.slice(0, 3).map((i) => OCA_NOTES[i].label).join(' ') + ' · ' + s.seq.slice(3).map((i) => OCA_NOTES[i].label).join(' '),
    })),
    hints: document.querySelector('.oca-hints').textContent,
    ties: [nearestHole(F.G), nearestHole(F.C), nearestHole(F.D)],
  }));
  assert.deepEqual(r.songs.map((s) => s.name), ['Canção da Saria', 'Canção de Ninar', 'Canção da Epona']);
  assert.equal(new Set(r.songs.map((s) => s.seq.join())).size, 3);
  for (const s of r.songs) {
    assert.deepEqual(s.opening, s.seq, s.name);
    assert.ok(s.pitchesOk && s.lengthsOk, s.name);
    assert.ok(r.hints.includes(`${s.icon} ${s.name}: ${s.hint}`), `${s.name} hint "${s.hint}" in "${r.hints}"`);
  }
  // G sits a whole tone from both Fá and Lá, a hair nearer Lá; C a half
  // tone above Si.
  assert.deepEqual(r.ties, [3, 4, 0]);
  await page.close();
});

test('the last six notes pick the song; anything else plays none', async () => {
  const page = await gamePage();
  await page.evaluate(() => openOcarina());
  const cases = [
    { notes: [2, 3, 4, 2, 3, 4], song: 'Canção da Saria' },
    { notes: [4, 5, 3, 4, 5, 3], song: 'Canção de Ninar' },
    { notes: [5, 4, 3, 5, 4, 3], song: 'Canção da Epona' },
    { notes: [0, 1, 5, 5, 2, 3, 4, 2, 3, 4], song: 'Canção da Saria' },   // extra notes before
    { notes: [2, 3, 4, 2, 3], song: null },
    { notes: [2, 3, 4, 5, 2, 3, 4], song: null },
    { notes: [4, 3, 5, 4, 3, 5], song: null },
  ];
  for (const c of cases) {
    const r = await page.evaluate((notes) => {
      ocaSongPlaying = false;
      ocaBuffer = [];
      for (const n of notes) playOcaNote(n);
      const b = document.getElementById('ocaBanner');
      return { playing: ocaSongPlaying, banner: b.textContent, buffer: ocaBuffer.slice() };
    }, c.notes);
    if (c.song) {
      assert.equal(r.playing, true, c.notes.join());
      assert.ok(r.banner.includes(c.song), `${c.notes} → ${r.banner}`);
      assert.deepEqual(r.buffer, [], 'the song empties the buffer');
    } else {
      assert.equal(r.playing, false, c.notes.join());
      assert.deepEqual(r.buffer, c.notes);
    }
  }
  await page.close();
});

// Songs that are waited out go faster than written: the song's own timing is
// checked on the audio clock below.
const TEMPO = 4;
// Slow enough for the keys of the test below to land while the song still plays.
const KEYS_TEMPO = 2;

test('keys play holes; a song ignores keys and needs all six notes again to repeat', async () => {
  const page = await gamePage();
  await page.evaluate((tempo) => window.__tramo.songTempo(tempo), KEYS_TEMPO);
  await page.keyboard.press('KeyT');
  assert.equal(await page.evaluate(() => ocarinaOpen), true);
  // Ninar with the arrows and digits: Si Ré↑ Lá · Si Ré↑ Lá.
  for (const code of ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'Digit5', 'Digit6']) await page.keyboard.press(code);
  // An auto-repeat of a held key is not a new note.
  await page.keyboard.down('Digit4');
  await page.keyboard.down('Digit4');
  await page.keyboard.up('Digit4');
  let s = await panelState(page);
  assert.equal(s.banner, '🎵 🌙 Canção de Ninar! ♪ ♫ ♪');
  assert.deepEqual(s.buffer, []);
  assert.equal(s.empty, '🎶 Toque nos furos da ocarina…');
  assert.equal(await page.text('#toast'), '🎵 Canção de Ninar completa! ♪ ♫ ♪');
  assert.ok(await page.evaluate((tempo) => playingSong > 8 / tempo, KEYS_TEMPO), 'the figure plays for the whole song');
  const nodes = await page.evaluate(() => window.__audio.nodes);
  for (const code of ['Digit1', 'Digit2', 'Digit3']) await page.keyboard.press(code);
  s = await panelState(page);
  assert.equal(s.playing, true, 'the song still plays');
  assert.deepEqual(s.buffer, [], 'keys during a song are not recorded');
  assert.equal(await page.evaluate(() => window.__audio.nodes), nodes, 'and make no sound');
  await page.waitForFunction(() => !ocaSongPlaying);
  assert.equal((await panelState(page)).banner, null, 'the banner goes with the song');
  // Only two notes after the song: the buffer was emptied, no repeat.
  await page.keyboard.press('Digit5');
  await page.keyboard.press('Digit6');
  assert.equal((await panelState(page)).playing, false);
  for (const code of ['Digit4', 'Digit5', 'Digit6', 'Digit4']) await page.keyboard.press(code);
  assert.equal((await panelState(page)).banner, '🎵 🌙 Canção de Ninar! ♪ ♫ ♪');
  await page.keyboard.press('KeyT');
  assert.equal(await page.evaluate(() => [ocarinaOpen, document.getElementById('ocarinaPanel').classList.contains('hidden')]).then(String), 'false,true');
  assert.equal((await panelState(page)).playing, true, 'closing the panel does not stop the song');
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

test('the staff shows at most 12 notes and the buffer keeps the last 24', async () => {
  const page = await gamePage();
  await page.evaluate(() => openOcarina());
  const holes = await page.count('#ocaWrap .oca-hole');
  await page.evaluate(() => { closeAllPanels(); openOcarina(); });
  assert.deepEqual([holes, await page.count('#ocaWrap .oca-hole')], [6, 6], 'holes are added once');
  assert.deepEqual(await page.evaluate(() => { const b = document.querySelector('.oca-hole[data-note="5"]'); return [b.getAttribute('aria-label'), b.textContent, b.style.left, b.style.top]; }),
    ['Furo da nota Ré↑ (tecla 6)', 'Ré↑tecla 6', '88%', '48%']);
  const notes = Array.from({ length: 30 }, (_, i) => i % 2);   // Ré Mi Ré Mi …
  await page.evaluate((ns) => ns.forEach((n) => playOcaNote(n)), notes);
  const s = await panelState(page);
  assert.deepEqual(s.buffer, notes.slice(-24));
  assert.equal(s.chips.length, 12);
  assert.deepEqual([s.chips[0], s.chips[11]], ['♪ Ré', '♪ Mi']);
  // Opening the panel again starts an empty staff.
  await page.evaluate(() => { closeAllPanels(); openOcarina(); });
  assert.deepEqual((await panelState(page)).buffer, []);
  await page.close();
});

test('one press is one note by mouse, touch or the keyboard on a focused hole', async () => {
  const page = await gamePage({ touch: true });
  await page.evaluate(() => openOcarina());
  await page.click('.oca-hole[data-note="0"]');
  await page.tap('.oca-hole[data-note="1"]');
  await page.focus('.oca-hole[data-note="5"]');
  await page.keyboard.press('Enter');
  assert.deepEqual((await panelState(page)).buffer, [0, 1, 5]);
  await page.close();
});

// Phones both ways up, small and large computer screens, 4K both ways up.
const SCREENS = [[320, 320], [568, 320], [844, 390], [390, 844], [1280, 720], [1920, 1080], [3840, 2160], [2160, 3840]];

eachEngine(test, 'the ocarina\'s holes never overlap, from 320 x 320 up to 4K, each way up', async (engine) => {
  const page = await enginePage(engine);
  await page.evaluate(() => openOcarina());
  for (const [width, height] of SCREENS) {
    await page.setViewport(width, height);
    await page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height]);
    const holes = await page.evaluate(() => [...document.querySelectorAll('.oca-hole')].map((b) => {
      const r = b.getBoundingClientRect();
      const x = r.left + r.width / 2, y = r.top + r.height / 2;
      return { x, y, w: r.width, h: r.height, hit: document.elementFromPoint(x, y)?.closest('.oca-hole') === b };
    }));
    const where = `${width} x ${height}`;
    assert.equal(holes.length, 6);
    for (const [i, a] of holes.entries()) {
      assert.ok(Math.abs(a.w - a.h) < 0.5 && a.w >= 20, `${where}: hole ${i} is a round button of ${a.w} x ${a.h}`);
      assert.ok(a.hit, `${where}: hole ${i} answers at its middle`);
      for (const b of holes.slice(i + 1)) {
        const gap = Math.hypot(a.x - b.x, a.y - b.y) - (a.w + b.w) / 2;
        assert.ok(gap > 0, `${where}: holes overlap by ${-gap} px`);
      }
    }
  }
  await page.close();
});

eachEngine(test, 'with sound off the panel works silently: lights, staff, banner and the dance', async (engine) => {
  const page = await enginePage(engine);
  await page.evaluate(() => {
    soundOn = false;
    window.__audio.nodes = 0;
    window.__notes = 0;
    const spawn = window.spawnNote;
    window.spawnNote = (...a) => { window.__notes++; spawn(...a); };
  });
  await page.click('#tocarBtn', { force: true });
  // Every hole lighting up, and the finger showing, as they happen: a light
  // lasts a third of a second, too short to look at afterwards.
  await page.evaluate(() => {
    window.__lit = [];
    window.__finger = 0;
    new MutationObserver((records) => {
      for (const r of records) {
        const now = r.target.classList, was = (r.oldValue || '').split(' ');
        if (r.target.dataset.note !== undefined && now.contains('lit') && !was.includes('lit')) window.__lit.push(Number(r.target.dataset.note));
        if (r.target.id === 'ocaFinger' && now.contains('show') && !was.includes('show')) window.__finger++;
      }
    }).observe($('ocaWrap'), { subtree: true, attributes: true, attributeFilter: ['class'], attributeOldValue: true });
  });
  // Saria by pointer: Fá Lá Si · Fá Lá Si.
  // A press while its hole still glows would not light it anew.
  for (const n of [2, 3, 4, 2, 3]) {
    await page.waitForFunction(() => !document.querySelector('.oca-hole.lit'));
    await page.click(`.oca-hole[data-note="${n}"]`);
  }
  const before = await page.evaluate(() => [window.__lit.slice(), window.__finger > 0, window.__notes]);
  assert.deepEqual(before, [[2, 3, 4, 2, 3], true, 5], 'each pressed hole glows, the finger shows, one music note per hole');
  assert.deepEqual((await panelState(page)).chips, ['♪ Fá', '♪ Lá', '♪ Si', '♪ Fá', '♪ Lá'], 'one click, one note');
  await page.evaluate((tempo) => { window.__lit = []; window.__tramo.songTempo(tempo); }, TEMPO);
  await page.click('.oca-hole[data-note="4"]');
  const s = await panelState(page);
  assert.equal(s.banner, '🎵 🌿 Canção da Saria! ♪ ♫ ♪');
  assert.ok(await page.evaluate(() => playingSong > 0), 'the figure plays');
  // The song lights its holes on timers and sends notes over the player.
  await page.waitForFunction(() => !ocaSongPlaying);
  const after = await page.evaluate(() => ({
    lit: [...new Set(window.__lit)].sort(),
    holes: [...new Set([4].concat(OCA_SONGS[0].melody.map(([f]) => nearestHole(f))))].sort(),
    notes: window.__notes,
    nodes: window.__audio.nodes,
  }));
  assert.deepEqual(after.lit, after.holes, 'the melody lights its holes');
  assert.equal(after.notes, 6 + 2 * 17, 'two notes for each of the 17 melody notes');
  assert.equal(after.nodes, 0, 'no audio node at all');
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

test('a song schedules each melody note on the audio clock, overlapping the next a little', async () => {
  const page = await gamePage();
  const r = await page.evaluate(() => {
    ensureAudio();
    window.__audio.osc = [];
    window.__audio.nodes = 0;
    ocarinaTone(440, 0.55);
    const oneNote = [window.__audio.nodes, window.__audio.osc.map((o) => o.freq)];
    window.__audio.osc = [];
    playFullSong(OCA_SONGS[2]);
    return { oneNote, osc: window.__audio.osc, pose: playingSong };
  });
  // The bus (master, delay, feedback, wet) once; then three oscillators,
  // their gains and the breath (buffer, source, band-pass, gain).
  assert.deepEqual(r.oneNote, [4 + 10, [440, 880, 5.2]]);
  const melody = await page.evaluate(() => OCA_SONGS[2].melody);
  const mains = r.osc.filter((_, k) => k % 3 === 0);
  assert.deepEqual(mains.map((o) => o.freq), melody.map(([f]) => f));
  let t = 0.35;
  melody.forEach(([, d], k) => { assert.ok(Math.abs(mains[k].at - t) < 0.05, `note ${k} at ${mains[k].at}, not ${t}`); t += d; });
  // The figure plays until 0.4 s after the last note's step, when the song ends.
  assert.ok(Math.abs(r.pose - (t + 0.4)) < 1e-9, `the pose lasts ${r.pose} s, not ${t + 0.4}`);
  await page.close();
});

test('the instrument is required; once taken the button, demo and backpack entry play the Saria song', async () => {
  const page = await gamePage({ instrument: false });
  assert.equal(await visible(page, '#tocarBtn'), false);
  await page.keyboard.press('KeyT');
  assert.deepEqual(await page.evaluate(() => [ocarinaOpen, $('toast').textContent]), [false, '🎵 Pegue o instrumento musical primeiro!']);
  await page.evaluate(() => { playSariaSong(); playOcaNote(2); });
  assert.deepEqual(await page.evaluate(() => [ocaSongPlaying, ocaBuffer.length]), [false, 0]);

  await page.evaluate(() => pickupOcarina());
  assert.deepEqual(await page.evaluate(() => [hasOcarina, isLink]), [true, true]);
  await page.click('#tocarBtn');
  await page.evaluate((tempo) => window.__tramo.songTempo(tempo), TEMPO);
  await page.click('#ocaDemoBtn');
  assert.equal((await panelState(page)).banner, '🎵 🌿 Canção da Saria! ♪ ♫ ♪');
  await page.waitForFunction(() => !ocaSongPlaying);

  // As written again: this song must still play when looked at.
  await page.evaluate(() => { window.__tramo.songTempo(1); openInventory(); });
  await page.click('[data-inv-item="ocarina"]');
  assert.deepEqual(await page.evaluate(() => [invOpen, ocaSongPlaying]), [false, true]);
  // A new game takes the instrument back.
  await page.evaluate(() => restartWorld());
  assert.deepEqual(await page.evaluate(() => [hasOcarina, isLink, playingSong]), [false, false, 0]);
  assert.equal(await visible(page, '#tocarBtn'), false);
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

// Records the audio graph as it is built: every node made (kind, creation
// arguments), every connection, and every value and automation of a param,
// each named "kind#n.param".
const GRAPH_SPY = () => {
  const g = window.__graph = { nodes: [], links: [], params: [] };
  const label = new Map();
  const name = (x) => (x instanceof AudioDestinationNode ? 'out' : label.get(x));
  const C = AudioContext.prototype;
  for (const [m, kind] of [['createOscillator', 'osc'], ['createGain', 'gain'], ['createDelay', 'delay'],
    ['createBufferSource', 'source'], ['createBiquadFilter', 'filter'], ['createBuffer', 'buffer']]) {
    const orig = C[m];
    C[m] = function (...args) {
      const n = orig.apply(this, args);
      const id = `${kind}#${g.nodes.filter((x) => x.kind === kind).length}`;
      g.nodes.push({ kind, id, args });
      label.set(n, id);
      for (const p of ['gain', 'frequency', 'Q', 'delayTime']) if (n[p] instanceof AudioParam) label.set(n[p], `${id}.${p}`);
      if (kind === 'buffer') g.nodes.at(-1).length = n.length;
      return n;
    };
  }
  const N = AudioNode.prototype, connect = N.connect;
  N.connect = function (to, ...rest) { g.links.push([name(this), name(to)]); return connect.call(this, to, ...rest); };
  const P = AudioParam.prototype;
  for (const m of ['setValueAtTime', 'linearRampToValueAtTime', 'exponentialRampToValueAtTime']) {
    const orig = P[m];
    P[m] = function (v, t) { g.params.push([name(this), m, v, t]); return orig.call(this, v, t); };
  }
  const value = Object.getOwnPropertyDescriptor(P, 'value');
  Object.defineProperty(P, 'value', { ...value, set(v) { g.params.push([name(this), 'value', v]); value.set.call(this, v); } });
  for (const [, proto] of [['osc', OscillatorNode.prototype], ['source', AudioBufferSourceNode.prototype]]) {
    for (const m of ['start', 'stop']) {
      const orig = proto[m];
      proto[m] = function (t) { g.params.push([name(this), m, t]); return orig.call(this, t); };
    }
  }
  const type = Object.getOwnPropertyDescriptor(OscillatorNode.prototype, 'type');
  Object.defineProperty(OscillatorNode.prototype, 'type', { ...type, set(v) { g.params.push([name(this), 'type', v]); type.set.call(this, v); } });
  const ftype = Object.getOwnPropertyDescriptor(BiquadFilterNode.prototype, 'type');
  Object.defineProperty(BiquadFilterNode.prototype, 'type', { ...ftype, set(v) { g.params.push([name(this), 'type', v]); ftype.set.call(this, v); } });
};

test('the ocarina voice: its echo bus, one note\'s tones, vibrato, envelope and breath', async () => {
  const page = await openGame(env, { query: '?semwebgl=1', initScripts: [GRAPH_SPY] });
  const note = (freq, dur) => page.evaluate(([freq, dur]) => {
    ensureAudio();
    ocaBus = null;
    window.__graph.nodes = []; window.__graph.links = []; window.__graph.params = [];
    ocarinaTone(freq, dur, 0);
    const g = window.__graph;
    // times from the note's start, rounded off the float noise
    const t0 = g.params.find(([p, m]) => p === 'gain#3.gain' && m === 'setValueAtTime')[3];
    const r = (x) => Math.round(x * 1e6) / 1e6;
    return {
      nodes: g.nodes.map((n) => [n.id, n.kind === 'buffer' ? [n.args[0], n.length / audioCtx.sampleRate] : n.args]),
      links: g.links,
      params: g.params.map(([p, m, v, t]) => (m === 'start' || m === 'stop' ? [p, m, r(v - t0)] : t === undefined ? [p, m, v] : [p, m, r(v), r(t - t0)])),
    };
  }, [freq, dur]);

  const a = await note(440, 0.55);
  // The bus: master 0.9; a 0.16 s echo (up to 1 s) feeding back through 0.28, heard through 0.16.
  assert.deepEqual(a.nodes.slice(0, 4), [['gain#0', []], ['delay#0', [1]], ['gain#1', []], ['gain#2', []]]);
  assert.deepEqual(a.params.filter(([p]) => /^(gain#[012]|delay#0)\./.test(p)),
    [['gain#0.gain', 'value', 0.9], ['delay#0.delayTime', 'value', 0.16], ['gain#1.gain', 'value', 0.28], ['gain#2.gain', 'value', 0.16]]);
  const links = a.links.map((l) => l.join('>'));
  for (const l of ['gain#0>out', 'delay#0>gain#1', 'gain#1>delay#0', 'delay#0>gain#2', 'gain#2>out']) assert.ok(links.includes(l), `bus: ${l}`);
  // The note: envelope gain#3, main sine osc#0, second sine osc#1 through gain#4, vibrato osc#2 through gain#5.
  const of = (p) => a.params.filter(([q]) => q === p || q.startsWith(p + '.'));
  assert.deepEqual(of('gain#3'), [
    ['gain#3.gain', 'setValueAtTime', 0.0001, 0], ['gain#3.gain', 'exponentialRampToValueAtTime', 0.22, 0.045],
    ['gain#3.gain', 'setValueAtTime', 0.22, 0.46], ['gain#3.gain', 'exponentialRampToValueAtTime', 0.0001, 0.55]]);
  assert.deepEqual(of('osc#0'), [['osc#0', 'type', 'sine'], ['osc#0.frequency', 'setValueAtTime', 440, 0], ['osc#0', 'start', 0], ['osc#0', 'stop', 0.6]]);
  assert.deepEqual(of('osc#1'), [['osc#1', 'type', 'sine'], ['osc#1.frequency', 'setValueAtTime', 880, 0], ['osc#1', 'start', 0], ['osc#1', 'stop', 0.6]]);
  assert.deepEqual(of('gain#4'), [['gain#4.gain', 'value', 0.12]]);
  assert.deepEqual(of('osc#2'), [['osc#2.frequency', 'setValueAtTime', 5.2, 0], ['osc#2', 'start', 0], ['osc#2', 'stop', 0.6]]);
  assert.deepEqual(of('gain#5'), [['gain#5.gain', 'setValueAtTime', 0, 0], ['gain#5.gain', 'linearRampToValueAtTime', 2.64, 0.25]]);
  for (const l of ['gain#3>gain#0', 'gain#3>delay#0', 'osc#0>gain#3', 'osc#1>gain#4', 'gain#4>gain#3', 'osc#2>gain#5', 'gain#5>osc#0.frequency']) {
    assert.ok(links.includes(l), `note: ${l}`);
  }
  // The breath: half a second of noise, band-passed at 2·freq, to the master only.
  assert.deepEqual(a.nodes.filter(([id]) => id.startsWith('buffer'))[0][1], [1, 0.5]);
  assert.deepEqual(of('filter#0'), [['filter#0', 'type', 'bandpass'], ['filter#0.frequency', 'setValueAtTime', 880, 0], ['filter#0.Q', 'setValueAtTime', 2.5, 0]]);
  assert.deepEqual(of('gain#6'), [['gain#6.gain', 'setValueAtTime', 0.018, 0], ['gain#6.gain', 'exponentialRampToValueAtTime', 0.0001, 0.5]]);
  assert.deepEqual(of('source#0'), [['source#0', 'start', 0]]);
  for (const l of ['source#0>filter#0', 'filter#0>gain#6', 'gain#6>gain#0']) assert.ok(links.includes(l), `breath: ${l}`);
  assert.ok(!links.includes('gain#6>delay#0'), 'the breath has no echo');

  // A short note: the vibrato rises over 0.6·dur, the hold starts at 0.05, the breath lasts the note.
  const b = await note(293.66, 0.1);
  const ofB = (p) => b.params.filter(([q]) => q === p || q.startsWith(p + '.'));
  assert.deepEqual(ofB('gain#5')[1], ['gain#5.gain', 'linearRampToValueAtTime', 1.76196, 0.06]);
  assert.deepEqual(ofB('gain#3')[2], ['gain#3.gain', 'setValueAtTime', 0.22, 0.05]);
  assert.deepEqual(b.nodes.filter(([id]) => id.startsWith('buffer'))[0][1], [1, 0.1]);
  assert.deepEqual(ofB('osc#0').at(-1), ['osc#0', 'stop', 0.15]);
  await page.close();
});
