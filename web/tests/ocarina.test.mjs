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

test('keys play holes; a song ignores keys and needs all six notes again to repeat', async () => {
  const page = await gamePage();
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
  assert.ok(await page.evaluate(() => playingSong > 8), 'the figure plays for the whole song');
  const nodes = await page.evaluate(() => window.__audio.nodes);
  for (const code of ['Digit1', 'Digit2', 'Digit3']) await page.keyboard.press(code);
  s = await panelState(page);
  assert.deepEqual(s.buffer, [], 'keys during a song are not recorded');
  assert.equal(await page.evaluate(() => window.__audio.nodes), nodes, 'and make no sound');
  await page.waitForFunction(() => !ocaSongPlaying, null, { timeout: 30000 });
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
  await page.evaluate(() => { window.__lit = []; });
  await page.click('.oca-hole[data-note="4"]');
  const s = await panelState(page);
  assert.equal(s.banner, '🎵 🌿 Canção da Saria! ♪ ♫ ♪');
  assert.ok(await page.evaluate(() => playingSong > 0), 'the figure plays');
  // The song lights its holes on timers and sends notes over the player.
  await page.waitForFunction(() => !ocaSongPlaying, null, { timeout: 60000 });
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
    return { oneNote, osc: window.__audio.osc };
  });
  // The bus (master, delay, feedback, wet) once; then three oscillators,
  // their gains and the breath (buffer, source, band-pass, gain).
  assert.deepEqual(r.oneNote, [4 + 10, [440, 880, 5.2]]);
  const melody = await page.evaluate(() => OCA_SONGS[2].melody);
  const mains = r.osc.filter((_, k) => k % 3 === 0);
  assert.deepEqual(mains.map((o) => o.freq), melody.map(([f]) => f));
  let t = 0.35;
  melody.forEach(([, d], k) => { assert.ok(Math.abs(mains[k].at - t) < 0.05, `note ${k} at ${mains[k].at}, not ${t}`); t += d; });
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
  await page.click('#ocaDemoBtn');
  assert.equal((await panelState(page)).banner, '🎵 🌿 Canção da Saria! ♪ ♫ ♪');
  await page.waitForFunction(() => !ocaSongPlaying, null, { timeout: 30000 });

  await page.evaluate(() => openInventory());
  await page.click('[data-inv-item="ocarina"]');
  assert.deepEqual(await page.evaluate(() => [invOpen, ocaSongPlaying]), [false, true]);
  // A new game takes the instrument back.
  await page.evaluate(() => restartWorld());
  assert.deepEqual(await page.evaluate(() => [hasOcarina, isLink, playingSong]), [false, false, 0]);
  assert.equal(await visible(page, '#tocarBtn'), false);
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});
