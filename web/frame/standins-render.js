// Stand-ins for the renderer (GL context, meshing, camera and frame drawing,
// 2D fallback) until web/render and web/scene bring the real ones; this file
// and its line in script-order.txt go away then.
//
// What the frame and world code rely on:
// - `gl` (context or null; the frame sets it to null when 3D fails or the
//   context is lost), `glDiag` (text; " | init:" + reason may be appended).
// - `initGL()` -> true when 3D is ready; false at once when `force2D`
//   (declared in web/frame/init.js). Exceptions are caught by the caller.
// - `render()` draws one frame (WebGL, or render2D while `fallback2D`); it
//   calls `rebuildMesh()` first while `meshDirty` is set.
// - `rebuildMesh()`: `updateLoadedChunk(false)`, then rebuilds every chunk
//   entry of `loadedChunks` (a plain object, chunkKey -> { cx, cz, dirty,
//   solidBuf, waterBuf, torches }) that is dirty or has no buffers, taking
//   buffers from `worldBufs` / `waterBufs` (declared in web/world/chunks.js;
//   initGL refills them); then `meshDirty` = false.
// - `uploadBuffer(buf, builder)` and `new MeshBuilder()`: freeChunkBuffers
//   empties a leaving chunk's buffers with them when `gl` is set.
// - `ensureFallbackCanvas()` creates/shows the 2D canvas "game2d"; the frame
//   hides it with style.display = 'none' when 3D comes back.
// - Camera state `camYaw`, `camPitch`, `camMode`: a new game sets them.
// - window.__tramo.bufferCounts() reports solidBuf.count * 2 / 3 (quads are
//   4 vertices, 6 indices) or -1 without a buffer.

let gl = null;
let glDiag = '';
let camYaw = 0.6;
let camPitch = 0.12;
let camMode = 'first';

function initGL() {
  if (force2D) { glDiag = 'forcado ?semwebgl=1'; return false; }
  glDiag = 'sem renderizador ainda';
  return true;
}

function render() {
  if (meshDirty) rebuildMesh();
}

function rebuildMesh() {
  updateLoadedChunk(false);
  for (const key of Object.keys(loadedChunks)) loadedChunks[key].dirty = false;
  meshDirty = false;
}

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
}
