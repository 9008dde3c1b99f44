// The WebGL context and its program: `canvas`, `gl`, `prog`, `glDiag`,
// `dynBuf`; `probeGL`, `initGL`, `buildProgram`, and the GPU buffer records
// ({vbo, ibo, count, big, vao}) with `makeBuffer`, `uploadBuffer`, `drawBuffer`.

import { $ } from '../base/base.js';
import { force2D } from '../base/settings.js';
import { runAtOnce } from '../base/slices.js';
import { atlasFromPicture } from './atlas-worker.js';
import { renewChunkBuffers } from './chunk-buffers.js';
import { VERTEX_FLOATS } from './meshbuilder.js';
import { VS, FS } from './shader.js';
import { dropShadow } from './shadow.js';

export let canvas = null;
export let gl = null;
export let prog = null;
export let glDiag = '';
export let dynBuf = null;
export let glGeneration = 0; // counts successful initGL calls: buffers of an older one are stale

const GL_TYPES = ['webgl', 'experimental-webgl', 'webgl2'];
const GL_ATTR_SETS = [
  { antialias: false, alpha: false, depth: true, stencil: false, preserveDrawingBuffer: false },
  { antialias: false, alpha: false },
  null, // the browser's defaults
];
const PROG_ATTRIBS = ['aPos', 'aUV', 'aCol', 'aLight'];
const PROG_UNIFORMS = [
  'uMVP', 'uShadowMVP', 'uTex', 'uAmbient', 'uFogColor', 'uFogNear', 'uFogFar', 'uTime', 'uBlockMode',
  'uWaterMode', 'uWaterQuality', 'uUnderwater', 'uUltra', 'uShadowOn', 'uDay', 'uSunDir', 'uCamPos',
  'uShadowMap', 'uWet', 'uRain', 'uRes', 'uShadowRes',
];
export const VERTEX_BYTES = VERTEX_FLOATS * 4;
const CHUNK_BUFFERS = 9; // spare buffers per free list: the whole window
const MAX_SHORT_INDICES = 60000; // first 10000 quads: their vertices stay below 40000

// ---- context -----------------------------------------------------------------

// The game runs on without 3D (a failed start, the light 2D mode).
export function dropGL() {
  gl = null;
}

// One more failure summed up in the diagnostic line.
export function noteGLFailure(text) {
  glDiag += ' | ' + text;
}

// The drawing buffer's size in device pixels, changed only when it differs.
export function resizeCanvas(w, h) {
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
}

function getContextSafe(cv, type, attrs) {
  try { return attrs ? cv.getContext(type, attrs) : cv.getContext(type); } catch (e) { return null; }
}

// Tries every type/attribute pair on a throw-away canvas, so the game's
// canvas is never locked to a context type that turns out not to work.
function probeGL() {
  const notes = [];
  for (const type of GL_TYPES) {
    for (let set = 0; set < GL_ATTR_SETS.length; set++) {
      const test = document.createElement('canvas');
      test.width = 64;
      test.height = 64;
      const g = getContextSafe(test, type, GL_ATTR_SETS[set]);
      if (!g) { notes.push(type + '/' + set + ':null'); continue; }
      try {
        buildProgram(g);
      } catch (e) {
        notes.push(type + '/' + set + ':' + String(e && e.message || e).slice(0, 90));
        continue;
      }
      glDiag = type + ' attrs' + set + ' OK ' + rendererName(g).slice(0, 60);
      const lose = g.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return { type, attrs: GL_ATTR_SETS[set] };
    }
  }
  glDiag = notes.join(' | ').slice(0, 260);
  return null;
}

function rendererName(g) {
  try {
    const info = g.getExtension('WEBGL_debug_renderer_info');
    return info ? String(g.getParameter(info.UNMASKED_RENDERER_WEBGL) || '') : '';
  } catch (e) {
    return '';
  }
}

export function compileShaderOn(g, type, src) {
  const sh = g.createShader(type);
  g.shaderSource(sh, src);
  g.compileShader(sh);
  if (!g.getShaderParameter(sh, g.COMPILE_STATUS)) {
    const log = g.getShaderInfoLog(sh) || 'shader';
    g.deleteShader(sh);
    throw new Error((type === g.VERTEX_SHADER ? 'VS:' : 'FS:') + log.slice(0, 120));
  }
  return sh;
}

function buildProgram(g) {
  const vs = compileShaderOn(g, g.VERTEX_SHADER, VS);
  const fs = compileShaderOn(g, g.FRAGMENT_SHADER, FS);
  const p = g.createProgram();
  g.attachShader(p, vs);
  g.attachShader(p, fs);
  g.linkProgram(p);
  if (!g.getProgramParameter(p, g.LINK_STATUS)) {
    throw new Error('LINK:' + String(g.getProgramInfoLog(p) || '').slice(0, 140));
  }
  return p;
}

// size: the drawing buffer's first { w, h }, set before the context is made
// (resizing it afterwards costs software WebGL more than making it).
// atlasLater: the atlas is being painted aside and comes through
// uploadAtlas before the first frame; else it is painted here and now.
export function initGL(size, atlasLater) {
  return runAtOnce(initGLSteps(size, atlasLater));
}

