// Terrain rules as written, shared by the node and the page tests.
import { hash2 } from '../base/base.js';

// The height of one column by the terrain rules as written, for checking
// the generated grid, which is built from tables. It names hash2: in node
// the import below, in a page the page's own.
export function terrainHeight(x, z) {
  const dist = Math.sqrt((x - 35) * (x - 35) + (z - 35) * (z - 35));
  let h = 6 + Math.round(Math.sin(0.16 * x) * 1.1 + Math.cos(0.14 * z) * 1.1 + hash2(x >> 2, z >> 2) * 1.6 - 0.8);
  if (dist < 10) h = Math.min(h, Math.round(1 + 0.42 * dist));
  if (x >= 8 && x <= 23 && z >= 8 && z <= 23) h = 6;
  if (dist >= 10 && dist < 11.5) h = Math.min(h, 6);
  if (x > 48 || z > 48) {
    h += Math.round(Math.sin(0.045 * x + 0.03 * z) * 1.6 + Math.cos(0.05 * z) * 1.2);
    if (hash2(Math.floor(x / 18), Math.floor(z / 18)) > 0.82) h = Math.min(h, 3);
  }
  if (dist < 4.5) h = 1;
  return Math.min(12, Math.max(1, h));
}

// The same function, put into a page before its script runs.
export const WRITTEN_HEIGHT = `window.terrainHeight = ${terrainHeight};`;
