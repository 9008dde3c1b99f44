// The ocarina: who holds it (`hasOcarina`, `isLink`, `playingSong`), its panel
// with holes, staff and banner, playing notes (`playOcaNote`) and whole songs
// (`playFullSong`), recognised from the last six notes in `ocaBuffer`.

import { OCA_NOTES, OCA_SONGS, nearestHole } from '../audio/ocarina-songs.js';
import { ocarinaTone } from '../audio/ocarina-voice.js';
import { ensureAudio } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { toast } from '../base/toast.js';
import { openPanel } from './panels.js';
import { spawnNote } from '../scene/particles.js';
import { dropOcarina, hasOcarina, holdSongPose } from '../sim/instrument.js';
import { player } from '../sim/player.js';

const OCA_BUFFER_MAX = 24;
const OCA_STAFF_CHIPS = 12;
const OCA_NOTE_DUR = 0.55;          // seconds of one touched hole
const OCA_NOTE_LIGHT_MS = 340;
const OCA_LIGHT_MS = 320;
const OCA_SONG_LEAD = 0.35;         // seconds before a song's first note
const OCA_SONG_LEGATO = 1.12;       // song notes last a little longer than their step
const OCA_SONG_LIGHT_MS = 300;
const OCA_SONG_TAIL = 0.4;          // seconds after the last step until the song ends
const OCA_NOTE_HEIGHT = 2.2;        // music notes start this far above the feet, times the size
const OCA_NOTE_HEIGHT_HIGH = 2.5;
const OCA_EMPTY_STAFF = '🎶 Toque nos furos da ocarina…';

let ocaBuffer = [];
let ocaSongPlaying = false;
// How many times faster than written the next songs go; only the page
// tests change it (window.__tramo.songTempo), to spare waiting a song out.
let ocaSongTempo = 1;
let ocaLightTimers = {};
let ocaFingerTimer = 0;

export function resetOcarina() {
  dropOcarina();
  ocaBuffer = [];
  renderOcaStaff();
}

export function openOcarina() {
  if (!hasOcarina) { toast('🎵 Pegue o instrumento musical primeiro!', 2600); return; }
  ensureAudio();
  buildOcarinaHoles();
  ocaBuffer = [];
  renderOcaStaff();
  openPanel('ocarinaPanel');
}

export function playOcaNote(i) {
  const hole = OCA_NOTES[i];
  if (!hole || !hasOcarina || ocaSongPlaying) return;
  ensureAudio();
  ocarinaTone(hole.freq, OCA_NOTE_DUR);
  lightHole(i, OCA_NOTE_LIGHT_MS);
  ocaBuffer.push(i);
  if (ocaBuffer.length > OCA_BUFFER_MAX) ocaBuffer.splice(0, ocaBuffer.length - OCA_BUFFER_MAX);
  renderOcaStaff();
  noteOverPlayer(OCA_NOTE_HEIGHT);
  const song = songJustPlayed();
  if (song) playFullSong(song);
}

// The first song, in table order, whose opening the last notes repeat.
function songJustPlayed() {
  for (const song of OCA_SONGS) {
    const n = song.seq.length;
    if (ocaBuffer.length < n) continue;
    const tail = ocaBuffer.slice(-n);
    if (tail.every((hole, k) => hole === song.seq[k])) return song;
  }
  return null;
}

// The notes are scheduled on the audio clock in one go; the lights and
// particles follow on timers started at the same moment.
function playFullSong(song) {
  if (!hasOcarina || ocaSongPlaying) return;
  ensureAudio();
  ocaSongPlaying = true;
  ocaBuffer = [];
  const banner = $('ocaBanner');
  banner.textContent = '🎵 ' + song.icon + ' ' + song.name + '! ♪ ♫ ♪';
  banner.classList.add('show');
  renderOcaStaff();
  const k = 1 / ocaSongTempo;
  let t = OCA_SONG_LEAD;
  for (const [pitch, dur] of song.melody) {
    ocarinaTone(pitch, OCA_SONG_LEGATO * dur * k, t * k);
    const hole = nearestHole(pitch);
    setTimeout(() => {
      lightHole(hole, OCA_SONG_LIGHT_MS * k);
      noteOverPlayer(OCA_NOTE_HEIGHT);
      noteOverPlayer(OCA_NOTE_HEIGHT_HIGH);
    }, t * k * 1000);
    t += dur;
  }
  holdSongPose((t + OCA_SONG_TAIL) * k);
  toast('🎵 ' + song.name + ' completa! ♪ ♫ ♪', 4200);
  setTimeout(() => {
    ocaSongPlaying = false;
    banner.classList.remove('show');
  }, (t + OCA_SONG_TAIL) * k * 1000);
}

export function setSongTempo(tempo) {
  ocaSongTempo = tempo > 0 ? tempo : 1;
}

export function playSariaSong() {
  playFullSong(OCA_SONGS[0]);
}

function noteOverPlayer(height) {
  if (player) spawnNote(player.x, player.y + height * player.size, player.z);
}

// A later light of the same hole (or of the finger) restarts its timer, so
// an earlier one cannot switch it off early.
function lightHole(i, ms) {
  const wait = ms === undefined ? OCA_LIGHT_MS : ms;
  const wrap = $('ocaWrap');
  const hole = wrap && wrap.querySelector('.oca-hole[data-note="' + i + '"]');
  if (hole) {
    hole.classList.add('lit');
    clearTimeout(ocaLightTimers[i]);
    ocaLightTimers[i] = setTimeout(() => hole.classList.remove('lit'), wait);
  }
  const finger = $('ocaFinger');
  if (finger && OCA_NOTES[i]) {
    finger.style.left = OCA_NOTES[i].x + '%';
    finger.style.top = OCA_NOTES[i].y + '%';
    finger.classList.add('show');
    clearTimeout(ocaFingerTimer);
    ocaFingerTimer = setTimeout(() => finger.classList.remove('show'), wait);
  }
}

function renderOcaStaff() {
  const staff = $('ocaStaff');
  if (!staff) return;
  staff.textContent = '';
  if (!ocaBuffer.length) {
    const empty = document.createElement('span');
    empty.className = 'oca-empty';
    empty.textContent = OCA_EMPTY_STAFF;
    staff.appendChild(empty);
    return;
  }
  for (const i of ocaBuffer.slice(-OCA_STAFF_CHIPS)) {
    const chip = document.createElement('span');
    chip.className = 'oca-note-chip';
    chip.textContent = '♪ ' + OCA_NOTES[i].label;
    staff.appendChild(chip);
  }
}

// Added once. A pointer press plays at once and keeps the browser from
// turning it into a click too; a click without pointer detail is the
// keyboard pressing the button.
function buildOcarinaHoles() {
  const wrap = $('ocaWrap');
  if (!wrap || wrap.querySelector('.oca-hole')) return;
  OCA_NOTES.forEach((n, i) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'oca-hole';
    b.setAttribute('data-note', String(i));
    b.style.left = n.x + '%';
    b.style.top = n.y + '%';
    b.setAttribute('aria-label', 'Furo da nota ' + n.label + ' (tecla ' + n.key + ')');
    b.append(n.label);
    const small = document.createElement('small');
    small.textContent = 'tecla ' + n.key;
    b.appendChild(small);
    b.addEventListener('pointerdown', (ev) => { ev.preventDefault(); playOcaNote(i); });
    b.addEventListener('click', (ev) => { if (ev.detail === 0) playOcaNote(i); });
    wrap.appendChild(b);
  });
}
