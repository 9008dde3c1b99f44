// One frame of the 3D view (`render`): canvas size, re-meshing, camera, the
// shadow pass, sky, opaque chunks, water, and the dynamic mesh rebuilt every
// frame (sky objects, glows, creatures, players, drops, aim, particles).

import { clamp } from '../base/base.js';
import { started, dprScale, timeNow } from '../base/clock.js';
import { fallback2D, effQuality, gameMode } from '../base/settings.js';
import {
  gl, canvas, prog, drawBuffer, uploadBuffer, dynBuf, resizeCanvas, glGeneration, makeBuffer, useMainProgram,
} from '../render/gl.js';
import { MeshBuilder } from '../render/meshbuilder.js';
import { rebuildMesh, pushBoxTo } from '../render/mesher.js';
import { setUniforms } from '../render/programs.js';
import {
  ensureShadow, shadowOK, renderShadowMap, shadowRes, sunDirNow, shadowMVPNow, shadowTex,
} from '../render/shadow.js';
import { passSwitches } from '../render/start-gl.js';
import { raycastAim, breakProgress } from './aim.js';
import { drawAnimal } from './animal-figures.js';
import { birds, activeBirdCount, drawBird } from './birds.js';
import {
  frameCamera, setCamPos, orbitCentre, setLastMVP, matMVP, setViewSize, lastMVP,
} from './camera.js';
import { cssSize } from './css-size.js';
import { dayFactor } from './daylight.js';
import { drawOcarina, colourWithAlpha } from './figures.js';
import { render2D } from './map2d.js';
import { drawParticles, spawnParticles } from './particles.js';
import { updateNameTags, drawRemote, drawLocalPlayer } from './player-view.js';
import { remotes } from './remote-figures.js';
import { SKY_UNDERWATER, skyColors, pushSkyBackdrop, pushSkyObjects } from './sky.js';
import { weather, drawMotesAndRain } from './weather.js';
import { animals } from '../sim/animals.js';
import { drops } from '../sim/drops.js';
import { hasOcarina } from '../sim/instrument.js';
import { camMode } from '../sim/look.js';
import { player } from '../sim/player.js';
import { formNow } from '../sim/water.js';
import { ITEM_COLOR } from '../world/catalogue.js';
import { meshDirty, loadedChunks, inLoadedChunk } from '../world/chunks.js';
import { ocarinaPos } from '../world/generation.js';
import { waterSurfaceAt, groundHeight } from '../world/voxels.js';

const DPR_CAP = 2;
const DPR_CAP_COARSE = { ultra: 1.6 };  // else 1 on coarse pointers
const LEVE_DPR = 0.7;
const FOG = {
  near: { leve: 18, bonito: 26, ultra: 34 },
  far: { leve: 44, bonito: 60 },
  underwaterNear: 1.5,
  underwaterFar: { leve: 15, other: 22 },
};
const AIM_COLOR = [1, 1, 1, 0.18];
const SHADOW_MIN_DAY = 0.04;            // no sun shadows drawn at a lower day factor
const DROP_TURN = { yaw: 0, pitch: 0.4 }; // scratch: the yaw is each drop's own

// Room for a frame with figures, animals and birds before the lists grow.
const DYN_START_QUADS = 4096;
const SKY_QUADS = 2;                    // the backdrop's two walls

let coarsePointerQuery = null;
// The uniform values of the frame being drawn, and its number: a program
// given this frame's values is marked with it.
const frameUniforms = {};
let frameNumber = 0;
// The frame's meshes, kept from frame to frame and only refilled: fresh
// arrays every frame cost more to allocate and collect than to fill.
let dynBuilder = null;
let skyBuilder = null;
let skyBuf = null;

