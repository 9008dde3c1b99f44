// STAND-INS, minimal on purpose, for the light 2D map (a plain frame with
// the diagnosis). This whole file goes when the 2D renderer lands.

function ensureFallbackCanvas() {
  let c = $('game2d');
  if (!c) {
    c = document.createElement('canvas');
    c.id = 'game2d';
    c.setAttribute('aria-label', 'Mundo do jogo em modo leve 2D');
    c.style.cssText = 'position:absolute;inset:0;width:100%;height:100%;touch-action:none';
    $('game').after(c);
  }
  c.style.display = '';
  return c;
}

function render2D() {
  const c = ensureFallbackCanvas();
  const ctx = c.getContext('2d');
  if (!ctx) return;
  const w = Math.max(2, Math.round(c.clientWidth)), h = Math.max(2, Math.round(c.clientHeight));
  if (c.width !== w || c.height !== h) { c.width = w; c.height = h; }
  ctx.fillStyle = '#79c7e3';
  ctx.fillRect(0, 0, w, h);
  const label = '🍃 MODO LEVE 2D — erro WebGL: ' + (glDiag || '?');
  ctx.font = 'bold 11px sans-serif';
  ctx.fillStyle = 'rgba(20,32,20,.82)';
  ctx.fillRect(8, 8, ctx.measureText(label).width + 20, 26);
  ctx.fillStyle = '#fff8e8';
  ctx.fillText(label, 18, 26);
}
