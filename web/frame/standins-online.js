// STAND-INS, minimal on purpose, for the online rooms. This whole file goes
// when the rooms land.

let mp = { role: null };
let remotes = {};
let playerName = 'Vurelio';

function mpSendBlock(x, y, z, type) {}
function mpSendAll(msg) {}
function mpMyState() { return null; }
function openSala() {}
