// The block body button (`voxelBtn`, also the V key): shown while the block
// body effect is on, it scatters the body into little blocks and gathers it.

import { sfx } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { toast } from '../base/toast.js';
import { spawnParticles } from '../scene/particles.js';
import { playerPalette } from '../scene/player-view.js';
import { player } from '../sim/player.js';
import { voxelBodyOn, voxelScattered, setVoxelScattered, settleForm } from '../sim/water.js';

const SCATTER_PARTICLES = 18;

export function updateVoxelBtn() {
  const el = $('voxelBtn');
  if (!el) return;
  el.classList.toggle('show', voxelBodyOn());
  el.classList.toggle('scattered', voxelScattered);
  el.textContent = voxelScattered ? '🧊 JUNTAR' : '🧊 DESMANCHAR';
  el.setAttribute('aria-pressed', voxelScattered ? 'true' : 'false');
}

export function toggleVoxelScatter() {
  if (!voxelBodyOn() || !player) return;
  const scatter = !voxelScattered;
  setVoxelScattered(scatter);
  // The form follows at once, also while the menu holds the player still.
  settleForm();
  updateVoxelBtn();
  sfx(scatter ? 'splat' : 'pop');
  const pal = playerPalette();
  spawnParticles(player.x, player.y + 0.9, player.z, SCATTER_PARTICLES,
    [pal.shirt, pal.pants, pal.skin], 2.8, 0.12, 5, 0.8);
  toast(scatter
    ? '🧊 Desmanchou em bloquinhos! Na água: embaixo vira barco ⛵, no tronco vira pedacinhos!'
    : '🧍 Juntou tudo de novo!', 3200);
}
