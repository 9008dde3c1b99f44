// Owns the backpack and the health.
let inv = { list: [] };
let hp = 10;
const LIMITS = { hp: 10 };
function giveItem(kind) { inv[kind] = (inv[kind] || 0) + 1; }
