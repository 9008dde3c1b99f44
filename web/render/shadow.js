// Sun shadows for "ultra": the packed-depth map drawn from the sun (`shadowOK`,
// `shadowRes`, `shadowTex`, `shadowMVPNow`, `sunDirNow`); `initShadow` once per GL
// context, on the first frame in "ultra" (`ensureShadow`), `renderShadowMap` per
// frame, and the sun's matrix `matOrthoMVP`.

import { hour } from '../base/clock.js';
import { gl, VERTEX_BYTES, prog } from './gl.js';
import { compileShaderOn } from './programs.js';
import { loadedChunks } from '../world/chunks.js';

const SHADOW_SIZES = [2048, 1024];     // the second only when the first framebuffer fails
const SUN_DISTANCE = 60;               // from the map's centre to the sun's eye
const SHADOW_HALF = 34;                // the map covers 68 x 68 units across the sun's view
const SHADOW_NEAR = 1;
const SHADOW_FAR = 140;
const SUN_MIN_UP = 0.25;               // the sun never shines flatter than this
const SUN_NORTH = -0.55;               // and always leans toward the north
const SUN_DIR_START = [0.5, 0.8, -0.3];

export let shadowOK = false;
export let shadowRes = 1024;
export let shadowTex = null;
let shadowFBO = null;
let shadowDepthRB = null;
let depthProg = null;
let shadowGL = null;                   // the context the objects above belong to
export let shadowMVPNow = null;
export let sunDirNow = SUN_DIR_START.slice();

// Position only; the depth lands in 0-1 and is packed into four 8-bit channels
// because plain WebGL1 has no depth textures.
const DEPTH_VS = `
precision mediump float;
attribute vec3 aPos;
uniform mat4 uMVP;
varying float vDepth;
void main() {
  vec4 p = uMVP * vec4(aPos, 1.0);
  vDepth = p.z / p.w * 0.5 + 0.5;
  gl_Position = p;
}
`;

const DEPTH_FS = `
precision mediump float;
varying float vDepth;
void main() {
  float z = clamp(vDepth, 0.0, 1.0);
  gl_FragColor = vec4(z, fract(255.0 * z), fract(65025.0 * z), fract(16581375.0 * z));
}
`;

// A new context has no map: only "ultra" draws one, so it is set up on the
// first frame that needs it rather than in the start-up (about 50 ms there).
export function dropShadow() {
  releaseShadowObjects();
  shadowOK = false;
  shadowGL = null;
}

// Sets the map up in the current context unless it was tried there already.
export function ensureShadow() {
  if (gl && shadowGL !== gl) initShadow();
}

// Never throws: any failure leaves shadows off and the rest of the renderer as it was.
function initShadow() {
  shadowOK = false;
  try {
    releaseShadowObjects();
    shadowGL = gl;
    const vs = compileShaderOn(gl, gl.VERTEX_SHADER, DEPTH_VS);
    const fs = compileShaderOn(gl, gl.FRAGMENT_SHADER, DEPTH_FS);
    const p = gl.createProgram();
    gl.attachShader(p, vs);
    gl.attachShader(p, fs);
    gl.linkProgram(p);
    gl.deleteShader(vs);  // freed with the program
    gl.deleteShader(fs);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS)) { gl.deleteProgram(p); return; }
    depthProg = p;
    depthProg.aPos = gl.getAttribLocation(p, 'aPos');
    depthProg.uMVP = gl.getUniformLocation(p, 'uMVP');
    for (const size of SHADOW_SIZES) {
      if (makeShadowTarget(size)) {
        shadowRes = size;
        shadowOK = true;
        break;
      }
    }
  } catch (e) {
    shadowOK = false;
  } finally {
    try {
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.activeTexture(gl.TEXTURE0);
    } catch (e) { /* the context is gone */ }
  }
}

// Texture, depth renderbuffer and framebuffer of one size; true when complete.
// A failed size leaves nothing behind.
function makeShadowTarget(size) {
  // Unit 1 is the map's own, so the atlas on unit 0 stays bound.
  gl.activeTexture(gl.TEXTURE1);
  shadowTex = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, shadowTex);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  shadowDepthRB = gl.createRenderbuffer();
  gl.bindRenderbuffer(gl.RENDERBUFFER, shadowDepthRB);
  gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, size, size);
  shadowFBO = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, shadowFBO);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, shadowTex, 0);
  gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, shadowDepthRB);
  const complete = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
  if (complete) {
    // Until the first map is drawn nothing casts (the farthest depth everywhere).
    gl.clearColor(1, 1, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
  }
  gl.bindRenderbuffer(gl.RENDERBUFFER, null);
  if (!complete) releaseShadowTarget();
  gl.activeTexture(gl.TEXTURE0);
  return complete;
}

