// The page's buttons (`wireUI`): start screen, menu, panels' close buttons and
// backdrops, hand slots, modes and quality; the layout listeners too.

const START_TOAST_QUEST = '👁 Primeira pessoa! Arraste para olhar. 🎵 Missão: pegue o instrumento musical no pedestal, perto da casinha!';

function wireUI() {
  const CLICKS = {
    playBtn: pressPlay,
    helpBtn: showHelp,
    restartBtn: restartWorld,
    rotateBtn: toggleRotate,
    rotateBtn2: toggleRotate,
    menuBtn: () => { ensureAudio(); if (menuOpen) closeAllPanels(); else openMenu(); },
    craftBtn: () => openCraft(),
    invBtn: () => openInventory(),
    modeBtn: () => openModePanel(),
    modsBtn: () => openMods(),
    modsBtnStart: () => openMods(),
    mpBtn: () => openSala(),
    camBtn: toggleCamera,
    voxelBtn: () => { toggleVoxelScatter(); updateMenuStatus(); },
    linkBtn: toggleLink,
    soundBtn: toggleSound,
    pauseBtn: togglePause,
    appleBtn: () => eatApple(),
    menuClose: closeAllPanels,
    craftClose: closeAllPanels,
    invClose: closeAllPanels,
    modeClose: closeAllPanels,
    chestClose: closeAllPanels,
    modsClose: closeAllPanels,
    confirmNo: closeAllPanels,
    confirmYes: answerConfirm,
  };
  for (const id of Object.keys(CLICKS)) onClick($(id), CLICKS[id]);
  // A click on the dimmed backdrop, not on the box inside it, closes.
  for (const id of PANEL_IDS) {
    const panel = $(id);
    if (panel) panel.addEventListener('click', (ev) => { if (ev.target === panel) closeAllPanels(); });
  }
  for (const el of document.querySelectorAll('[data-quality-btn]')) onClick(el, nextQuality);
  for (const el of document.querySelectorAll('[data-select]')) onClick(el, () => selectBlock(el.getAttribute('data-select')));
  for (const el of document.querySelectorAll('[data-mode-card]')) onClick(el, () => setGameMode(el.getAttribute('data-mode-card'), true));
  for (const el of document.querySelectorAll('[data-start-mode]')) onClick(el, () => setGameMode(el.getAttribute('data-start-mode'), false));
  wireCraftPanel();
  wireInventoryPanel();
  wireChestPanel();
  wireGameFiles();
  wireModsPanel();
  wireModFiles();
  wireRoomControls();
  window.addEventListener('resize', updateCompact);
  window.addEventListener('orientationchange', () => setTimeout(updateCompact, 80));
}

function onClick(el, fn) {
  if (el) el.addEventListener('click', fn);
}

function pressPlay() {
  ensureAudio();
  if (fallback2D && !force2D) leave2D();
  startGame();
  document.body.classList.add('playing');
  $('overlay').classList.add('hidden');
  updateTocarBtn();
  updateContext();
  if (!hasOcarina) toast(START_TOAST_QUEST, 4600);
  else toast('🎮 Bom jogo, ' + playerName + '!', 2400);
  sfx('quest');
}

// The start screen is also the help; the game runs on behind it.
function showHelp() {
  closeAllPanels();
  $('overlay').classList.remove('hidden');
}

// Mode, quality, mods and any room stay; the stored world and progress go.
function restartWorld() {
  try { localStorage.removeItem(EDITS_KEY); } catch (e) { /* nothing stored */ }
  clearProgress();
  resetGame();
  toast('🌍 Mundo novo criado! O instrumento 🎵 está no pedestal de novo.', 3600);
  sfx('quest');
}

function toggleLink() {
  if (!hasOcarina) return;
  setLink(!isLink);
  sfx('transform');
  spawnParticles(player.x, player.y + 1.2, player.z, 26, ['#ffd23f', '#7fe388', '#ffffff'], 3, 0.12, 3, 1);
  toast(isLink ? '🎵 Você virou o Link de novo!' : '🧍 Voltou ao normal (o instrumento continua com você 🎵).', 3200);
  updateLinkBtn();
  updateMenuStatus();
}

function toggleSound() {
  setSoundOn(!soundOn);
  $('soundBtn').textContent = soundOn ? '🔊 Som ligado' : '🔇 Som desligado';
  if (soundOn) sfx('pop');
}

function togglePause() {
  setPaused(!paused);
  $('pauseBtn').textContent = paused ? '▶ Continuar' : '⏸ Pausar';
  toast(paused ? '⏸ Jogo pausado.' : '▶ Jogo continuando!', 2000);
  closeAllPanels();
}
