// window.__tramo: a few hooks for automated checks and the browser console.
// Members of the parts still to come are added with them.

window.__tramo = {
  state() {
    return {
      loadedCount,
      center: { cx: loadedChunk.cx, cz: loadedChunk.cz },
      chunks: Object.keys(loadedChunks),
      player: player && { x: player.x, y: player.y, z: player.z },
      inv, tools, equipped,
      fallback2D,
      camMode,
      items: INV_ORDER.length,
      edits: Object.keys(edits).length,
      quality,
      effQuality: effQuality(),
      realistic: realisticModOn(),
    };
  },
  setQuality: (level, announce, persist) => setQuality(level, announce, persist),
  teleport(x, z) {
    player.x = x;
    player.z = z;
    player.y = groundHeight(x, z);
    updateLoadedChunk(false);
    meshDirty = true;
  },
  setPos(x, y, z) {
    Object.assign(player, { x, y, z, vx: 0, vy: 0, vz: 0 });
    updateLoadedChunk(false);
  },
  setBlock, getBlock, isSolidAt, groundHeight, waterDepthAt, waterSurfaceAt,
  rebuildMesh: () => rebuildMesh(),
  bufferCounts() {
    return Object.values(loadedChunks).map((e) => (e.solidBuf ? e.solidBuf.count * 2 / 3 : -1));
  },
};
