// Owns the backpack and the health.
let inv = {};
let hp = 10;
const LIMITS = { hp: 10 };
function heal(n) { hp = Math.min(LIMITS.hp, hp + n); }
