// STAND-INS for what the gameplay rules call in parts still to come (the
// player's damage and body box, item pickup, controls' input state, mods,
// rooms, the ocarina, weather). Each is set only when no script file defines
// the real one, so this file can stay until the last of them has landed.

function standIn(name, value) {
  if (!(name in globalThis)) globalThis[name] = value;
}

standIn('hurt', function (amount, msg) {
  if (gameMode !== 'survival' || !player) return;
  if (timeNow - (player.hurtAt || 0) < 0.8) return;
  player.hurtAt = timeNow;
  needs.health = clamp(needs.health - amount, 0, 10);
  if (msg) toast(msg, 2400);
  updateHUD();
});
standIn('playerHalf', function () { return 0.32 * (player ? player.size : 1); });
standIn('playerHeight', function () { return 1.95 * (player ? player.size : 1); });
standIn('giveItem', function (kind, n) { inv[kind] = (inv[kind] || 0) + (n || 1); updateHUD(); });
standIn('spawnNote', function (x, y, z) {});
standIn('updateWeather', function (dt) {});
standIn('openMods', function () {});
standIn('openSala', function () {});
standIn('openOcarina', function () {});
standIn('toggleVoxelScatter', function () {});
standIn('playSariaSong', function () {});
standIn('playerName', 'Vurelio');
standIn('mouseMine', false);
standIn('padState', { breakBtn: false });
standIn('btn', { action: false });
