// Mods as files: the .mcpack, .jar and .mcaddon layouts and their export
// (exportModFile, exportBundle, `exportModId`), and installing mods found in
// such a file (importModFile, collectModsFromZip), nested archives included.

import { sfx } from '../audio/sfx.js';
import {
  blobBytes, $, escHtml, downloadBlob, countText, onClick, wireFilePicker,
} from '../base/base.js';
import { toast } from '../base/toast.js';
import { modExportData, sameModCode } from './codes.js';
import { findMod, customMods, activeMods, normalizeModData, MAX_CUSTOM_MODS } from './model.js';
import { modsMsg, installModsFromData, MSG_MODS_FULL, modsToast } from './panel.js';
import { makeZipBlob, newImportBudget, zipEntries, entryBytes, ZIP_MAX_FILE } from './zip.js';

const MOD_FILE_FORMATS = ['mcpack', 'mcaddon', 'jar'];
const MOD_ENTRY = 'tramontilia_mod.json';
const MOD_MANIFEST = 'manifest.json';
const JAR_MANIFEST = 'META-INF/MANIFEST.MF';
const JAR_MANIFEST_TEXT = 'Manifest-Version: 1.0\nCreated-By: Tramontília\n';
const BUNDLE_FILE = 'ModsDoTramontilia.mcaddon';
const DEFAULT_EXPORT_MOD = 'frutinhas';
const MAX_NESTING = 3;                // the chosen file is depth 0
const MAX_BASE_NAME = 40;
const NESTED_ARCHIVE = /\.(mcpack|mcaddon|jar)$/;
const IN_MODS_FOLDER = /(^|\/)mods\/[^/]+$/i;

const MSG_NOT_A_MOD_FILE = '😅 Esse arquivo não é um mod do Tramontília. Escolha um arquivo .mcpack, .mcaddon ou .jar baixado do site!';
const MSG_TOO_BIG = '😅 Esse arquivo é grande demais para ser um mod do Tramontília!';
const MSG_FOREIGN_JAR = 'Esse .jar é de outro jogo 😅 Para o Tramontília, o arquivo precisa ter o mod dentro (tramontilia_mod.json). Baixe os mods no site do Tramontília!';
const MSG_NO_MOD_INSIDE = '😅 Não achei nenhum mod do Tramontília dentro desse arquivo. Baixe os mods no site do Tramontília e tente de novo!';
const MSG_NO_DEFLATE = '😢 Este aparelho não conseguiu abrir o arquivo do mod. Tente instalar pelo código TRAMO1: aqui embaixo!';
const MSG_BROKEN = '😢 Esse arquivo não deu certo — parece que ele está quebrado ou não é um mod. Baixe de novo no site do Tramontília e tente outra vez!';

let exportModId = null;

// A random version-4 UUID: the browser's own, else 16 random bytes with the
// version and variant bits set.
function makeUuid() {
  const c = window.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  const b = new Uint8Array(16);
  if (c && typeof c.getRandomValues === 'function') c.getRandomValues(b);
  else for (let i = 0; i < 16; i++) b[i] = Math.floor(Math.random() * 256);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const hex = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return hex.slice(0, 8) + '-' + hex.slice(8, 12) + '-' + hex.slice(12, 16) + '-' + hex.slice(16, 20) + '-' + hex.slice(20);
}

function manifestJson(m) {
  return JSON.stringify({
    format_version: 2,
    header: { name: m.name, description: m.desc || 'Mod do Tramontília', uuid: makeUuid(), version: [1, 0, 0] },
    modules: [{ type: 'data', uuid: makeUuid(), version: [1, 0, 0] }],
  }, null, 2);
}

// "Árvore Mágica!" → "ArvoreMagica": accents dropped, words joined with
// capitals, nothing but ASCII letters and digits.
function modFileBaseName(m) {
  const name = (m && m.name) || 'Mod';
  const base = name.normalize('NFD').replace(/[\u0300-\u036f]/g, '')
    .split(/[^A-Za-z0-9]+/).filter(Boolean)
    .map((w) => w[0].toUpperCase() + w.slice(1)).join('');
  return (base || 'ModTramontilia').slice(0, MAX_BASE_NAME);
}

function modRecordJson(m) {
  return JSON.stringify(modExportData(m), null, 2);
}

function mcpackBlob(m) {
  return makeZipBlob([
    { name: MOD_MANIFEST, data: manifestJson(m) },
    { name: MOD_ENTRY, data: modRecordJson(m) },
  ]);
}

function jarBlob(m) {
  return makeZipBlob([
    { name: JAR_MANIFEST, data: JAR_MANIFEST_TEXT },
    { name: MOD_MANIFEST, data: manifestJson(m) },
    { name: MOD_ENTRY, data: modRecordJson(m) },
  ]);
}

export async function mcaddonBlob(mods) {
  const files = [];
  for (const m of mods) files.push({ name: modFileBaseName(m) + '.mcpack', data: await blobBytes(mcpackBlob(m)) });
  return makeZipBlob(files);
}

export async function modFileBlob(m, format) {
  if (format === 'jar') return jarBlob(m);
  if (format === 'mcaddon') return mcaddonBlob([m]);
  return mcpackBlob(m);
}

// The card's "📤 Arquivo" button picks the mod the format buttons export.
export function selectExportMod(m, scroll) {
  exportModId = m.id;
  const label = $('modExportLabel');
  if (!label) return;
  label.innerHTML = '📤 Exportar <b>' + escHtml(m.emoji + ' ' + m.name) + '</b> em arquivo — escolha o formato:';
  if (scroll && label.scrollIntoView) label.scrollIntoView({ behavior: 'smooth', block: 'center' });
}

