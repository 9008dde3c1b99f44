// The "⚙️ Ajustes" panel and the life of the settings: read once at start-up
// (loadSettings), applied to the sound, the camera and the page at once on
// every change, and stored under SETTINGS_KEY. A store that fails says so in
// the panel; the settings then last until the page closes.

import { setVolumes } from '../audio/sfx.js';
import { $ } from '../base/base.js';
import { releaseMouse } from './mouse-lock.js';
import { openPanel, setPanelStatus } from './panels.js';
import { SETTINGS_KEY, NUMBER_SETTINGS, settings, useSettings, normalizeSettings } from './settings-record.js';
import { setFieldOfView } from '../scene/camera.js';

// How each number shows beside its slider.
const SHOWN_AS = {
  lookMouse: (v) => '×' + v.toFixed(1),
  lookTouch: (v) => '×' + v.toFixed(1),
  lookPad: (v) => '×' + v.toFixed(1),
  fov: (v) => Math.round(v) + '°',
  effectsVolume: (v) => Math.round(v) + '%',
  musicVolume: (v) => Math.round(v) + '%',
};
const STORE_FAILED = '⚠️ Não deu para guardar os ajustes neste navegador: eles valem até você fechar a página.';

export function loadSettings() {
  let text = null;
  try { text = localStorage.getItem(SETTINGS_KEY); } catch (e) { /* nothing stored */ }
  let raw = null;
  try { raw = text === null ? null : JSON.parse(text); } catch (e) { /* a damaged record: the defaults */ }
  useSettings(normalizeSettings(raw));
  applySettings();
}

// The settings in force reach the parts that use them at once; the look
// speeds and the inverted look are read where the look is turned.
function applySettings() {
  setVolumes(settings.effectsVolume / 100, settings.musicVolume / 100);
  setFieldOfView(settings.fov);
  document.documentElement.classList.toggle('big-text', settings.bigText);
  if (!settings.mouseLock) releaseMouse();
}

export function wireSettingsPanel() {
  for (const el of controls()) {
    el.addEventListener('input', () => {
      const name = el.getAttribute('data-setting');
      changeSettings({ [name]: el.type === 'checkbox' ? el.checked : Number(el.value) });
    });
  }
  $('settingsReset').addEventListener('click', () => changeSettings(normalizeSettings(null)));
}

export function openSettings() {
  openPanel('settingsPanel');
  showSettings();
}

function controls() {
  return document.querySelectorAll('#settingsPanel [data-setting]');
}

function changeSettings(changes) {
  useSettings({ ...settings, ...changes });
  applySettings();
  showSettings();
  setPanelStatus($('settingsStatus'), storeSettings() ? '' : STORE_FAILED);
}

function storeSettings() {
  try {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
    return true;
  } catch (e) {
    return false;
  }
}

// Every control and its shown value as the settings stand.
function showSettings() {
  for (const el of controls()) {
    const name = el.getAttribute('data-setting');
    if (el.type === 'checkbox') {
      el.checked = settings[name];
      continue;
    }
    if (Number(el.value) !== settings[name]) el.value = String(settings[name]);
    const shown = $(el.id + 'Val');
    if (shown && Object.hasOwn(NUMBER_SETTINGS, name)) shown.textContent = SHOWN_AS[name](settings[name]);
  }
}
