// Starting 3D (`initGL`, `initGLSteps`): the context with the programs of
// the first frame, then what every new context needs around it: a fresh
// shadow map, the atlas, and fresh chunk buffers with every loaded chunk
// meshed again. Also which programs a frame draws with (`passSwitches`).

import { runAtOnce } from '../base/slices.js';
import { effQuality, realisticModOn, effMods } from '../base/settings.js';
import { atlasFromPicture } from './atlas-worker.js';
import { renewChunkBuffers } from './chunk-buffers.js';
import { initContextSteps, uploadAtlas, prepareMainPrograms } from './gl.js';
import { dropShadow } from './shadow.js';

const CHUNK_BUFFERS = 9; // spare buffers per free list: the whole window
// The switches of each look: the water's quality and the ultra paths.
const LEVELS = {
  leve: { WATER_QUALITY: 0, ULTRA: 0 },
  bonito: { WATER_QUALITY: 1, ULTRA: 0 },
  ultra: { WATER_QUALITY: 2, ULTRA: 1 },
};

const BLOCK_MODES = { rainbow: 1, candy: 2 };

// The switches of each pass of a frame drawn now: the sky backdrop, the
// opaque chunks (reading the sun's shadow map when `shadows`), the water,
// and the rest (the frame's dynamic mesh). The realistic mod gives the
// ultra look at any quality.
export function passSwitches(shadows) {
  const level = LEVELS[realisticModOn() ? 'ultra' : effQuality()] || LEVELS.bonito;
  const look = { ...level, BLOCK_MODE: BLOCK_MODES[effMods && effMods.blocks] || 0 };
  return {
    sky: { ...look, SKY: 1 }, opaque: { ...look, SHADOWS: shadows ? 1 : 0 }, water: { ...level, WATER_PASS: 1 }, rest: look,
  };
}

// size: the drawing buffer's first { w, h }, set before the context is made.
// atlasLater: the atlas is being painted aside and comes through
// uploadAtlas before the first frame; else it is painted here and now.
export function initGL(size, atlasLater) {
  return runAtOnce(initGLSteps(size, atlasLater));
}

// initGL as a sequence that pauses between the probe and the game's own context.
export function* initGLSteps(size, atlasLater) {
  const passes = passSwitches(false);
  if (!(yield* initContextSteps(size, passes.opaque))) return false;
  // The first frame's other programs, built while the GPU has nothing else
  // queued: asking whether one linked waits for all the work before it.
  yield;
  prepareMainPrograms(Object.values(passes));
  dropShadow();
  if (!atlasLater) uploadAtlas(atlasFromPicture(null));
  // Fresh spare buffers; every loaded chunk is meshed again into this context.
  renewChunkBuffers(CHUNK_BUFFERS);
  return true;
}