// initGL as a sequence that pauses between the probe and the game's own
// context (making a context is the costly part of each).
export function* initGLSteps(size, atlasLater) {
  if (force2D) { glDiag = 'forcado ?semwebgl=1'; gl = null; return false; }
  const found = probeGL();
  if (!found) { gl = null; return false; }
  yield;
  // The game canvas gets the first type and attributes that worked on the probe.
  canvas = $('game');
  if (canvas && size) resizeCanvas(size.w, size.h);
  const g = canvas ? getContextSafe(canvas, found.type, found.attrs) : null;
  if (!g) { glDiag += ' | canvas-do-jogo:null'; gl = null; return false; }
  let p;
  try {
    p = buildProgram(g);
  } catch (e) {
    glDiag += ' | ' + String(e && e.message || e).slice(0, 120);
    gl = null;
    return false;
  }
  gl = g;
  // The program in use, with its attribute and uniform locations looked up once.
  prog = p;
  gl.useProgram(prog);
  prog.attrib = {};
  for (const name of PROG_ATTRIBS) prog.attrib[name] = gl.getAttribLocation(prog, name);
  prog.uni = {};
  for (const name of PROG_UNIFORMS) prog.uni[name] = gl.getUniformLocation(prog, name);
  gl.uintIndices = !!(typeof WebGL2RenderingContext !== 'undefined' && gl instanceof WebGL2RenderingContext)
    || !!gl.getExtension('OES_element_index_uint');
  dropShadow();
  if (!atlasLater) uploadAtlas(atlasFromPicture(null));
  // Depth test and alpha blending on, no face culling.
  gl.enable(gl.DEPTH_TEST);
  gl.depthFunc(gl.LEQUAL);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  gl.disable(gl.CULL_FACE);
  // Fresh spare buffers; every loaded chunk is meshed again into this context.
  renewChunkBuffers(CHUNK_BUFFERS);
  dynBuf = makeBuffer();
  glGeneration++;
  return true;
}

// The atlas texture, with its mip levels, from the painted atlas canvas.
export function uploadAtlas(atlas) {
  const tex = gl.createTexture();
  gl.activeTexture(gl.TEXTURE0);
  gl.bindTexture(gl.TEXTURE_2D, tex);
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, atlas);
  gl.generateMipmap(gl.TEXTURE_2D);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.atlasTex = tex;
}

// ---- buffers -----------------------------------------------------------------

export function makeBuffer() {
  return { vbo: gl.createBuffer(), ibo: gl.createBuffer(), count: 0, big: false, vao: null };
}

export function uploadBuffer(buf, builder) {
  gl.bindBuffer(gl.ARRAY_BUFFER, buf.vbo);
  gl.bufferData(gl.ARRAY_BUFFER, builder.v.subarray(0, builder.n * VERTEX_FLOATS), gl.STATIC_DRAW);
  let big = builder.n > 65535;
  let indexCount = builder.indexCount;
  if (big && !gl.uintIndices) { big = false; indexCount = Math.min(indexCount, MAX_SHORT_INDICES); }
  const indices = builder.i.subarray(0, indexCount);
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, buf.ibo);
  gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, big ? indices : shortIndices(indices), gl.STATIC_DRAW);
  buf.big = big;
  buf.count = indexCount;
}

// The indices as 16-bit values, in memory kept from one upload to the next.
let shortIndexScratch = new Uint16Array(0);

function shortIndices(indices) {
  if (shortIndexScratch.length < indices.length) shortIndexScratch = new Uint16Array(Math.max(indices.length, 2 * shortIndexScratch.length));
  const out = shortIndexScratch.subarray(0, indices.length);
  out.set(indices);
  return out;
}

// Each buffer keeps its vertex layout in a vertex array object, set up at
// its first draw, so a draw is three calls instead of eleven. The default
// vertex array is bound again after every draw: uploads and the shadow pass
// set their bindings there, where they change none of the buffers' layouts.
export function drawBuffer(buf) {
  if (!buf || buf.count === 0) return;
  const arrays = vertexArrays();
  if (!arrays) {
    bindLayout(buf);
  } else if (!buf.vao) {
    buf.vao = arrays.create();
    arrays.bind(buf.vao);
    bindLayout(buf);
  } else {
    arrays.bind(buf.vao);
  }
  gl.drawElements(gl.TRIANGLES, buf.count, buf.big ? gl.UNSIGNED_INT : gl.UNSIGNED_SHORT, 0);
  if (arrays) arrays.bind(null);
}

// Vertex array objects of the current context: WebGL2's own, the WebGL1
// extension's, or null where there are none (each draw sets the layout).
// Asked again after every initGL: a restored context may be the same object,
// but the extension taken before the loss no longer works.
let vertexArraysGeneration = -1;
let vertexArraysOf = null;

function vertexArrays() {
  if (vertexArraysGeneration !== glGeneration) {
    vertexArraysGeneration = glGeneration;
    vertexArraysOf = findVertexArrays(gl);
  }
  return vertexArraysOf;
}

function findVertexArrays(g) {
  if (typeof WebGL2RenderingContext !== 'undefined' && g instanceof WebGL2RenderingContext) {
    return { create: () => g.createVertexArray(), bind: (v) => g.bindVertexArray(v) };
  }
  const ext = g.getExtension('OES_vertex_array_object');
  return ext ? { create: () => ext.createVertexArrayOES(), bind: (v) => ext.bindVertexArrayOES(v) } : null;
}

// The buffer's vertices as the program's four attributes, and its indices.
function bindLayout(buf) {
  const a = prog.attrib;
  gl.bindBuffer(gl.ARRAY_BUFFER, buf.vbo);
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, buf.ibo);
  vertexAttrib(a.aPos, 3, 0);
  vertexAttrib(a.aUV, 2, 12);
  vertexAttrib(a.aCol, 4, 20);
  vertexAttrib(a.aLight, 1, 36);
}

function vertexAttrib(loc, size, offset) {
  if (loc < 0) return;
  gl.enableVertexAttribArray(loc);
  gl.vertexAttribPointer(loc, size, gl.FLOAT, false, VERTEX_BYTES, offset);
}
