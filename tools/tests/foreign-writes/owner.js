// Owns the backpack and the health.
export let inv = { list: [] };
export let hp = 10;
export const LIMITS = { hp: 10 };
export function giveItem(kind) { inv[kind] = (inv[kind] || 0) + 1; }
