// Mod file import in each browser engine: a legal 8 MiB .mcaddon whose 100
// deflated entries each hold a .mcpack, and the crafted few-kilobyte archive
// whose entries share data across three nesting levels. Beside them, as the
// reference, the same 100 entries inflated by the browser in one piece each
// with no ZIP reading around it. Prints medians, one column per engine; run
// with TRAMO_BUILD=<build dir> (TRAMO_ENGINES=chromium for Chromium alone).
//   node bench/modfiles.mjs [runs]
import { randomBytes } from 'node:crypto';
import { deflateRawSync } from 'node:zlib';
import { openGame } from '../web/tests/harness.mjs';
import { rawZip, modJson, nestedBomb } from '../web/tests/zip-fixtures.mjs';
import { median, row, benchEngines } from './engines.mjs';

const RUNS = Number(process.argv[2]) || 7;
const ENTRIES = 100;
const PAYLOAD = 82000;          // incompressible bytes per inner .mcpack, so the file stays just under 8 MiB

function legalFile() {
  const packs = [];
  for (let i = 0; i < ENTRIES; i++) {
    const inner = rawZip([
      { name: 'textures/t.bin', data: randomBytes(PAYLOAD) },
      { name: 'tramontilia_mod.json', data: modJson('Mod ' + i, { jump: 1 + i / 100 }) },
    ]);
    packs.push({ name: `p${i}.mcpack`, data: deflateRawSync(inner), method: 8, declared: inner.length });
  }
  const file = rawZip(packs);
  const declared = packs.reduce((n, p) => n + p.declared, 0);
  if (file.length > 8 * 1024 * 1024 || declared > 8 * 1024 * 1024) throw new Error('the legal file broke a limit');
  return { file, declared, deflated: packs.map((p) => p.data) };
}

// One run in the page: each figure once, in milliseconds.
async function timeRun() {
  const time = async (fn) => { const t = performance.now(); await fn(); return performance.now() - t; };
  const out = {};
  out.reference = await time(async () => {
    for (const p of window.__parts) await new Response(new Blob([p]).stream().pipeThrough(new DecompressionStream('deflate-raw'))).arrayBuffer();
  });
  let found = 0, bombCode = '';
  out.legal = await time(async () => { found = (await collectModsFromZip(window.__legal, 0)).length; });
  out.bomb = await time(async () => {
    try { await collectModsFromZip(window.__bomb, 0); } catch (e) { bombCode = e.code + (e.fatal ? ' (whole import)' : ''); }
  });
  // The whole import through the file path: reading, installing, messages.
  localStorage.clear();
  out.legalImport = await time(() => importModFile(new File([window.__legal], 'grande.mcaddon')));
  out.bombImport = await time(() => importModFile(new File([window.__bomb], 'bomba.mcaddon')));
  return { out, found, bombCode, msg: document.getElementById('modsMsg').textContent };
}

const legal = legalFile();
const bomb = nestedBomb();

async function measure(env, engine) {
  const page = await openGame(env, { engine, query: '?semwebgl=1', viewport: { width: 1280, height: 720 } });
  try {
    await page.evaluate(([a, b, parts]) => {
      const dec = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
      window.__legal = dec(a);
      window.__bomb = dec(b);
      window.__parts = parts.map(dec);
    }, [legal.file.toString('base64'), bomb.toString('base64'), legal.deflated.map((d) => d.toString('base64'))]);

    // One evaluation per run: a whole series can outlast the protocol's wait in Firefox.
    const out = { legal: [], legalImport: [], bomb: [], bombImport: [], reference: [] };
    let last;
    for (let r = 0; r < RUNS; r++) {
      last = await page.evaluate(timeRun);
      for (const key of Object.keys(out)) out[key].push(last.out[key]);
    }
    return { ...last, out };
  } finally {
    await page.close();
  }
}

await benchEngines({ fineTimers: true }, measure, (r) => {
  const times = (key) => (t) => `median ${median(t.out[key]).toFixed(1).padStart(8)} ms   best ${Math.min(...t.out[key]).toFixed(1).padStart(8)} ms`;
  row(`legal file: ${legal.file.length} bytes, ${ENTRIES} deflated entries, ${legal.declared} bytes declared, `, r, (t) => `${t.found} mods found`);
  row(`crafted file: ${bomb.length} bytes, ended with `, r, (t) => `${t.bombCode}; last message: ${t.msg}`);
  console.log(`${RUNS} runs`);
  row('reference: inflate the 100 entries, nothing else'.padEnd(53), r, times('reference'));
  row('legal 8 MiB: collectModsFromZip'.padEnd(53), r, times('legal'));
  row('legal 8 MiB: importModFile (read, install, render)'.padEnd(53), r, times('legalImport'));
  row('crafted nested archive: collectModsFromZip'.padEnd(53), r, times('bomb'));
  row('crafted nested archive: importModFile'.padEnd(53), r, times('bombImport'));
  row('ratio legal collect / reference: ', r, (t) => (median(t.out.legal) / median(t.out.reference)).toFixed(2));
});
