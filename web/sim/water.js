// The water state of the player (updateWaterState: in water, head under,
// trunk in water, with splashes and the swimming hint) and the body form of
// the voxel-body mod (updateForm: "normal", "swarm" or "boat").

import { sfx } from '../audio/sfx.js';
import { started } from '../base/clock.js';
import { effMods } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { simHooks } from './hooks.js';
import { player, playerHeight } from './player.js';
import { waterSurfaceAt, waterDepthAt, getBlock } from '../world/voxels.js';

const HINT_WATER = '🌊 Na água você nada! Segure ⬇ MERGULHAR. Com o mod 🧊 Corpo de Bloquinhos: no tronco vira pedacinhos, embaixo vira barco ⛵';
const BOAT_LEAVE_DEPTH = 1.25;    // a boat turns back only over water this shallow
const SWARM_DEPTH = 1;            // wading this deep scatters the body

export let formNow = 'normal';
export let boatMode = false;
export let voxelScattered = false;
export let voxelSplat = 0;
export let voxelIdle = 0;
let waterHintShown = false;

// A new game's body: whole, in its normal form, out of the water.
export function resetBodyForms() {
  voxelScattered = false;
  voxelSplat = 0;
  voxelIdle = 0;
  boatMode = false;
  formNow = 'normal';
  waterHintShown = false;
  document.body.classList.remove('in-water');
}

export function voxelBodyOn() { return !!(effMods && effMods.voxelBody); }

// A hard landing scatters the block body for this many seconds.
export function splatVoxelBody(seconds) {
  voxelSplat = seconds;
}

export function wearVoxelSplat(dt) {
  voxelSplat = Math.max(0, voxelSplat - dt);
}

// Standing still counts toward the block body gathering; walking resets it.
export function countVoxelIdle(dt, walking) {
  if (walking) voxelIdle = 0;
  else voxelIdle += dt;
}

// The scatter switch of the block body (the button and the V key).
export function setVoxelScattered(on) {
  voxelScattered = !!on;
  voxelIdle = 0;
}

// Gathers the body and leaves the boat: the block body effect went off.
export function endVoxelForms() {
  voxelScattered = false;
  boatMode = false;
}

export function updateWaterState() {
  const p = player;
  const size = p.size || 1;
  const surface = waterSurfaceAt(p.x, p.z);
  const depth = waterDepthAt(p.x, p.z);
  const fx = Math.floor(p.x), fz = Math.floor(p.z);
  const bodyIn = getBlock(fx, Math.floor(p.y + 0.25), fz) === 'water' ||
    getBlock(fx, Math.floor(p.y + 0.9 * size), fz) === 'water';
  const wasIn = p.inWater, wasUnder = p.headUnder;
  p.inWater = surface > 0 && p.y < surface - 0.04 && (bodyIn || p.y + 0.35 < surface);
  p.headUnder = p.inWater && p.y + playerHeight() < surface - 0.06;
  p.trunkInWater = p.inWater && surface > p.y + 0.72 * size && !p.headUnder;
  p.waterSurface = surface;
  p.waterDepth = depth;
  if (!started) return;
  if (p.inWater && !wasIn) {
    simHooks.splash(p.x, p.z, p.vy < -4.5);
    if (!voxelBodyOn() && !waterHintShown) {
      waterHintShown = true;
      toast(HINT_WATER, 5200);
    }
  } else if (!p.inWater && wasIn && Math.abs(p.vy) > 1.2) {
    simHooks.splash(p.x, p.z, false);
  }
  if (p.headUnder && !wasUnder) simHooks.bubbles(p.x, p.y + 1.45 * size, p.z, 7);
}

export function updateForm() {
  const before = formNow;
  formNow = formFor(player);
  if (formNow !== before && started) announceForm(before, formNow);
}

// The form follows a change made by hand (the scatter button), which says
// itself what happened: nothing is announced here.
export function settleForm() {
  formNow = formFor(player);
}

// The water rule of the voxel-body mod; keeps `boatMode` up to date.
function formFor(p) {
  if (!voxelBodyOn()) { boatMode = false; return 'normal'; }
  const loose = voxelScattered || voxelSplat > 0;
  if (!p.inWater) { boatMode = false; return loose ? 'swarm' : 'normal'; }
  if (p.headUnder) boatMode = true;
  else if (boatMode && p.waterDepth <= BOAT_LEAVE_DEPTH) boatMode = false;
  if (boatMode) return 'boat';
  if (p.trunkInWater || p.waterDepth >= SWARM_DEPTH) return 'swarm';
  return loose ? 'swarm' : 'normal';
}

function announceForm(from, to) {
  const p = player;
  if (to === 'boat') {
    toast('⛵ Você virou o BARCO! Navegue pelo lago!', 3400);
    simHooks.splash(p.x, p.z, true);
  } else if (to === 'swarm' && p.inWater) {
    toast('🧊 Pedacinhos! A água chegou no tronco e você desmanchou. Mergulhe fundo pra virar barco ⛵', 3800);
    sfx('splat');
    simHooks.splash(p.x, p.z, false);
  } else if (to === 'normal' && (from === 'boat' || (from === 'swarm' && !p.inWater))) {
    toast('🧍 Saiu da água e juntou tudo de novo!', 2600);
    sfx('pop');
  }
}
