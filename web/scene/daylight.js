// Daylight by the hour (`dayFactor`): what the sky, the flock, the motes and
// the 2D map's night cover all go by.

import { clamp } from '../base/base.js';
import { hour } from '../base/clock.js';

// 1 in full day, 0 at night: full light from about 8.6 h to 15.4 h.
export function dayFactor() {
  const t = (hour - 6) / 12;
  if (t < 0 || t > 1) return 0;
  return clamp(1.6 * Math.sin(Math.PI * t), 0, 1);
}
