// The player's settings (`settings`): look speeds per device, inverted
// vertical look, field of view, the two volumes, the locked mouse and larger
// text. normalizeSettings is the one door for a stored record: a field
// missing, of the wrong kind or out of its range gets its default.

import { isPlainObject, numberIn } from '../base/base.js';

export const SETTINGS_KEY = 'tramontilia-ajustes-v1';
// Today's view, 1.15 radians, in degrees.
const STANDARD_FOV = 1.15 * 180 / Math.PI;

// Numbers: each within its range; the look speeds are times the standard
// speed of their device, the volumes percent of full.
export const NUMBER_SETTINGS = {
  lookMouse: { min: 0.2, max: 3, fallback: 1 },
  lookTouch: { min: 0.2, max: 3, fallback: 1 },
  lookPad: { min: 0.2, max: 3, fallback: 1 },
  fov: { min: 50, max: 100, fallback: STANDARD_FOV },
  effectsVolume: { min: 0, max: 100, fallback: 100 },
  musicVolume: { min: 0, max: 100, fallback: 100 },
};
export const SWITCH_SETTINGS = { invertY: false, mouseLock: true, bigText: false };

export let settings = normalizeSettings(null);

// Any outside data → a whole settings record.
export function normalizeSettings(raw) {
  const r = isPlainObject(raw) ? raw : {};
  const out = {};
  for (const [name, { min, max, fallback }] of Object.entries(NUMBER_SETTINGS)) {
    out[name] = numberIn(r[name], min, max) ? r[name] : fallback;
  }
  for (const [name, fallback] of Object.entries(SWITCH_SETTINGS)) {
    out[name] = typeof r[name] === 'boolean' ? r[name] : fallback;
  }
  return out;
}

// The settings in force; only checked records come in.
export function useSettings(record) {
  settings = normalizeSettings(record);
}
