// The settings record in node, from the module itself: a stored record is
// checked field by field, every bad or missing field taking its default.
import test from 'node:test';
import assert from 'node:assert/strict';
import { normalizeSettings } from '../play/settings-record.js';

const DEFAULTS = {
  lookMouse: 1, lookTouch: 1, lookPad: 1, fov: 1.15 * 180 / Math.PI, effectsVolume: 100, musicVolume: 100,
  invertY: false, mouseLock: true, bigText: false,
};

test('the defaults are today\'s game: standard look speeds, the 1.15 rad view, full volumes, the mouse locked', () => {
  for (const raw of [undefined, null, 'ajustes', 7, [], [{ lookMouse: 2 }], new Date(0)]) {
    assert.deepEqual(normalizeSettings(raw), DEFAULTS, String(raw));
  }
  assert.ok(Math.abs(normalizeSettings(null).fov * Math.PI / 180 - 1.15) < 1e-12);
});

test('each field is kept within its range and kind, or gets its default alone', () => {
  const cases = [
    ['kept at the bounds', { lookMouse: 0.2, lookTouch: 3, fov: 50, effectsVolume: 0, musicVolume: 100 },
      { lookMouse: 0.2, lookTouch: 3, fov: 50, effectsVolume: 0, musicVolume: 100 }],
    ['kept inside', { lookPad: 1.7, fov: 90, musicVolume: 35 }, { lookPad: 1.7, fov: 90, musicVolume: 35 }],
    ['below or above the range', { lookMouse: 0.1, lookPad: 3.01, fov: 101, effectsVolume: -5, musicVolume: 250 },
      { lookMouse: 1, lookPad: 1, fov: DEFAULTS.fov, effectsVolume: 100, musicVolume: 100 }],
    ['numbers written as text', { lookMouse: '2', fov: '80', effectsVolume: '50' }, {}],
    ['no finite number', { lookTouch: NaN, fov: Infinity, musicVolume: null, lookPad: {} }, {}],
    ['switches as they are', { invertY: true, mouseLock: false, bigText: true }, { invertY: true, mouseLock: false, bigText: true }],
    ['switches that are no booleans', { invertY: 'true', mouseLock: 0, bigText: 1 }, {}],
  ];
  for (const [what, raw, kept] of cases) {
    assert.deepEqual(normalizeSettings(raw), { ...DEFAULTS, ...kept }, what);
  }
});

test('fields the game does not know are left out', () => {
  const got = normalizeSettings(JSON.parse('{"lookMouse": 2, "speed": 9, "__proto__": {"invertY": true}}'));
  assert.deepEqual(got, { ...DEFAULTS, lookMouse: 2 });
  assert.deepEqual(Object.keys(got).sort(), Object.keys(DEFAULTS).sort());
});
