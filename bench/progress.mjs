// What keeping the player's game costs, with a full backpack (every kind
// held, every tool at its best, all armour worn) and 50,000 world edits,
// in each browser engine (light 2D pages):
// - the progress record's size, one write of it after a change (gather,
//   text, storage) and one poll that finds nothing changed, also with
//   Chromium's CPU throttled 4x (a phone);
// - the edits' own save of the 50,000 edits, and the time the savers take
//   per second of play with a block changed every 0.1 s, split between the
//   edits and the progress;
// - a game file of that game: writing its text, and opening it (checks and
//   the new game together).
// With TRAMO_BASE_BUILD=<build dir of the commit before>, the edits' save
// and the play figures are measured on that build's page too, runs
// alternating between the two pages, to show the edits' saving unchanged.
// Prints medians; run with TRAMO_BUILD=<build dir>.
//   node bench/progress.mjs [runs] [play seconds]
import path from 'node:path';
import { openGame, startHost } from '../web/tests/harness.mjs';
import { median, na, benchEngines, row } from './engines.mjs';

const RUNS = Number(process.argv[2]) || 15;
const PLAY_SECONDS = Number(process.argv[3]) || 5;
const EDITS = 50000;
const BATCH = 20;
const PHONE_SLOWDOWN = 4;
const BASE_BUILD = process.env.TRAMO_BASE_BUILD;

const ms = (v) => (v < 1 ? v.toFixed(3) : v.toFixed(1)) + ' ms';
const spread = (xs) => `${ms(median(xs))} (best ${ms(Math.min(...xs))}, worst ${ms(Math.max(...xs))})`;

// In the page: the world gets n edits high above the ground, 10,000 to a
// layer, and, where the page keeps progress, the backpack is filled.
function fillGame(n) {
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  for (let i = 0; i < n; i++) {
    setBlock(i % 192, 15 + Math.floor(i / 10000), Math.floor(i / 192) % 192, kinds[i % kinds.length]);
  }
  if (typeof collectProgress === 'function') {
    for (const k of INV_ORDER) giveItem(k, 1000 + INV_ORDER.indexOf(k));
    for (const t of TOOL_KINDS) ownTool(t, MAX_TOOL_LEVEL, MAX_TOOL_USES);
    for (const a of Object.keys(ARMOR)) toggleArmour(a);
  }
  flushAllSaves();
  return typeof collectProgress === 'function' ? JSON.stringify(collectProgress()).length : 0;
}

// In the page: one write after a change, and one poll with nothing
// changed; each run times a batch, the clock being coarse.
function progressWrites([runs, batch]) {
  const write = [], idle = [];
  const save = () => { scheduleSave(progressSaver); flushSave(progressSaver); };
  for (let i = 0; i < runs; i++) {
    let t = performance.now();
    for (let j = 0; j < batch; j++) { giveItem('stone', 1); save(); }
    write.push((performance.now() - t) / batch);
    t = performance.now();
    for (let j = 0; j < batch; j++) save();
    idle.push((performance.now() - t) / batch);
  }
  return { write, idle };
}

// In the page: the edits' save of the whole map, written anew.
function editsSave() {
  const t = performance.now();
  saveEdits();
  return performance.now() - t;
}

