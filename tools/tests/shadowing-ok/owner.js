// Owns the backpack and the health.
export let inv = {};
export let hp = 10;
export const LIMITS = { hp: 10 };
export function heal(n) { hp = Math.min(LIMITS.hp, hp + n); }
