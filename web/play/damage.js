// Damage to the player (`hurt`: survival only, at most once per 0.8 s,
// softened by worn armour, fainting back to the house) and the effects of a
// hard landing (`onHardLanding`).

import { sfx } from '../audio/sfx.js';
import { timeNow } from '../base/clock.js';
import { gameMode } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { updateHUD } from './hud.js';
import { equipped } from './inventory.js';
import { changeNeed, needs, reviveNeeds } from './survival.js';
import { spawnParticles } from '../scene/particles.js';
import { playerPalette } from '../scene/player-view.js';
import { player, markPlayerHurt, placePlayer } from '../sim/player.js';
import { voxelBodyOn, splatVoxelBody } from '../sim/water.js';
import { updateLoadedChunk } from '../world/chunks.js';
import { spawnPos } from '../world/generation.js';
import { ARMOR } from '../world/items.js';

const HURT_PAUSE = 0.8;           // seconds after an accepted damage
const ARMOR_PER_POINT = 0.12;     // share of the damage each protection point absorbs
const ARMOR_MAX_SHARE = 0.6;
const FALL_DAMAGE_SPEED = 15;     // landing faster than this hurts
const FALL_DAMAGE = 2;
const SPLAT_TIME = 1.7;           // seconds the voxel body stays scattered
const FAINT_NEED_FLOOR = 55;      // a fainted player wakes with at least this much of each need
const DUST_COLORS = ['#d9c9a3', '#ffffff'];

export function hurt(amount, msg) {
  if (gameMode !== 'survival') return;
  if (player.hurtAt && timeNow - player.hurtAt < HURT_PAUSE) return;
  markPlayerHurt();
  let protection = 0;
  for (const piece of Object.keys(equipped || {})) if (equipped[piece]) protection += ARMOR[piece] || 0;
  const share = 1 - Math.min(ARMOR_MAX_SHARE, ARMOR_PER_POINT * protection);
  const dealt = Math.max(0, Math.floor(amount * share + 0.5));
  if (dealt === 0) {
    toast('🛡️ A armadura te protegeu!', 2000);
    return;
  }
  changeNeed('health', -dealt);
  sfx('hurt');
  if (msg) toast(msg, 2600);
  if (needs.health <= 0) faint();
  updateHUD();
}

// Back to the house with nothing lost.
function faint() {
  toast('💫 Você desmaiou e acordou na casinha!', 3600);
  placePlayer(spawnPos.x, spawnPos.y, spawnPos.z);
  updateLoadedChunk(false);
  reviveNeeds(FAINT_NEED_FLOOR);
  sfx('quest');
}

// fallVy, the landing speed without a jump's own speed, decides the damage.
export function onHardLanding(vy, fallVy = vy) {
  const p = player;
  spawnParticles(p.x, p.y + 0.15, p.z, 14, DUST_COLORS, 2.4, 0.1, 6, 0.6);
  if (voxelBodyOn()) {
    splatVoxelBody(SPLAT_TIME);
    sfx('splat');
    toast('🧊 Espirrou em bloquinhos! Já junta sozinho…', 2400);
    const pal = playerPalette();
    spawnParticles(p.x, p.y + 0.7, p.z, 20, [pal.shirt, pal.pants, pal.skin], 3.4, 0.13, 8, 0.9);
  } else if (gameMode === 'survival' && fallVy < -FALL_DAMAGE_SPEED) {
    hurt(FALL_DAMAGE, '🤕 Ai! Caiu de muito alto!');
  } else {
    sfx('land');
  }
}
