// The nine quests (`QUESTS`, `questIndex`, `stars`, `checkQuests`) and taking
// the instrument from its pedestal, with the two buttons that follow it.

import { sfx } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { started } from '../base/clock.js';
import { toast } from '../base/toast.js';
import { updateHUD } from './hud.js';
import { spawnParticles, spawnNote } from '../scene/particles.js';
import { hasOcarina, giveOcarina, isLink } from '../sim/instrument.js';
import { player } from '../sim/player.js';

export const QUESTS = [
  { text: 'pegue o instrumento musical 🎵 (perto da casinha)', goal: 1, get: () => stats.ocarina },
  { text: 'pegue 3 troncos das árvores', goal: 3, get: () => stats.wood },
  { text: 'aperte CRAFT e faça tábuas e gravetos', goal: 2, get: () => stats.crafted },
  { text: 'na mesa da casinha, crafte uma picareta ou machado', goal: 1, get: () => stats.tools },
  { text: 'construa colocando 5 blocos', goal: 5, get: () => stats.placed },
  { text: 'beba água no lago', goal: 1, get: () => stats.drank },
  { text: 'coma uma maçã', goal: 1, get: () => stats.ate },
  { text: 'durma na cama da casinha à noite', goal: 1, get: () => stats.slept },
  { text: 'cave fundo e ache 1 ouro', goal: 1, get: () => stats.gold },
];
const PICKUP_TOAST = '🎵 Você pegou a ocarina e virou o Link! Aperte o botão 🎵 TOCAR e toque nos furos: a canção da Saria começa com Fá, Lá, Si… Fá, Lá, Si!';

// The counters behind the quests.
export const STAT_NAMES = ['wood', 'crafted', 'tools', 'placed', 'drank', 'ate', 'slept', 'gold', 'ocarina'];

export let stars = 0;
export let questIndex = 0;
export let stats = {};

export function resetQuests() {
  stars = 0;
  questIndex = 0;
}

export function resetStats() {
  stats = Object.fromEntries(STAT_NAMES.map((name) => [name, 0]));
}

// A kept game's stars, current quest and counters, already checked.
export function restoreQuests(starCount, index, counters) {
  stars = starCount;
  questIndex = index;
  resetStats();
  Object.assign(stats, counters);
}

// One more of what a quest counts (a log broken, a block placed, …).
export function countStat(name) {
  stats[name]++;
}

// Only in list order: a later counter that is already full completes its
// quest as soon as the ones before it are done.
export function checkQuests() {
  while (questIndex < QUESTS.length && (QUESTS[questIndex].get() || 0) >= QUESTS[questIndex].goal) {
    questIndex++;
    stars++;
    sfx('quest');
    toast('⭐ Missão cumprida! Você tem ' + stars + (stars === 1 ? ' estrela!' : ' estrelas!'), 3400);
  }
  updateHUD();
}

export function pickupOcarina() {
  if (hasOcarina) return;
  giveOcarina();
  stats.ocarina = 1;
  sfx('transform');
  spawnParticles(player.x, player.y + 1.2, player.z, 42, ['#ffd23f', '#7fe388', '#7fc4ff', '#ffffff'], 3.6, 0.13, 3, 1.2);
  for (let i = 0; i < 6; i++) spawnNote(player.x, player.y + 2.3, player.z);
  toast(PICKUP_TOAST, 6200);
  updateTocarBtn();
  updateLinkBtn();
  checkQuests();
}

export function updateTocarBtn() {
  $('tocarBtn').classList.toggle('show', hasOcarina && started);
}

export function updateLinkBtn() {
  const b = $('linkBtn');
  b.classList.toggle('show', hasOcarina);
  b.textContent = isLink ? '↩ Voltar ao normal' : '🎵 Virar o Link';
}
