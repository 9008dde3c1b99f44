// What keeping the player's game costs, in each browser engine (light 2D
// pages):
// - the progress record with a full backpack (every kind held, every tool
//   at its best, all armour worn) beside 50,000 world edits: its size, one
//   write of it after a change (gather, text, storage) and one poll that
//   finds nothing changed, also with Chromium's CPU throttled 4x (a phone);
// - one save of the edits after one change, in a world of 50,000 edits and
//   in one with every cell edited (811,008), and whether it was stored;
// - a whole world arriving at once (a game file, a room's world): the time
//   until it is stored and the longest the page stalled meanwhile;
// - the time savers take per second of play with a block changed every
//   0.1 s, split between the edits and the progress;
// - a game file of the 50,000-edit game: writing its text, and opening it;
// - a reload: from the navigation to the end of start-up, and the longest
//   stall of the page meanwhile (how soon a tap is answered), with a fresh
//   world, 200,000 edits and every cell edited.
// With TRAMO_BASE_BUILD=<build dir of the commit before>, each figure is
// measured on that build's page too and printed as "before → now"; a
// figure that build cannot give (a world it cannot store) says why.
// Prints medians; run with TRAMO_BUILD=<build dir>.
//   node bench/progress.mjs [runs] [play seconds] [reloads]
import path from 'node:path';
import { openGame, startHost, WINDOW_LOADED } from '../web/tests/harness.mjs';
import { median, na, benchEngines, row } from './engines.mjs';

const RUNS = Number(process.argv[2]) || 15;
const PLAY_SECONDS = Number(process.argv[3]) || 5;
const RELOADS = Number(process.argv[4]) || 5;
const EDITS = 50000;
const FULL = 811008;
const BIG = 200000;
const BATCH = 20;
const PHONE_SLOWDOWN = 4;
const BASE_BUILD = process.env.TRAMO_BASE_BUILD;

const ms = (v) => (v < 1 ? v.toFixed(3) : v.toFixed(1)) + ' ms';
const spread = (xs) => `${ms(median(xs))} (best ${ms(Math.min(...xs))}, worst ${ms(Math.max(...xs))})`;