export function render() {
  if (fallback2D || !gl) { render2D(); return; }
  const q = effQuality();
  sizeCanvas(q);
  if (meshDirty) rebuildMesh();
  const { eye, target } = frameCamera();
  setCamPos(eye);
  const df = dayFactor();
  // The sun's depth map, around the player (or the orbit before the start).
  if (q === 'ultra') ensureShadow();
  if (q === 'ultra' && shadowOK && df > SHADOW_MIN_DAY) {
    const c = started && player ? { x: player.x, y: player.y + 2, z: player.z }
      : { x: orbitCentre().x, y: 8, z: orbitCentre().z };
    renderShadowMap(c);
    gl.viewport(0, 0, canvas.width, canvas.height);
  }
  const underwater = cameraUnderwater(eye);
  const sc = underwater ? SKY_UNDERWATER : skyColors();
  gl.clearColor(sc.sky[0], sc.sky[1], sc.sky[2], 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  setLastMVP(matMVP(eye, target, canvas.width / canvas.height));
  setFrameUniforms(q, sc, underwater, eye, df);
  // Each pass with the program of its level and pass; the opaque chunks
  // are the only pass that reads the shadow map.
  const passes = passSwitches(q === 'ultra' && shadowOK);
  useFrameProgram(passes.sky);
  drawSkyBackdrop(sc);
  useFrameProgram(passes.opaque);
  forEachLoadedChunk((e) => drawBuffer(e.solidBuf));
  // The water without depth writes, then the frame's dynamic mesh over it.
  const b = buildDynamicMesh(q, df);
  uploadBuffer(dynBuf, b);
  gl.depthMask(false);
  useFrameProgram(passes.water);
  forEachLoadedChunk((e) => drawBuffer(e.waterBuf));
  gl.depthMask(true);
  useFrameProgram(passes.rest);
  drawBuffer(dynBuf);
  updateNameTags();
}

function forEachLoadedChunk(fn) {
  for (const key of Object.keys(loadedChunks)) fn(loadedChunks[key]);
}

// Drawing buffer = CSS size x capped pixel ratio; resized only on change.
function sizeCanvas(q) {
  const s = canvasSize(canvas, q);
  resizeCanvas(s.w, s.h);
  setViewSize(s.cssW, s.cssH);
  gl.viewport(0, 0, s.w, s.h);
}

// The drawing buffer's size for quality q: { w, h } in device pixels and
// { cssW, cssH } on the page.
export function canvasSize(cv, q) {
  const css = cssSize(cv);
  if (!coarsePointerQuery && window.matchMedia) coarsePointerQuery = window.matchMedia('(pointer: coarse)');
  const coarse = !!(coarsePointerQuery && coarsePointerQuery.matches);
  const cap = coarse ? (DPR_CAP_COARSE[q] || 1) : DPR_CAP;
  const ratio = Math.min(window.devicePixelRatio || 1, cap) * (q === 'leve' ? LEVE_DPR : 1) * dprScale;
  return {
    w: Math.max(2, Math.round(css.w * ratio)), h: Math.max(2, Math.round(css.h * ratio)),
    cssW: css.w, cssH: css.h,
  };
}

function cameraUnderwater(eye) {
  if (!started) return false;
  const surface = waterSurfaceAt(eye.x, eye.z);
  return surface > 0 && eye.y < surface - 0.04;
}

// The frame's uniform values, set on each program when the frame first
// uses it (a program keeps its own values).
function setFrameUniforms(q, sc, underwater, eye, df) {
  const u = frameUniforms;
  u.uMVP = lastMVP;
  u.uTex = 0;
  u.uAmbient = sc.ambient;
  u.uFogColor = sc.sky;
  if (underwater) {
    u.uFogNear = FOG.underwaterNear;
    u.uFogFar = q === 'leve' ? FOG.underwaterFar.leve : FOG.underwaterFar.other;
  } else {
    u.uFogNear = FOG.near[q] || FOG.near.bonito;
    u.uFogFar = q === 'ultra' ? 85 - 38 * weather.rain : (FOG.far[q] || FOG.far.bonito);
  }
  u.uDay = df * (1 - 0.75 * weather.cloud);
  u.uWet = q === 'ultra' ? weather.wet : 0;
  u.uRain = q === 'ultra' ? weather.rain : 0;
  u.uRes = [canvas.width, canvas.height];
  u.uShadowRes = shadowRes;
  u.uSunDir = sunDirNow;
  u.uCamPos = [eye.x, eye.y, eye.z];
  u.uShadowMVP = shadowMVPNow || IDENTITY4;
  u.uShadowMap = 1;
  u.uUnderwater = underwater ? 1 : 0;
  u.uTime = timeNow;
  if (shadowOK && shadowTex) {
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, shadowTex);
    gl.activeTexture(gl.TEXTURE0);
  }
  frameNumber++;
}

// The main program with these switches, with this frame's values.
function useFrameProgram(switches) {
  const p = useMainProgram(switches);
  if (p.frameNumber === frameNumber) return;
  p.frameNumber = frameNumber;
  setUniforms(gl, p, frameUniforms);
}

const IDENTITY4 = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];

// Drawn first and then forgotten by the depth buffer, so it never hides anything.
function drawSkyBackdrop(sc) {
  // After a later initGL (a restored or new context) the old buffer is stale.
  if (!skyBuf || skyBuf.generation !== glGeneration) {
    skyBuf = makeBuffer();
    skyBuf.generation = glGeneration;
  }
  if (!skyBuilder) skyBuilder = new MeshBuilder(SKY_QUADS);
  skyBuilder.clear();
  pushSkyBackdrop(skyBuilder, sc.sky);
  uploadBuffer(skyBuf, skyBuilder);
  gl.depthMask(false);
  setUniforms(gl, prog, { uAmbient: 1 });
  drawBuffer(skyBuf);
  setUniforms(gl, prog, { uAmbient: sc.ambient });
  gl.depthMask(true);
  gl.clear(gl.DEPTH_BUFFER_BIT);
}

