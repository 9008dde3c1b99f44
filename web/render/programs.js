// Building programs on a given context: `compileShaderOn`, `buildProgram`
// (one main program from the shader text with its switches), `programFrom`,
// which keeps each main program built in a context's cache, builds it when
// first asked and, when a program cannot be built there, gives the nearest
// simpler one that can; and `setUniforms`.

import { ATTRIBUTES, UNIFORMS, shaderSources, switchesKey } from './shader.js';

// What a program that failed to build is drawn with instead, tried in
// order: the same pass one level lower, and last without block colouring.
const LOWER_LEVEL = [
  { ULTRA: 0, SHADOWS: 0, WATER_QUALITY: 1 },
  { ULTRA: 0, SHADOWS: 0, WATER_QUALITY: 0 },
  { ULTRA: 0, SHADOWS: 0, WATER_QUALITY: 0, BLOCK_MODE: 0 },
];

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

// The main program with these switches, linked on context g, with its
// uniform locations (`uni`) looked up once and its switches kept.
export function buildProgram(g, switches) {
  const { vs, fs } = shaderSources(switches);
  const v = compileShaderOn(g, g.VERTEX_SHADER, vs);
  const f = compileShaderOn(g, g.FRAGMENT_SHADER, fs);
  const p = g.createProgram();
  g.attachShader(p, v);
  g.attachShader(p, f);
  ATTRIBUTES.forEach((name, loc) => g.bindAttribLocation(p, loc, name));
  g.linkProgram(p);
  // Freed with the program.
  g.deleteShader(v);
  g.deleteShader(f);
  if (!g.getProgramParameter(p, g.LINK_STATUS)) {
    const log = String(g.getProgramInfoLog(p) || '');
    g.deleteProgram(p);
    throw new Error('LINK:' + log.slice(0, 140));
  }
  p.switches = { ...switches };
  p.uni = {};
  for (const name of Object.keys(UNIFORMS)) p.uni[name] = g.getUniformLocation(p, name);
  return p;
}

// The program for these switches from cache (a Map of the context's
// programs, failures kept as null so nothing is tried twice), built when
// first asked. onFailure(message) hears of each program that cannot be
// built; the error of the last try is thrown when none of the simpler
// ones builds either.
export function programFrom(g, cache, switches, onFailure) {
  let lastError = null;
  for (const fallback of [{}, ...LOWER_LEVEL]) {
    const s = { ...switches, ...fallback };
    const key = switchesKey(s);
    if (!cache.has(key)) {
      try {
        cache.set(key, buildProgram(g, s));
      } catch (e) {
        cache.set(key, null);
        lastError = e;
        onFailure(String((e && e.message) || e));
      }
    }
    const p = cache.get(key);
    if (p) return p;
  }
  throw lastError || new Error('no program');
}

// Sets values (uniform name -> number or array) on program p, which must be
// in use; a uniform the program does not read, or already holds that value
// from an earlier call, is passed over: most stay the same from frame to
// frame, and every call costs the page's thread.
export function setUniforms(g, p, values) {
  const held = p.held || (p.held = {});
  for (const name of Object.keys(values)) {
    const loc = p.uni[name];
    if (!loc) continue;
    const v = values[name];
    if (!hold(held, name, v)) continue;
    switch (UNIFORMS[name]) {
      case 'mat4': g.uniformMatrix4fv(loc, false, v); break;
      case 'vec3': g.uniform3f(loc, v[0], v[1], v[2]); break;
      case 'vec2': g.uniform2f(loc, v[0], v[1]); break;
      case 'int': g.uniform1i(loc, v); break;
      default: g.uniform1f(loc, v);
    }
  }
}

// Notes v as the value of name in held; false when it was that already.
// Arrays are copied (callers refill theirs).
function hold(held, name, v) {
  const was = held[name];
  if (typeof v === 'number') {
    if (was === v) return false;
    held[name] = v;
    return true;
  }
  if (was && was.length === v.length) {
    let same = true;
    for (let k = 0; k < v.length; k++) if (was[k] !== v[k]) { same = false; was[k] = v[k]; }
    return !same;
  }
  held[name] = Array.from(v);
  return true;
}
