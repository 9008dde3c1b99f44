// STAND-INS for what the controls call in parts still arriving (the
// ocarina, the mod panel and the block body switch). Each is set only when
// no script file defines the real one, so order does not matter and this
// file can go once the last of them has landed.

for (const name of ['openMods', 'openOcarina', 'playOcaNote', 'playSariaSong', 'toggleVoxelScatter']) {
  if (!(name in globalThis)) globalThis[name] = function () {};
}