// Everything drawn each frame besides the chunks, in drawing order. One
// builder serves every frame: its arrays are kept and only refilled.
function buildDynamicMesh(q, df) {
  if (!dynBuilder) dynBuilder = new MeshBuilder(DYN_START_QUADS);
  const b = dynBuilder;
  b.clear();
  const ultra = q === 'ultra';
  pushSkyObjects(b, q, df);
  pushOcarinaPedestal(b);
  // Blob shadows under the own figure, the animals and, above "leve", the birds.
  if (started && player && camMode === 'third' && formNow !== 'boat') {
    blobShadow(b, player.x, player.y, player.z, 0.42 * (player.size || 1));
  }
  for (const a of animals) if (inLoadedChunk(a.x, a.z)) blobShadow(b, a.x, a.y, a.z, 0.4);
  const birdCount = Math.min(birds.length, activeBirdCount());
  if (q !== 'leve') for (let i = 0; i < birdCount; i++) blobShadow(b, birds[i].x, birds[i].y, birds[i].z, 0.38, 17);
  pushGlowHalos(b, ultra);
  for (const a of animals) if (inLoadedChunk(a.x, a.z)) drawAnimal(b, a);
  for (let i = 0; i < birdCount; i++) drawBird(b, birds[i]);
  // Dropped items bob and spin.
  for (const d of drops) {
    if (!inLoadedChunk(d.x, d.z)) continue;
    DROP_TURN.yaw = 2.2 * timeNow + d.x;
    pushBoxTo(b, d.x, d.y + 0.28 + 0.07 * Math.sin(3.4 * timeNow + d.x), d.z, 0.34, 0.34, 0.34,
      colourWithAlpha(ITEM_COLOR[d.kind] || '#ffffff', 1), DROP_TURN);
  }
  for (const key of Object.keys(remotes)) {
    const r = remotes[key];
    if (inLoadedChunk(r.x, r.z)) drawRemote(b, r);
  }
  if (started) drawLocalPlayer(b);
  if (started && gameMode !== 'spectator') pushAimedBlock(b);
  drawParticles(b);
  drawMotesAndRain(b);
  return b;
}

function pushOcarinaPedestal(b) {
  if (hasOcarina || !inLoadedChunk(ocarinaPos.x, ocarinaPos.z)) return;
  const { x, z } = ocarinaPos;
  const oy = ocarinaPos.y + 0.14 * Math.sin(2.4 * timeNow);
  drawOcarina(b, x, oy, z, 1.05, 1.4 * timeNow);
  pushBoxTo(b, x, oy, z, 1.25, 1.25, 1.25, [1, 0.85, 0.3, 0.16 + 0.07 * Math.sin(4 * timeNow)], { yaw: timeNow });
  if (Math.random() < 0.35) spawnParticles(x, oy + 0.3, z, 1, ['#ffd23f', '#fff3b0'], 0.7, 0.09, -0.4, 0.9);
}

// A dark flat patch on the ground under something, fading with its height.
function blobShadow(b, x, y, z, r, maxH) {
  const gy = groundHeight(x, z);
  const limit = maxH === undefined ? 7 : maxH;
  if (y - gy > limit) return;
  const low = maxH === undefined ? 0.08 : 0.05;
  const a = clamp(0.34 - 0.035 * (y - gy), low, 0.34);
  pushBoxTo(b, x, gy + 0.03, z, 2 * r, 0.04, 2 * r, [0.05, 0.08, 0.05, a]);
}

function pushGlowHalos(b, ultra) {
  const outer = ultra ? 3.1 : 1.7, inner = ultra ? 1.15 : 0.55;
  forEachLoadedChunk((e) => {
    for (const p of e.torches || []) {
      const flicker = 0.16 + 0.035 * Math.sin(9 * timeNow + 7 * p.x + 5 * p.z);
      pushBoxTo(b, p.x, p.y, p.z, outer, outer, outer, [1, 0.72, 0.25, ultra ? flicker * 0.85 : flicker], { yaw: 0.7 * timeNow });
      pushBoxTo(b, p.x, p.y, p.z, inner, inner, inner, [1, 0.85, 0.45, ultra ? 0.42 : 0.35], { yaw: -timeNow });
    }
  });
}

function pushAimedBlock(b) {
  const hit = raycastAim();
  if (!hit) return;
  pushBoxTo(b, hit.x + 0.5, hit.y + 0.5, hit.z + 0.5, 1.02, 1.02, 1.02, AIM_COLOR);
  if (breakProgress > 0.02) {
    pushBoxTo(b, hit.x + 0.5, hit.y + 0.5, hit.z + 0.5, 1.02, 1.02, 1.02, [0.05, 0.05, 0.05, clamp(breakProgress, 0, 0.75)]);
  }
}
