// The WebGL context and its programs: `canvas`, `gl`, `glDiag`, `prog` (the
// main program in use, one of a cache built per context, see programs.js)
// with `useMainProgram`; `initContextSteps` (probe, the game's context, its
// first program and fixed state); the atlas texture; and the GPU buffer
// records ({vbo, ibo, count, big, vao}) with `makeBuffer`, `uploadBuffer`,
// `drawBuffer`. The whole start of 3D is start-gl.js's `initGL`.

import { $ } from '../base/base.js';
import { force2D } from '../base/settings.js';
import { toast } from '../base/toast.js';
import { VERTEX_FLOATS } from './meshbuilder.js';
import { buildProgram, programFrom } from './programs.js';
import { ATTRIBUTES, switchesKey } from './shader.js';

export let canvas = null;
export let gl = null;
export let prog = null;
export let glDiag = '';
export let dynBuf = null;
export let glGeneration = 0; // counts contexts made ready: buffers of an older one are stale
// The main programs of the current context by their switches (see programs.js).
let programCache = new Map();

const GL_TYPES = ['webgl', 'experimental-webgl', 'webgl2'];
const GL_ATTR_SETS = [
  { antialias: false, alpha: false, depth: true, stencil: false, preserveDrawingBuffer: false },
  { antialias: false, alpha: false },
  null, // the browser's defaults
];
export const VERTEX_BYTES = VERTEX_FLOATS * 4;
const ATTRIBUTE_OFFSETS = { aPos: [3, 0], aUV: [2, 12], aCol: [4, 20], aLight: [1, 36] }; // floats, byte offset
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
// canvas is never locked to a context type that turns out not to work. The
// program built there is the one the first frame needs.
function probeGL(switches) {
  const notes = [];
  for (const type of GL_TYPES) {
    for (let set = 0; set < GL_ATTR_SETS.length; set++) {
      const test = document.createElement('canvas');
      test.width = 64;
      test.height = 64;
      const g = getContextSafe(test, type, GL_ATTR_SETS[set]);
      if (!g) { notes.push(type + '/' + set + ':null'); continue; }
      try {
        buildProgram(g, switches);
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

// The probe, then the game canvas's own context with the first program
// (switches: those of the first frame's opaque pass) and the fixed state;
// false with glDiag saying why. size: the drawing buffer's first { w, h },
// set before the context is made (resizing it afterwards costs software
// WebGL more than making it). It pauses between the probe and the game's
// own context (making a context is the costly part of each).
export function* initContextSteps(size, switches) {
  if (force2D) { glDiag = 'forcado ?semwebgl=1'; gl = null; return false; }
  const found = probeGL(switches);
  if (!found) { gl = null; return false; }
  yield;
  // The game canvas gets the first type and attributes that worked on the probe.
  canvas = $('game');
  if (canvas && size) resizeCanvas(size.w, size.h);
  const g = canvas ? getContextSafe(canvas, found.type, found.attrs) : null;
  if (!g) { glDiag += ' | canvas-do-jogo:null'; gl = null; return false; }
  let p;
  try {
    p = buildProgram(g, switches);
  } catch (e) {
    glDiag += ' | ' + String(e && e.message || e).slice(0, 120);
    gl = null;
    return false;
  }
  gl = g;
  // This context's programs, the first one among them.
  programCache = new Map([[switchesKey(switches), p]]);
  prog = p;
  gl.useProgram(prog);
  gl.uintIndices = !!(typeof WebGL2RenderingContext !== 'undefined' && gl instanceof WebGL2RenderingContext)
    || !!gl.getExtension('OES_element_index_uint');
  // Depth test and alpha blending on, no face culling.
  gl.enable(gl.DEPTH_TEST);
  gl.depthFunc(gl.LEQUAL);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  gl.disable(gl.CULL_FACE);
  dynBuf = makeBuffer();
  glGeneration++;
  return true;
}

// Makes the main program with these switches the one in use (built when
// first needed; one that cannot be built is noted in glDiag once and drawn
// with the nearest simpler one, and the player hears of it once) and returns it.
export function useMainProgram(switches) {
  // A lost context draws nothing until it is dropped: nothing is built in
  // it, and nothing failing there counts against a program.
  if (gl.isContextLost()) return prog;
  const p = programFrom(gl, programCache, switches, noteProgramFailure);
  if (p !== prog) {
    prog = p;
    gl.useProgram(p);
  }
  return p;
}

// Builds the main programs with these switches now, unless built already.
export function prepareMainPrograms(list) {
  if (gl.isContextLost()) return;
  for (const switches of list) programFrom(gl, programCache, switches, noteProgramFailure);
}

let programFailureTold = false;

function noteProgramFailure(message) {
  noteGLFailure(message.slice(0, 120));
  if (programFailureTold) return;
  programFailureTold = true;
  toast('🌟 Seu aparelho não consegue desenhar esse visual inteirinho — mostrei o mais bonito que ele aguenta!', 5200);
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

// The buffer's vertices as the four attributes, at the locations every
// main program binds them to, and its indices.
function bindLayout(buf) {
  gl.bindBuffer(gl.ARRAY_BUFFER, buf.vbo);
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, buf.ibo);
  ATTRIBUTES.forEach((name, loc) => {
    const [size, offset] = ATTRIBUTE_OFFSETS[name];
    gl.enableVertexAttribArray(loc);
    gl.vertexAttribPointer(loc, size, gl.FLOAT, false, VERTEX_BYTES, offset);
  });
}
