// Mod file import in headless Chromium: a legal 8 MiB .mcaddon whose 100
// deflated entries each hold a .mcpack, and the crafted few-kilobyte archive
// whose entries share data across three nesting levels. Beside them, as the
// reference, the same 100 entries inflated by the browser in one piece each
// with no ZIP reading around it. Prints medians; run with
// TRAMO_BUILD=<build dir>.
//   node bench/modfiles.mjs [runs]
import { randomBytes } from 'node:crypto';
import { deflateRawSync } from 'node:zlib';
import { startHost, launchBrowser, newContext, openReadyGame } from '../web/tests/harness.mjs';
import { rawZip, modJson, nestedBomb } from '../web/tests/zip-fixtures.mjs';

const RUNS = Number(process.argv[2]) || 7;
const ENTRIES = 100;
const PAYLOAD = 82000;          // incompressible bytes per inner .mcpack, so the file stays just under 8 MiB

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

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

const legal = legalFile();
const bomb = nestedBomb();
const host = await startHost();
const browser = await launchBrowser();
try {
  const context = await newContext(browser);
  context.setDefaultTimeout(600000);
  const page = await openReadyGame(context, host.url, '?semwebgl=1');
  await page.evaluate(([a, b, parts]) => {
    const dec = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
    window.__legal = dec(a);
    window.__bomb = dec(b);
    window.__parts = parts.map(dec);
  }, [legal.file.toString('base64'), bomb.toString('base64'), legal.deflated.map((d) => d.toString('base64'))]);

  const figures = await page.evaluate(async (runs) => {
    const time = async (fn) => { const t = performance.now(); await fn(); return performance.now() - t; };
    const out = { legal: [], legalImport: [], bomb: [], bombImport: [], reference: [] };
    let found = 0, bombCode = '';
    for (let r = 0; r < runs; r++) {
      out.reference.push(await time(async () => {
        for (const p of window.__parts) await new Response(new Blob([p]).stream().pipeThrough(new DecompressionStream('deflate-raw'))).arrayBuffer();
      }));
      out.legal.push(await time(async () => { found = (await collectModsFromZip(window.__legal, 0)).length; }));
      out.bomb.push(await time(async () => {
        try { await collectModsFromZip(window.__bomb, 0); } catch (e) { bombCode = e.code + (e.fatal ? ' (whole import)' : ''); }
      }));
      // The whole import through the file path: reading, installing, messages.
      localStorage.clear();
      out.legalImport.push(await time(() => importModFile(new File([window.__legal], 'grande.mcaddon'))));
      out.bombImport.push(await time(() => importModFile(new File([window.__bomb], 'bomba.mcaddon'))));
    }
    return { out, found, bombCode, msg: document.getElementById('modsMsg').textContent };
  }, RUNS);
  const { out } = figures;
  const row = (label, xs) => console.log(`${label.padEnd(52)} median ${median(xs).toFixed(1).padStart(8)} ms   best ${Math.min(...xs).toFixed(1).padStart(8)} ms`);
  console.log(`legal file: ${legal.file.length} bytes, ${ENTRIES} deflated entries, ${legal.declared} bytes declared, ${figures.found} mods found`);
  console.log(`crafted file: ${bomb.length} bytes, ended with ${figures.bombCode}; last message: ${figures.msg}`);
  console.log(`${RUNS} runs`);
  row('reference: inflate the 100 entries, nothing else', out.reference);
  row('legal 8 MiB: collectModsFromZip', out.legal);
  row('legal 8 MiB: importModFile (read, install, render)', out.legalImport);
  row('crafted nested archive: collectModsFromZip', out.bomb);
  row('crafted nested archive: importModFile', out.bombImport);
  console.log(`ratio legal collect / reference: ${(median(out.legal) / median(out.reference)).toFixed(2)}`);
  await context.close();
} finally {
  await browser.close();
  host.stop();
}