// Objects of an earlier set-up still alive in this context are deleted; those
// of a lost or other context are simply dropped (isX calls raise no error).
function releaseShadowObjects() {
  if (shadowGL === gl && gl && !gl.isContextLost()) {
    if (shadowFBO && gl.isFramebuffer(shadowFBO)) gl.deleteFramebuffer(shadowFBO);
    if (shadowDepthRB && gl.isRenderbuffer(shadowDepthRB)) gl.deleteRenderbuffer(shadowDepthRB);
    if (shadowTex && gl.isTexture(shadowTex)) gl.deleteTexture(shadowTex);
    if (depthProg && gl.isProgram(depthProg)) gl.deleteProgram(depthProg);
  }
  shadowTex = shadowFBO = shadowDepthRB = depthProg = null;
}

function releaseShadowTarget() {
  gl.deleteFramebuffer(shadowFBO);
  gl.deleteRenderbuffer(shadowDepthRB);
  gl.deleteTexture(shadowTex);
  shadowTex = shadowFBO = shadowDepthRB = null;
}

// From east at six in the morning over the south to west at six in the evening.
function sunDirection(h) {
  const a = (h - 6) / 12 * Math.PI;
  const d = [Math.cos(a), Math.max(SUN_MIN_UP, Math.sin(a)), SUN_NORTH];
  const len = Math.hypot(d[0], d[1], d[2]);
  return [d[0] / len, d[1] / len, d[2] / len];
}

// Draws the loaded chunks' opaque meshes from the sun around center; leaves
// the default framebuffer and the main program bound (the caller restores the viewport).
export function renderShadowMap(center) {
  const d = sunDirection(hour);
  sunDirNow = d;
  const eye = { x: center.x + SUN_DISTANCE * d[0], y: center.y + SUN_DISTANCE * d[1], z: center.z + SUN_DISTANCE * d[2] };
  shadowMVPNow = matOrthoMVP(eye, center, SHADOW_HALF);
  gl.bindFramebuffer(gl.FRAMEBUFFER, shadowFBO);
  gl.viewport(0, 0, shadowRes, shadowRes);
  gl.clearColor(1, 1, 1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.disable(gl.BLEND);
  gl.useProgram(depthProg);
  gl.uniformMatrix4fv(depthProg.uMVP, false, shadowMVPNow);
  gl.enableVertexAttribArray(depthProg.aPos);
  for (const key of Object.keys(loadedChunks)) {
    const buf = loadedChunks[key].solidBuf;
    if (!buf || buf.count === 0) continue;
    gl.bindBuffer(gl.ARRAY_BUFFER, buf.vbo);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, buf.ibo);
    gl.vertexAttribPointer(depthProg.aPos, 3, gl.FLOAT, false, VERTEX_BYTES, 0);
    gl.drawElements(gl.TRIANGLES, buf.count, buf.big ? gl.UNSIGNED_INT : gl.UNSIGNED_SHORT, 0);
  }
  gl.enable(gl.BLEND);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.useProgram(prog);
}

// A look-at from eye to target times an orthographic projection (half-size
// half across, depth 1-140 from the eye), column-major.
function matOrthoMVP(eye, target, half) {
  const unit = (v) => { const l = Math.hypot(v[0], v[1], v[2]) || 1; return [v[0] / l, v[1] / l, v[2] / l]; };
  const b = unit([eye.x - target.x, eye.y - target.y, eye.z - target.z]);
  const r = unit([b[2], 0, -b[0]]);
  const u = [b[1] * r[2], b[2] * r[0] - b[0] * r[2], -b[1] * r[0]];
  const e = [eye.x, eye.y, eye.z];
  const dot = (a, v) => a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
  const zs = -2 / (SHADOW_FAR - SHADOW_NEAR), zo = -(SHADOW_FAR + SHADOW_NEAR) / (SHADOW_FAR - SHADOW_NEAR);
  const s = 1 / half;
  // Rows of projection x view.
  const rows = [
    [r[0] * s, r[1] * s, r[2] * s, -dot(r, e) * s],
    [u[0] * s, u[1] * s, u[2] * s, -dot(u, e) * s],
    [b[0] * zs, b[1] * zs, b[2] * zs, -dot(b, e) * zs + zo],
    [0, 0, 0, 1],
  ];
  const m = new Array(16);
  for (let col = 0; col < 4; col++) for (let row = 0; row < 4; row++) m[col * 4 + row] = rows[row][col];
  return m;
}
