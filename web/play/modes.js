// The four game modes (`gameMode`, `MODE_INFO`, `setGameMode`) and the three
// quality levels (`quality`, `setQuality`, `effQuality`).

import { $ } from '../base/base.js';
import { storeGameMode, flyingMode, storeQuality, QUALITY_KEY, quality } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { updateHUD } from './hud.js';
import { markAllChunksDirty } from '../world/chunks.js';

export const MODE_INFO = {
  survival: { icon: '❤️', name: 'Sobrevivência', desc: 'Quebre, construa, coma, beba e durma!' },
  creative: { icon: '🎨', name: 'Criativo', desc: 'Blocos infinitos ∞, quebra na hora e voa! Use ⬆ VOAR e ⬇ DESCER.' },
  adventure: { icon: '🗺️', name: 'Aventura', desc: 'Explore sem quebrar nem colocar blocos. Coma, beba, durma e crafte!' },
  spectator: { icon: '👻', name: 'Espectador', desc: 'Você é um fantasma: voa atravessando os blocos!' },
};

const QUALITY_LABEL = { leve: '🍃 Gráficos: Leve', bonito: '✨ Gráficos: Bonito', ultra: '🌟 Gráficos: ULTRA REALISTA' };
const QUALITY_TOAST = {
  leve: ['🍃 Gráficos Leve: roda rapidinho em celular fraco!', 3000],
  bonito: ['✨ Gráficos Bonito: nuvens, flores, sol e estrelas!', 3000],
  ultra: ['🌟 ULTRA REALISTA NO MÁXIMO ligado! Texturas detalhadas, sombras do sol, reflexo na água, raios de sol, chuva com chão molhado — pode pesar no celular, mas é o jogo mais bonito no seu nome, Vurelio!', 5200],
};
const QUALITY_NEXT = { leve: 'bonito', bonito: 'ultra', ultra: 'leve' };


// Position, inventory, needs and flight carry over from the mode before.
export function setGameMode(m, announce) {
  if (!Object.hasOwn(MODE_INFO, m)) return;
  const info = MODE_INFO[m];
  storeGameMode(m);
  for (const el of document.querySelectorAll('[data-start-mode]')) el.classList.toggle('sel', el.getAttribute('data-start-mode') === m);
  for (const el of document.querySelectorAll('[data-mode-card]')) el.classList.toggle('sel', el.getAttribute('data-mode-card') === m);
  $('modeBadge').textContent = info.icon + ' ' + info.name;
  $('flyPad').classList.toggle('show', flyingMode());
  if (announce) toast(info.icon + ' Modo ' + info.name + ': ' + info.desc, 3600);
  updateHUD();
}

// Stored only when persist is not false: automatic downgrades are not.
export function setQuality(q, announce, persist) {
  storeQuality(q);
  if (persist !== false) {
    try { localStorage.setItem(QUALITY_KEY, quality); } catch (e) { /* applies until the page closes */ }
  }
  markAllChunksDirty();
  for (const el of document.querySelectorAll('[data-quality-btn]')) {
    el.textContent = QUALITY_LABEL[quality];
    el.setAttribute('aria-label', 'Gráficos: ' + quality + '. Toque para trocar entre Leve, Bonito e Ultra Realista');
  }
  if (announce) toast(QUALITY_TOAST[quality][0], QUALITY_TOAST[quality][1]);
}

export function nextQuality() {
  setQuality(QUALITY_NEXT[quality], true, true);
}