// In the page: the world gets n edits, layer by layer from the bottom, and,
// with `full`, the backpack is filled; everything saved. Resolves with the
// progress record's size and whether the edits were stored.
async function fillGame([n, full]) {
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  let i = 0;
  for (let y = 0; y < H && i < n; y++) {
    for (let z = 0; z < D && i < n; z++) for (let x = 0; x < W && i < n; x++) setBlock(x, y, z, kinds[i++ % kinds.length]);
  }
  if (full) {
    for (const k of INV_ORDER) giveItem(k, 1000 + INV_ORDER.indexOf(k));
    for (const t of TOOL_KINDS) ownTool(t, MAX_TOOL_LEVEL, MAX_TOOL_USES);
    for (const a of Object.keys(ARMOR)) toggleArmour(a);
  }
  flushAllSaves();
  const stored = await saveEditsNow();
  return { size: JSON.stringify(collectProgress()).length, stored };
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

// In the page: one change high up, then the edits saver's write of it.
function oneSave(i) {
  setBlock(i % 192, 21, 100 + Math.floor(i / 192) % 50, i % 2 ? 'glass' : 'sand');
  const t = performance.now();
  flushSave(editsSaver);
  return performance.now() - t;
}

// In the page: seconds of play with a block changed every 0.1 s; the time
// each saver's writes take, per second, and how many writes.
async function playSaving(seconds) {
  const spent = { edits: 0, progress: 0, editsWrites: 0, progressWrites: 0 };
  const timed = (saver, name) => {
    const write = saver.write;
    saver.write = (...a) => {
      const t = performance.now();
      const r = write(...a);
      spent[name] += performance.now() - t;
      spent[name + 'Writes']++;
      return r;
    };
  };
  timed(editsSaver, 'edits');
  timed(progressSaver, 'progress');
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
async function fileRoundTrip() {
  let t = performance.now();
  const text = gameFileText();
  const write = performance.now() - t;
  t = performance.now();
  await replaceGame(readGameFile(text).game);
  return { write, open: performance.now() - t, size: text.length };
}

// Before the page's script: how long the page went without running a
// timer, from the navigation on (a tap waits as long).
function watchStalls() {
  const S = window.__stalls = { longest: 0, readyAt: null };
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    S.longest = Math.max(S.longest, now - last);
    last = now;
    let ready = false;
    try { ready = startedUp; } catch (e) { /* not yet defined */ }
    if (ready && S.readyAt === null) S.readyAt = now;
    if (S.readyAt === null) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
}

// In the page: a whole world of n edits arriving at once, as a game file
// brings it: until it is stored, and the longest stall meanwhile.
async function wholeWorld(n) {
  const map = {};
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  let i = 0;
  for (let y = 0; y < H && i < n; y++) for (let z = 0; z < D && i < n; z++) for (let x = 0; x < W && i < n; x++) map[x + ',' + y + ',' + z] = kinds[(i++ + 2) % 5];
  const game = { edits: map, progress: collectProgress() };
  let longest = 0, last = performance.now(), on = true;
  const tick = () => { const now = performance.now(); longest = Math.max(longest, now - last); last = now; if (on) setTimeout(tick, 0); };
  const t = performance.now();
  setTimeout(tick, 0);
  const stored = await replaceGame(game);
  const took = performance.now() - t;
  await new Promise((ok) => setTimeout(ok, 20));
  on = false;
  return { took, longest, stored };
}

// A page of the given host, filled with n edits (and a full backpack).
async function filledPage(env, engine, url, n, { full = true, throttle = 0, watch = false } = {}) {
  const page = await openGame(env, { engine, play: true, fresh: true, url, initScripts: watch ? [watchStalls] : [] });
  if (throttle) await page.throttle(throttle);
  const filled = await page.evaluate(fillGame, [n, full]);
  await page.evaluate(() => setPaused(true));
  return { page, ...filled };
}

// Reloads a page holding n stored edits: start-up's time and longest stall.
async function reloads(env, engine, url, n) {
  const { page, stored } = await filledPage(env, engine, url, n, { full: false, watch: true });
  try {
    if (!stored) return na(`${n.toLocaleString('en')} edits are not stored there`);
    const out = { start: [], stall: [] };
    for (let i = 0; i < RELOADS; i++) {
      await page.reload();
      await page.waitForFunction(WINDOW_LOADED);
      await page.waitForFunction(() => window.__stalls.readyAt !== null);
      const s = await page.evaluate(() => window.__stalls);
      if (await page.evaluate(() => Object.keys(edits).length) !== n) return na('the stored world did not come back whole');
      out.start.push(s.readyAt);
      out.stall.push(s.longest);
    }
    return out;
  } finally {
    await page.close();
  }
}

// Everything for one build's host.
async function measureBuild(env, engine, url) {
  const out = {};
  const { page, size } = await filledPage(env, engine, url, EDITS);
  try {
    out.size = size;
    Object.assign(out, await page.evaluate(progressWrites, [RUNS, BATCH]));
    out.save50k = [];
    for (let i = 0; i < RUNS; i++) out.save50k.push(await page.evaluate(oneSave, i));
    out.stored50k = await page.evaluate(() => saveEditsNow());
    out.play = await page.evaluate(playSaving, PLAY_SECONDS);
    await page.evaluate(() => setPaused(true));
    out.file = [];
    for (let i = 0; i < Math.min(RUNS, 5); i++) out.file.push(await page.evaluate(fileRoundTrip));
    out.whole = await page.evaluate(wholeWorld, FULL);
  } finally {
    await page.close();
  }
  const full = await filledPage(env, engine, url, FULL, { full: false });
  try {
    out.saveFull = [];
    for (let i = 0; i < Math.min(RUNS, 5); i++) out.saveFull.push(await full.page.evaluate(oneSave, i));
    out.storedFull = await full.page.evaluate(() => saveEditsNow());
  } finally {
    await full.page.close();
  }
  if (engine === 'chromium') {
    const slow = await filledPage(env, engine, url, EDITS, { throttle: PHONE_SLOWDOWN });
    try {
      out.phone = await slow.page.evaluate(progressWrites, [RUNS, BATCH]);
    } finally {
      await slow.page.close();
    }
  }
  out.reload = {};
  for (const n of [0, BIG, FULL]) out.reload[n] = await reloads(env, engine, url, n);
  return out;
}

async function measure(env, engine) {
  // A second host serves the page of the build before.
  const base = BASE_BUILD ? await startHost(path.resolve(BASE_BUILD)) : null;
  try {
    return { now: await measureBuild(env, engine, env.url), before: base ? await measureBuild(env, engine, base.url) : null };
  } finally {
    if (base) base.stop();
  }
}

// "before → now" when the build before was measured.
function both(r, fmt) {
  const cell = (x) => (x && x.na ? `n/a (${x.na})` : fmt(x));
  return r.before ? `${cell(r.before)} → ${cell(r.now)}` : cell(r.now);
}

function print(r) {
  console.log(`keeping the game: medians of ${RUNS} runs, ${RELOADS} reloads (light 2D pages; progress writes timed in batches of ${BATCH})`
    + (BASE_BUILD ? `; before → now, before = ${BASE_BUILD}` : ''));
  const line = (label, fmt) => row(label, r, (x) => both(x, fmt));
  line('progress record size:                 ', (x) => (x.size / 1024).toFixed(1) + ' KiB');
  line('one progress write after a change:    ', (x) => spread(x.write));
  line('one poll, nothing changed:            ', (x) => spread(x.idle));
  line(`the same, CPU ${PHONE_SLOWDOWN}x slower (phone), write:   `, (x) => (x.phone ? spread(x.phone.write) : 'n/a (Chromium only)'));
  line(`the same, CPU ${PHONE_SLOWDOWN}x slower (phone), poll:    `, (x) => (x.phone ? spread(x.phone.idle) : 'n/a (Chromium only)'));
  const stored = (ok) => (ok ? 'stored' : 'NOT STORED');
  line('one edits save after a change, 50,000 edits:  ', (x) => `${spread(x.save50k)}, ${stored(x.stored50k)}`);
  line('one edits save after a change, 811,008 edits: ', (x) => `${spread(x.saveFull)}, ${stored(x.storedFull)}`);
  line('811,008 edits arriving at once (a file): ', (x) => `${ms(x.whole.took)} until ${stored(x.whole.stored)}, longest stall ${ms(x.whole.longest)}`);
  const perSecond = (p) => `edits ${ms(p.edits)}/s in ${p.editWrites} writes, progress ${ms(p.progress)}/s in ${p.progressWrites} writes`;
  line(`saving in ${PLAY_SECONDS} s of play, an edit each 0.1 s: `, (x) => perSecond(x.play));
  line('game file: text of the whole game:    ', (x) => spread(x.file.map((f) => f.write)) + `, ${(x.file[0].size / 1048576).toFixed(2)} MiB`);
  line('game file: checked and opened:        ', (x) => spread(x.file.map((f) => f.open)));
  for (const n of [0, BIG, FULL]) {
    const name = n ? `${n.toLocaleString('en')} edits` : 'a fresh world';
    line(`reload with ${name}: start-up `.padEnd(40), (x) => {
      const v = x.reload[n];
      return v.na ? `n/a (${v.na})` : `${spread(v.start)}, longest stall ${ms(median(v.stall))}`;
    });
  }
}

await benchEngines({}, measure, print);
