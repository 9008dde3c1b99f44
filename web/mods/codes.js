// Mod share codes: "TRAMO1:" + Base64 of the UTF-8 JSON export record
// (encodeModCode, decodeModCode), and the export record itself.

import { normalizeModData } from './model.js';

export const MOD_CODE_PREFIX = 'TRAMO1:';
export const MAX_MOD_CODE = 4000;
const MOD_CODE_CHARS = /^[A-Za-z0-9+/=]+$/;

// What codes and files carry, in this field order; never id or custom.
export function modExportData(m) {
  return {
    name: m.name,
    emoji: m.emoji,
    author: m.author || '',
    desc: m.desc || '',
    jump: m.jump,
    speed: m.speed,
    gravity: m.gravity,
    size: m.size,
    sky: m.sky || null,
    blocks: m.blocks || null,
    apples: !!m.apples,
    daylock: m.daylock || null,
    fastbreak: !!m.fastbreak,
    voxelBody: !!m.voxelBody,
    realistic: !!m.realistic,
  };
}

export function encodeModCode(m) {
  const bytes = new TextEncoder().encode(JSON.stringify(modExportData(m)));
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return MOD_CODE_PREFIX + btoa(binary);
}

// A pasted code → a validated mod record, or null. White space anywhere in
// the payload is dropped, so codes broken over lines still work.
export function decodeModCode(text) {
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  if (!trimmed.startsWith(MOD_CODE_PREFIX)) return null;
  const payload = trimmed.slice(MOD_CODE_PREFIX.length).replace(/\s+/g, '');
  if (!payload || payload.length > MAX_MOD_CODE || !MOD_CODE_CHARS.test(payload)) return null;
  try {
    const binary = atob(payload);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const json = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return normalizeModData(JSON.parse(json));
  } catch (e) {
    return null;
  }
}

// Two mods are the same mod when their share codes install as one.
export function sameModCode(a, b) {
  return installedForm(a) === installedForm(b);
}

// The export record of a mod as its code installs it: a built-in's texts may
// be longer than a mod from outside keeps.
function installedForm(m) {
  return JSON.stringify(modExportData(normalizeModData(modExportData(m)) || m));
}
