// Starting 3D (`initGL`, `initGLSteps`): the context with the first frame's
// program, then what every new context needs around it: a fresh shadow
// map, the atlas, and fresh chunk buffers with every loaded chunk meshed
// again. Also the programs a frame draws with (`levelSwitches`).

import { runAtOnce } from '../base/slices.js';
import { effQuality, realisticModOn } from '../base/settings.js';
import { atlasFromPicture } from './atlas-worker.js';
import { renewChunkBuffers } from './chunk-buffers.js';
import { initContextSteps, uploadAtlas } from './gl.js';
import { dropShadow } from './shadow.js';

const CHUNK_BUFFERS = 9; // spare buffers per free list: the whole window
// The switches of each look: the water's quality and the ultra paths.
const LEVELS = {
  leve: { WATER_QUALITY: 0, ULTRA: 0 },
  bonito: { WATER_QUALITY: 1, ULTRA: 0 },
  ultra: { WATER_QUALITY: 2, ULTRA: 1 },
};

// The look drawn now: the realistic mod gives the ultra look at any quality.
export function levelSwitches() {
  return LEVELS[realisticModOn() ? 'ultra' : effQuality()] || LEVELS.bonito;
}

// size: the drawing buffer's first { w, h }, set before the context is made.
// atlasLater: the atlas is being painted aside and comes through
// uploadAtlas before the first frame; else it is painted here and now.
export function initGL(size, atlasLater) {
  return runAtOnce(initGLSteps(size, atlasLater));
}

// initGL as a sequence that pauses between the probe and the game's own context.
export function* initGLSteps(size, atlasLater) {
  if (!(yield* initContextSteps(size, levelSwitches()))) return false;
  dropShadow();
  if (!atlasLater) uploadAtlas(atlasFromPicture(null));
  // Fresh spare buffers; every loaded chunk is meshed again into this context.
  renewChunkBuffers(CHUNK_BUFFERS);
  return true;
}
