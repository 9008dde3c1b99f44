// What belongs to the players themselves in a frame: the local player's
// hand and held block in first person or its figure in third person
// (drawLocalPlayer), remote players (drawRemote) and the floating name tags
// placed as page elements (updateNameTags).

import { hash2, $ } from '../base/base.js';
import { timeNow, started } from '../base/clock.js';
import { gameMode } from '../base/settings.js';
import { pushBoxTo, hexRGB, tileFor } from '../render/mesher.js';
import { breakProgress } from './aim.js';
import { drawBoat, drawSwarm } from './body-forms.js';
import { EYE_HEIGHT, project } from './camera.js';
import { paletteFor, drawPerson, drawOcarina } from './figures.js';
import { horizontalSpeed, WALKING_SPEED } from './gait.js';
import { MP_COLORS, remotes } from './remote-figures.js';
import { btn, mouseMine } from '../sim/input.js';
import { isLink, playingSong, hasOcarina } from '../sim/instrument.js';
import { camMode, camYaw, camPitch } from '../sim/look.js';
import { player, selected } from '../sim/player.js';
import { formNow, voxelSplat, voxelScattered, voxelIdle } from '../sim/water.js';
import { PLACE_TYPE } from '../world/catalogue.js';
import { inLoadedChunk } from '../world/chunks.js';

const HAND_SWING_BREAK = 0.16;
const HAND_SWING_WALK = 0.05;
const SPECTATOR_ALPHA = 0.45;
const LINK_TAG = '🎵 Link';
const REMOTE_DEFAULT_NAME = 'Amigo';
const AWAY_MARK = ' 💤 ausente';   // a player whose page is hidden
const BOAT_HAND = [
  // at(f, r, u), size (times s except f, r, u), colour, pitch
  { at: [1.15, 0, -1.05], size: [0.8, 0.34, 0.9], color: '#a9743f', pitch: -0.3 },
  { at: [0.55, 0.62, -1.15], size: [0.16, 0.3, 1.5], color: '#8a5a33' },
  { at: [0.55, -0.62, -1.15], size: [0.16, 0.3, 1.5], color: '#8a5a33' },
  { at: [0.95, 0.28, -0.1], size: [0.09, 1.7, 0.09], color: '#65401f' },
];
const SWARM_HAND_COLORS = ['shirt', 'skin', 'pants', 'hair'];

// The shirt colour a room gave this player, asked of the rooms; offline, the
// first one.
let myShirt = () => 0;

export function setShirtSource(fn) {
  myShirt = fn;
}

export function playerPalette() {
  return paletteFor(isLink, shirtColor(myShirt() || 0));
}

// The room's shirt colours.
function shirtColor(index) {
  return MP_COLORS[((index % MP_COLORS.length) + MP_COLORS.length) % MP_COLORS.length];
}

export function drawLocalPlayer(b) {
  const p = player;
  if (!p) return;
  if (camMode !== 'third') { drawFirstPersonHand(b); return; }
  const pal = playerPalette(), s = p.size || 1, moving = horizontalSpeed(p) > WALKING_SPEED;
  if (formNow === 'boat') {
    drawBoat(b, p.x, p.y, p.z, p.yaw, s, pal, p.walk, moving);
  } else if (formNow === 'swarm') {
    const spread = voxelSplat > 0 ? 1 + 1.1 * voxelSplat : voxelScattered || p.inWater ? 1.55 : 1.12;
    const compact = voxelScattered && voxelIdle > 3 && !p.inWater && voxelSplat <= 0;
    drawSwarm(b, p.x, p.y, p.z, p.yaw, s, pal, spread, compact);
  } else {
    const song = playingSong > 0;
    drawPerson(b, p.x, p.y, p.z, p.yaw, s, p.walk, pal, {
      moving, alpha: gameMode === 'spectator' ? SPECTATOR_ALPHA : 1, playing: song, holdingOcarina: song,
    });
  }
}

