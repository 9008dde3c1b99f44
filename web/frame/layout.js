// Page layout switches: the short-landscape "compact" class and the
// full-screen / turned-page toggle (toggleRotate, updateCompact).

function updateCompact() {
  let h = window.innerHeight, w = window.innerWidth;
  if (document.body.classList.contains('rotated')) { const t = h; h = w; w = t; }
  document.body.classList.toggle('compact', h < 500 && w > h);
}

function toggleRotate() {
  ensureAudio();
  const body = document.body;
  if (document.fullscreenElement || document.webkitFullscreenElement) {
    const exit = document.exitFullscreen || document.webkitExitFullscreen;
    if (exit) { try { const p = exit.call(document); if (p && p.catch) p.catch(() => {}); } catch (e) { /* already left */ } }
    body.classList.remove('rotated');
    return;
  }
  const root = document.documentElement;
  const request = root.requestFullscreen || root.webkitRequestFullscreen;
  const turnPage = () => {
    body.classList.toggle('rotated');
    toast(body.classList.contains('rotated') ? '⛶ Jogo deitado! Vire o celular de lado.' : '⛶ Jogo em pé de novo.', 2800);
    setTimeout(updateCompact, 60);
  };
  if (!request) { turnPage(); return; }
  const inFullScreen = () => {
    try {
      if (screen.orientation && screen.orientation.lock) {
        const p = screen.orientation.lock('landscape');
        if (p && p.catch) p.catch(() => {});
      }
    } catch (e) { /* orientation lock refused */ }
    toast('⛶ Tela cheia! Segure o celular deitado pra jogar.', 3200);
    setTimeout(updateCompact, 120);
  };
  let result;
  try { result = request.call(root); } catch (e) { turnPage(); return; }
  if (result && typeof result.then === 'function') result.then(inFullScreen, turnPage);
  else inFullScreen();
}
