// The chunks' GPU buffers. Spare ones are made with a context and taken
// when a chunk is meshed; a chunk leaving the window gives its back.

import { gl, uploadBuffer, makeBuffer } from './gl.js';
import { MeshBuilder } from './meshbuilder.js';
import { forgetChunkBuffers } from '../world/chunks.js';

let worldBufs = [];
let waterBufs = [];

// Empties the chunk's buffers and returns them to the free lists.
export function freeChunkBuffers(e) {
  if (gl) {
    if (e.solidBuf) { uploadBuffer(e.solidBuf, new MeshBuilder()); worldBufs.push(e.solidBuf); }
    if (e.waterBuf) { uploadBuffer(e.waterBuf, new MeshBuilder()); waterBufs.push(e.waterBuf); }
  }
  e.solidBuf = null;
  e.waterBuf = null;
}

// A new GL context: fresh spare buffers, and every loaded chunk is meshed
// again into it.
export function renewChunkBuffers(spares) {
  worldBufs = [];
  waterBufs = [];
  for (let k = 0; k < spares; k++) { worldBufs.push(makeBuffer()); waterBufs.push(makeBuffer()); }
  forgetChunkBuffers();
}

// A spare buffer for a chunk's solid or water mesh, or a new one.
export function takeChunkBuffer(water) {
  return (water ? waterBufs : worldBufs).pop() || makeBuffer();
}