function drawFirstPersonHand(b) {
  const p = player;
  const s = p.size || 1, pal = playerPalette();
  const cy = Math.cos(camYaw), sy = Math.sin(camYaw), cp = Math.cos(camPitch), sp = Math.sin(camPitch);
  const ex = p.x, ey = p.y + EYE_HEIGHT * s, ez = p.z;
  // A point f ahead, r to the right and u up from the eye.
  const at = (f, r, u) => [ex + sy * cp * f - cy * r, ey - sp * f + u, ez + cy * cp * f + sy * r];
  const box = (pt, w, h, d, color, rot) => pushBoxTo(b, pt[0], pt[1], pt[2], w, h, d, color, rot);
  if (formNow === 'boat') {
    for (const part of BOAT_HAND) {
      box(at(part.at[0], part.at[1], part.at[2] * s), part.size[0] * s, part.size[1] * s, part.size[2] * s,
        hexRGB(part.color), { yaw: camYaw, pitch: part.pitch || 0 });
    }
    return;
  }
  if (formNow === 'swarm') {
    for (let i = 0; i < 16; i++) {
      const side = i % 2 ? 0.55 : -0.55;
      const e = 0.09 + 0.07 * hash2(i, 6);
      box(at(0.55 + 0.25 * hash2(i, 3), side + 0.3 * (hash2(4, i) - 0.5), -0.55 + 0.35 * hash2(i, 5) + 0.04 * Math.sin(3 * timeNow + i)),
        e, e, e, hexRGB(pal[SWARM_HAND_COLORS[i % 4]]), { yaw: 2 * timeNow + i, pitch: timeNow + i });
    }
    return;
  }
  const w = handSwing(p), lift = 0.4 * Math.abs(w);
  const turn = { yaw: camYaw, pitch: 0.5 + w };
  box(at(0.72 + w, 0.46, -0.56 + lift), 0.13 * s, 0.13 * s, 0.34 * s, hexRGB(pal.sleeve), turn);
  if (isLink) box(at(0.80 + w, 0.46, -0.52 + lift), 0.15 * s, 0.15 * s, 0.11 * s, hexRGB('#6e4525'), turn);
  box(at(0.88 + w, 0.46, -0.48 + lift), 0.12 * s, 0.12 * s, 0.12 * s, hexRGB(isLink ? '#8a5a33' : pal.skin), { yaw: camYaw });
  if (playingSong > 0 && hasOcarina) {
    const o = at(0.72, 0.3, -0.3);
    drawOcarina(b, o[0], o[1], o[2], 0.46 * s, camYaw);
    return;
  }
  const held = at(0.98 + w, 0.46, -0.38 + lift);
  const type = PLACE_TYPE[selected] || 'log';
  pushBoxTo(b, held[0], held[1], held[2], 0.21 * s, 0.21 * s, 0.21 * s, [1, 1, 1, 1],
    { yaw: camYaw + 0.5, pitch: 0.35 }, tileFor(type, [0, 1, 0]));
}

// Breaking swings the arm fast; walking sways it.
function handSwing(p) {
  if (btn.action || mouseMine || breakProgress > 0.02) return HAND_SWING_BREAK * Math.sin(14 * timeNow);
  if (horizontalSpeed(p) > WALKING_SPEED) return HAND_SWING_WALK * Math.sin(p.walk);
  return 0;
}

// Drawn at the last received position, without smoothing.
export function drawRemote(b, r) {
  const pal = paletteFor(!!r.link, shirtColor(r.color || 0));
  const s = r.size || 1;
  if (r.form === 'boat') drawBoat(b, r.x, r.y, r.z, r.yaw, s, pal, r.walk || 0, !!r.moving);
  else if (r.form === 'swarm') drawSwarm(b, r.x, r.y, r.z, r.yaw, s, pal, 1.4, false);
  else drawPerson(b, r.x, r.y, r.z, r.yaw, s, r.walk || 0, pal, { moving: !!r.moving });
}

export function updateNameTags() {
  const layer = $('nameTags');
  if (!layer) return;
  const tags = collectNameTags();
  while (layer.children.length < tags.length) {
    const el = document.createElement('div');
    el.className = 'nametag';
    layer.appendChild(el);
  }
  for (let i = 0; i < layer.children.length; i++) {
    const el = layer.children[i];
    const tag = tags[i];
    const pt = tag && project(tag.x, tag.y, tag.z);
    if (!pt) { el.style.display = 'none'; continue; }
    el.style.display = '';
    el.style.left = pt.x + 'px';
    el.style.top = pt.y + 'px';
    if (el.textContent !== tag.text) el.textContent = tag.text;
    el.className = tag.link ? 'nametag link' : 'nametag';
  }
}

function collectNameTags() {
  const tags = [];
  if (started && player && isLink && camMode === 'third') {
    tags.push({ x: player.x, y: player.y + 2.95 * (player.size || 1), z: player.z, text: LINK_TAG, link: true });
  }
  for (const key of Object.keys(remotes)) {
    const r = remotes[key];
    if (!inLoadedChunk(r.x, r.z)) continue;
    const text = (r.name || REMOTE_DEFAULT_NAME) + (r.away ? AWAY_MARK : '');
    tags.push({ x: r.x, y: r.y + 2.3 * (r.size || 1), z: r.z, text, link: !!r.link });
  }
  return tags;
}