// In the page: seconds of play with a block changed every 0.1 s; the time
// each saver's writes take, per second, and how many writes.
async function playSaving(seconds) {
  const spent = { edits: 0, progress: 0, editsWrites: 0, progressWrites: 0 };
  const timed = (saver, name) => {
    const write = saver.write;
    saver.write = () => {
      const t = performance.now();
      const r = write();
      spent[name] += performance.now() - t;
      spent[name + 'Writes']++;
      return r;
    };
  };
  timed(editsSaver, 'edits');
  if (typeof progressSaver !== 'undefined') timed(progressSaver, 'progress');
  setPaused(false);
  const end = performance.now() + seconds * 1000;
  let i = 0;
  while (performance.now() < end) {
    setBlock(100 + (i % 40), 21, 100 + Math.floor(i / 40) % 40, i % 2 ? 'glass' : '');
    i++;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  return { edits: spent.edits / seconds, progress: spent.progress / seconds, editWrites: spent.editsWrites, progressWrites: spent.progressWrites };
}

// In the page: the game as a file's text, and opening that text.
function fileRoundTrip() {
  let t = performance.now();
  const text = gameFileText();
  const write = performance.now() - t;
  t = performance.now();
  replaceGame(readGameFile(text).game);
  return { write, open: performance.now() - t, size: text.length };
}

async function filledPage(env, engine, url, throttle) {
  const page = await openGame(env, { engine, play: true, fresh: true, ...(url ? { url } : {}) });
  if (throttle) {
    page.cdp = await page.context.newCDPSession(page.pw);
    await page.cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  }
  const size = await page.evaluate(fillGame, EDITS);
  await page.evaluate(() => setPaused(true));
  return { page, size };
}

async function measure(env, engine) {
  // A second host serves the page of the build before.
  const base = BASE_BUILD ? await startHost(path.resolve(BASE_BUILD)) : null;
  try {
    const out = {};
    const { page, size } = await filledPage(env, engine);
    const basePage = base ? (await filledPage(env, engine, base.url)).page : null;
    try {
      out.size = size;
      Object.assign(out, await page.evaluate(progressWrites, [RUNS, BATCH]));
      out.editsSave = [];
      out.baseEditsSave = [];
      // Alternating, each page first in every other round.
      for (let i = 0; i < RUNS; i++) {
        if (basePage && i % 2) out.baseEditsSave.push(await basePage.evaluate(editsSave));
        out.editsSave.push(await page.evaluate(editsSave));
        if (basePage && !(i % 2)) out.baseEditsSave.push(await basePage.evaluate(editsSave));
      }
      out.play = await page.evaluate(playSaving, PLAY_SECONDS);
      if (basePage) out.basePlay = await basePage.evaluate(playSaving, PLAY_SECONDS);
      await page.evaluate(() => setPaused(true));
      out.file = [];
      for (let i = 0; i < Math.min(RUNS, 5); i++) out.file.push(await page.evaluate(fileRoundTrip));
    } finally {
      await page.close();
      if (basePage) await basePage.close();
    }
    if (engine === 'chromium') {
      const slow = await filledPage(env, engine, null, PHONE_SLOWDOWN);
      try {
        out.phone = await slow.page.evaluate(progressWrites, [RUNS, BATCH]);
      } finally {
        await slow.page.close();
      }
    }
    return out;
  } finally {
    if (base) base.stop();
  }
}

function print(r) {
  console.log(`keeping the game: full backpack and ${EDITS.toLocaleString('en')} edits, medians of ${RUNS} runs (light 2D pages;`
    + ` progress writes timed in batches of ${BATCH})`);
  row('progress record size:               ', r, (x) => (x.size / 1024).toFixed(1) + ' KiB');
  row('one progress write after a change:  ', r, (x) => spread(x.write));
  row('one poll, nothing changed:          ', r, (x) => spread(x.idle));
  row(`the same, CPU ${PHONE_SLOWDOWN}x slower (phone), write: `, r, (x) => (x.phone ? spread(x.phone.write) : na('Chromium only')));
  row(`the same, CPU ${PHONE_SLOWDOWN}x slower (phone), poll:  `, r, (x) => (x.phone ? spread(x.phone.idle) : na('Chromium only')));
  row('edits save, 50,000 edits:           ', r, (x) => spread(x.editsSave));
  row('  the build before (alternating):   ', r, (x) => (x.baseEditsSave.length ? spread(x.baseEditsSave) : na('TRAMO_BASE_BUILD not set')));
  const perSecond = (p) => `edits ${ms(p.edits)}/s in ${p.editWrites} writes, progress ${ms(p.progress)}/s in ${p.progressWrites} writes`;
  row(`saving in ${PLAY_SECONDS} s of play, an edit each 0.1 s: `, r, (x) => perSecond(x.play));
  row('  the build before:                 ', r, (x) => (x.basePlay ? perSecond(x.basePlay) : na('TRAMO_BASE_BUILD not set')));
  row('game file: text of the whole game:  ', r, (x) => spread(x.file.map((f) => f.write)) + `, ${(x.file[0].size / 1048576).toFixed(2)} MiB`);
  row('game file: checked and opened:      ', r, (x) => spread(x.file.map((f) => f.open)));
}

await benchEngines({}, measure, print);
