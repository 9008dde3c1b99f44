// The four game modes (`gameMode`, `MODE_INFO`, `setGameMode`) and the three
// quality levels (`quality`, `setQuality`, `effQuality`).

const MODE_INFO = {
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

const START_MODE = 'survival';

let gameMode = START_MODE;
let quality = 'bonito';

// Position, inventory, needs and flight carry over from the mode before.
function setGameMode(m, announce) {
  if (!Object.hasOwn(MODE_INFO, m)) return;
  const info = MODE_INFO[m];
  gameMode = m;
  for (const el of document.querySelectorAll('[data-start-mode]')) el.classList.toggle('sel', el.getAttribute('data-start-mode') === m);
  for (const el of document.querySelectorAll('[data-mode-card]')) el.classList.toggle('sel', el.getAttribute('data-mode-card') === m);
  $('modeBadge').textContent = info.icon + ' ' + info.name;
  $('flyPad').classList.toggle('show', flyingMode());
  if (announce) toast(info.icon + ' Modo ' + info.name + ': ' + info.desc, 3600);
  updateHUD();
}

// Creative and spectator fly and have no needs.
function flyingMode() {
  return gameMode === 'creative' || gameMode === 'spectator';
}

// Adventure and spectator neither break nor place blocks.
function blocksLocked() {
  return gameMode === 'adventure' || gameMode === 'spectator';
}

// Stored only when persist is not false: automatic downgrades are not.
function setQuality(q, announce, persist) {
  quality = q === 'leve' || q === 'ultra' ? q : 'bonito';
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

function nextQuality() {
  setQuality(QUALITY_NEXT[quality], true, true);
}

// The realistic mod renders one step up, and never below "bonito".
function effQuality() {
  if (!realisticModOn()) return quality;
  return quality === 'leve' ? 'bonito' : 'ultra';
}
