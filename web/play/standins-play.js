// STAND-INS for what the gameplay rules call in parts still to come (item
// pickup, mods, rooms, the ocarina). Each is set only when no script file
// defines the real one, so this file can stay until the last has landed.

function standIn(name, value) {
  if (!(name in globalThis)) globalThis[name] = value;
}

standIn('giveItem', function (kind, n) { inv[kind] = (inv[kind] || 0) + (n || 1); updateHUD(); });
standIn('openMods', function () {});
standIn('openSala', function () {});
standIn('openOcarina', function () {});
standIn('toggleVoxelScatter', function () {});
standIn('playSariaSong', function () {});
standIn('playerName', 'Vurelio');