async function exportModFile(format) {
  const fmt = MOD_FILE_FORMATS.includes(format) ? format : 'mcpack';
  const m = findMod(exportModId) || findMod(DEFAULT_EXPORT_MOD);
  try {
    const blob = await modFileBlob(m, fmt);
    const filename = modFileBaseName(m) + '.' + fmt;
    downloadBlob(blob, filename);
    modsMsg('📤 Arquivo ' + filename + ' baixado! Mande para os amigos (ou poste no site): eles instalam em MODS → 📥 Instalar mod do arquivo.');
    toast('📤 ' + filename + ' baixado!', 3400);
    sfx('quest');
  } catch (e) {
    modsMsg('😢 Não consegui criar o arquivo agora. Tente de novo!');
    sfx('error');
  }
}

// Every custom mod, or when there is none every switched-on mod.
async function exportBundle() {
  const mods = customMods.length ? customMods.slice() : activeMods();
  if (!mods.length) {
    modsMsg('📦 Crie um mod seu (ou ligue algum mod) primeiro, aí eu junto tudo num .mcaddon!');
    sfx('error');
    return;
  }
  try {
    downloadBlob(await mcaddonBlob(mods), BUNDLE_FILE);
    modsMsg('📦 ' + BUNDLE_FILE + ' baixado com ' + mods.length + (mods.length === 1 ? ' mod' : ' mods') +
      ' dentro! Quem instalar pega todos de uma vez.');
    toast('📦 .mcaddon baixado!', 3400);
    sfx('quest');
  } catch (e) {
    modsMsg('😢 Não consegui criar o .mcaddon agora. Tente de novo!');
    sfx('error');
  }
}

// A mod entry is "tramontilia_mod.json" in any folder, or a .json file right
// inside a folder named mods (its manifest aside).
function isModEntry(path, base) {
  if (base === MOD_ENTRY) return true;
  return IN_MODS_FOLDER.test(path) && base.endsWith('.json') && base !== MOD_MANIFEST;
}

// The mods of an archive and of the archives inside it, in entry order,
// without repeats. A bad entry or nested archive is skipped; a fatal error
// (no inflater, the import's budget spent) ends the whole import.
async function collectModsFromZip(bytes, depth, budget) {
  const spend = budget || newImportBudget();
  const found = [];
  for (const entry of zipEntries(bytes, spend)) {
    const path = entry.name.replace(/\\/g, '/');
    const base = path.slice(path.lastIndexOf('/') + 1).toLowerCase();
    if (!base || path.startsWith('__MACOSX/')) continue;
    try {
      if (isModEntry(path, base)) {
        const text = new TextDecoder('utf-8', { fatal: true }).decode(await entryBytes(entry));
        const m = normalizeModData(JSON.parse(text));
        if (m) found.push(m);
      } else if (depth < MAX_NESTING && NESTED_ARCHIVE.test(base)) {
        found.push(...await collectModsFromZip(await entryBytes(entry), depth + 1, spend));
      }
    } catch (err) {
      if (err && err.fatal) throw err;
    }
  }
  return found.filter((m, i) => found.findIndex((o) => sameModCode(o, m)) === i);
}

export async function importModFile(file) {
  if (!file) return false;
  const name = String(file.name || '');
  const dot = name.lastIndexOf('.');
  const ext = dot >= 0 ? name.slice(dot + 1).toLowerCase() : '';
  if (!MOD_FILE_FORMATS.includes(ext)) return refuseModFile(MSG_NOT_A_MOD_FILE);
  if (file.size > ZIP_MAX_FILE) return refuseModFile(MSG_TOO_BIG);
  modsMsg('📥 Abrindo ' + name + '…');
  let mods;
  try {
    mods = await collectModsFromZip(await blobBytes(file), 0);
  } catch (err) {
    return refuseModFile(err && err.code === 'sem-deflate' ? MSG_NO_DEFLATE : MSG_BROKEN);
  }
  if (!mods.length) return refuseModFile(ext === 'jar' ? MSG_FOREIGN_JAR : MSG_NO_MOD_INSIDE);
  const { installed, leftOut } = installModsFromData(mods);
  if (!installed.length) return refuseModFile(MSG_MODS_FULL);
  const names = installed.map((m) => m.emoji + ' ' + m.name);
  modsMsg((installed.length === 1
    ? '🎉 Mod instalado: ' + names[0] + ' 🎉 — já está LIGADO!'
    : '🎉 ' + installed.length + ' mods instalados: ' + names.join(' · ') + ' 🎉 — já estão LIGADOS!')
    + (leftOut ? ' ' + leftOutText(leftOut) + ': cabem só ' + MAX_CUSTOM_MODS + ' mods seus. Apague algum para instalar mais.' : ''));
  modsToast(leftOut
    ? '🎉 ' + countText(installed.length, 'mod instalado', 'mods instalados') + ', ' + leftOutText(leftOut) + ' 🎉'
    : '🎉 Mod instalado: ' + names[0] + (installed.length > 1 ? ' e mais ' + (installed.length - 1) : '') + ' 🎉', 3800);
  sfx('quest');
  return true;
}

// "1 mod instalado", "3 mods instalados".
// How many new mods found no room among the player's own.
function leftOutText(n) {
  return '⚠️ ' + countText(n, 'ficou de fora', 'ficaram de fora');
}

function refuseModFile(msg) {
  modsMsg(msg);
  sfx('error');
  return false;
}

// The file section of the mods panel: format buttons, bundle, file picker.
export function wireModFiles() {
  for (const el of document.querySelectorAll('[data-mod-export-format]')) {
    el.addEventListener('click', () => exportModFile(el.getAttribute('data-mod-export-format')));
  }
  onClick($('modBundleBtn'), () => exportBundle());
  wireFilePicker($('modFileBtn'), $('modFile'), importModFile);
}
