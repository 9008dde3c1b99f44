// Stand-ins for functions that later parts of the game replace: each goes
// away when the file that really owns it arrives.

function ensureAudio() {}

function toast(msg, ms) {
  const el = $('toast');
  if (!el) return;
  el.textContent = msg;
  el.classList.add('show');
  clearTimeout(toast.timer);
  toast.timer = setTimeout(() => el.classList.remove('show'), ms || 2800);
}

function init() {
  updateCompact();
  window.addEventListener('resize', updateCompact);
  window.addEventListener('orientationchange', () => setTimeout(updateCompact, 80));
  for (const id of ['rotateBtn', 'rotateBtn2']) { const b = $(id); if (b) b.addEventListener('click', toggleRotate); }
}
