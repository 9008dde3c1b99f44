// Online room figures between real pages over loopback WebRTC and a local
// PeerJS signalling server, in each browser engine (software WebGL):
// - a guest joining a host with 5,000 saved edits: the welcome's way from
//   the host's send to the guest, the guest taking it over, and the time
//   from its arrival to the end of the first frame drawn with the host's
//   world (script only, and with the software GL's drawing finished);
// - position traffic per second with a host and three guests playing;
// - a guest joining a host with 50,000 saved edits (light 2D pages): the
//   host's packing, the welcome's way and the take-over;
// - a fresh guest joining a host with 200,000 edits (light 2D pages): the
//   guest's longest task (Long Tasks API, Chromium) and longest
//   main-thread gap from its click to being in the room, and that time;
// - a flood of 10,000 valid block messages from one guest: the longest
//   main-thread gap of the host and of another guest who gets them relayed,
//   the time to take them all, and one local edit on the host afterwards;
//   in Chromium also with the host's CPU throttled 4x (a phone).
// Prints medians, one column per engine (every page of a column in that
// engine); run with TRAMO_BUILD=<build dir> (TRAMO_ENGINES=chromium for
// Chromium alone).
//   node bench/rooms.mjs [joins] [traffic seconds] [large joins] [floods] [huge joins]
import { startGame, stopGame, openGame, LIGHT_2D, WEBGL } from '../web/tests/harness.mjs';
import { startSignalling, pointPeerAt, createRoom, joinRoom } from '../web/tests/room-fixtures.mjs';
import { median, na, perEngine, row, columns } from './engines.mjs';

const JOINS = Number(process.argv[2]) || 7;
const TRAFFIC_SECONDS = Number(process.argv[3]) || 10;
const EDITS = 5000;
const LARGE_JOINS = Number(process.argv[4]) || 3;
const LARGE_EDITS = 50000;
const FLOOD = 10000;
const FLOOD_RUNS = Number(process.argv[5]) || 3;
const HUGE_EDITS = 200000;
const HUGE_JOINS = Number(process.argv[6]) || 3;
const PHONE_SLOWDOWN = 4;

const ms = (v) => v.toFixed(1) + ' ms';
const spread = (xs) => `${ms(median(xs))} (best ${ms(Math.min(...xs))}, worst ${ms(Math.max(...xs))})`;

const ROOM_VIEW = { width: 480, height: 320 };

// n edits high above the ground, 10,000 to a layer.
function hostEdits(n = EDITS) {
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  const map = {};
  for (let i = 0; i < n; i++) {
    map[`${40 + (i % 100)},${16 + Math.floor(i / 10000)},${40 + (Math.floor(i / 100) % 100)}`] = kinds[i % kinds.length];
  }
  return map;
}

// In the guest: when the welcome arrives, when taking it over ends (in the
// room: a build that takes it in slices is done after its handler
// returns), and the first render after it: when it starts (the wait for
// the next animation frame), when its script ends and when the software GL
// has drawn it (gl.finish).
function watchWelcome() {
  const marks = window.__welcome = [];
  const receive = guestReceive, draw = render;
  const whenInRoom = (fn) => { if (mp.myId) fn(); else if (mp.role) setTimeout(() => whenInRoom(fn), 0); };
  let open = null;
  window.guestReceive = (raw) => {
    if (!raw || raw.t !== 'welcome') { receive(raw); return; }
    const mark = open = { arrived: performance.timeOrigin + performance.now(), t0: performance.now() };
    receive(raw);
    whenInRoom(() => { mark.taken = performance.now() - mark.t0; });
  };
  window.render = () => {
    const start = performance.now();
    draw();
    if (!open || !open.taken) return;
    open.frameWait = start - open.t0 - open.taken;
    open.renderScript = performance.now() - start;
    open.script = performance.now() - open.t0;
    if (typeof gl !== 'undefined' && gl && !fallback2D) gl.finish();
    open.drawn = performance.now() - open.t0;
    marks.push(open);
    open = null;
  };
}

// In the host: when each welcome is handed to the library.
function watchSends() {
  window.__sent = [];
  const send = sendTo;
  window.sendTo = (conn, msg) => {
    if (msg && msg.t === 'welcome') window.__sent.push(performance.timeOrigin + performance.now());
    return send(conn, msg);
  };
}

// Every data channel's sends and receipts, counted in messages and bytes.
function countTraffic() {
  const t = window.__traffic = { sentMsgs: 0, sentBytes: 0, gotMsgs: 0, gotBytes: 0 };
  const size = (d) => (typeof d === 'string' ? d.length : d.byteLength || d.size || 0);
  const send = RTCDataChannel.prototype.send;
  RTCDataChannel.prototype.send = function (d) { t.sentMsgs++; t.sentBytes += size(d); return send.call(this, d); };
  const add = RTCDataChannel.prototype.addEventListener;
  RTCDataChannel.prototype.addEventListener = function (type, fn, ...rest) {
    if (type !== 'message') return add.call(this, type, fn, ...rest);
    return add.call(this, type, (ev) => { t.gotMsgs++; t.gotBytes += size(ev.data); fn(ev); }, ...rest);
  };
}

// The page's saved world before its first load (not again on a reload).
function storeEdits(map) {
  if (!sessionStorage.getItem('tramo-bench-edits')) {
    sessionStorage.setItem('tramo-bench-edits', '1');
    localStorage.setItem('tramontilia-edits-v1', JSON.stringify(map));
  }
}

// A room page pointed at the local signalling server, in the light 2D mode
// at a small size unless told otherwise.
function roomPage(env, engine, { query = LIGHT_2D, viewport = ROOM_VIEW, initScripts = [] } = {}) {
  return openGame(env, { engine, query, viewport, initScripts: [[pointPeerAt, env.signal.port], ...initScripts] });
}

async function closePages(...pages) {
  for (const p of pages) await p.close();
}

// In a page: the longest stretch the main thread gave no turn to a 10 ms
// timer, from start() to stop(), in milliseconds beyond the 10 ms.
function watchGaps() {
  const TICK = 10;
  const w = window.__gaps = { longest: 0, last: 0, timer: 0 };
  w.start = () => {
    w.longest = 0;
    w.last = performance.now();
    clearInterval(w.timer);
    w.timer = setInterval(() => {
      const now = performance.now();
      w.longest = Math.max(w.longest, now - w.last - TICK);
      w.last = now;
    }, TICK);
  };
  w.stop = () => {
    clearInterval(w.timer);
    w.longest = Math.max(w.longest, performance.now() - w.last - TICK);
    return w.longest;
  };
}

// In the host: how long each greeting (packing and queuing the welcome) took.
function watchGreetings() {
  const greet = greetGuest;
  window.__greet = [];
  window.greetGuest = (...args) => {
    const t = performance.now();
    greet(...args);
    window.__greet.push({ start: performance.timeOrigin + t, took: performance.now() - t });
  };
}

// In the guest: when the welcome arrives and how long taking it over took,
// until the page is in the room (see watchWelcome).
function watchTakeOver() {
  const receive = guestReceive;
  const whenInRoom = (fn) => { if (mp.myId) fn(); else if (mp.role) setTimeout(() => whenInRoom(fn), 0); };
  window.__taken = [];
  window.guestReceive = (raw) => {
    if (!raw || raw.t !== 'welcome') { receive(raw); return; }
    const t = performance.now();
    receive(raw);
    whenInRoom(() => window.__taken.push({ arrived: performance.timeOrigin + t, took: performance.now() - t, edits: Object.keys(edits).length }));
  };
}

// A guest joining a host with LARGE_EDITS edits, LARGE_JOINS times; a join
// that gets no welcome ends the measurement with the guest's status.
async function measureLargeWelcome(env, engine) {
  const host = await roomPage(env, engine, { initScripts: [[storeEdits, hostEdits(LARGE_EDITS)]] });
  const guest = await roomPage(env, engine);
  try {
    await host.evaluate(watchGreetings);
    await host.evaluate(watchGaps);
    await guest.evaluate(watchTakeOver);
    const code = await createRoom(host, 'Dona');
    const runs = [];
    for (let k = 0; k < LARGE_JOINS; k++) {
      await host.evaluate(() => window.__gaps.start());
      await guest.fill('#mpName', 'Ana');
      await guest.fill('#mpCode', code);
      await guest.click('#mpJoin');
      await guest.waitForFunction(() => mp.myId !== '' || (!mp.connecting && mp.role === null), null, { timeout: 60000 });
      const joined = await guest.evaluate(() => ({ ok: mp.myId !== '', status: $('mpStatus').textContent }));
      const gap = await host.evaluate(() => window.__gaps.stop());
      if (!joined.ok) return { failed: joined.status };
      const greet = await host.evaluate((k) => window.__greet[k], k);
      await guest.waitForFunction((k) => window.__taken.length > k, k);
      const taken = await guest.evaluate((k) => window.__taken[k], k);
      runs.push({ greet: greet.took, way: taken.arrived - greet.start - greet.took, taken: taken.took, edits: taken.edits, gap });
      await guest.click('#mpLeave');
      await host.waitForFunction(() => Object.keys(remotes).length === 0);
    }
    return { runs };
  } finally {
    await closePages(host, guest);
  }
}

// In a page before its scripts: every long task (over 50 ms) the browser
// reports, with its start, in window.__longTasks (none where the engine
// has no Long Tasks API).
function watchLongTasks() {
  window.__longTasks = [];
  if (!PerformanceObserver.supportedEntryTypes.includes('longtask')) return;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__longTasks.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: 'longtask' });
}

// In the host: n edits on the layers above the ground, put in as a game's
// own (too many for local storage's room).
function putHostEdits(n) {
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  const map = {};
  for (let i = 0; i < n; i++) map[`${i % 192},${Math.floor(i / 36864)},${Math.floor(i / 192) % 192}`] = kinds[i % kinds.length];
  loadEditsFrom(map);
}

// A fresh guest (its own world, as a player's) joining a host with
// HUGE_EDITS edits, HUGE_JOINS times: its longest task and longest
// main-thread gap from the click to being in the room, and that time.
async function measureHugeWelcome(env, engine) {
  const host = await roomPage(env, engine);
  try {
    await host.evaluate(putHostEdits, HUGE_EDITS);
    const code = await createRoom(host, 'Dona');
    const runs = [];
    for (let k = 0; k < HUGE_JOINS; k++) {
      const guest = await roomPage(env, engine, { initScripts: [watchLongTasks] });
      try {
        await guest.evaluate(watchGaps);
        await guest.fill('#mpName', 'Ana');
        await guest.fill('#mpCode', code);
        const t0 = await guest.evaluate(() => { window.__gaps.start(); return performance.now(); });
        await guest.click('#mpJoin');
        await guest.waitForFunction(() => mp.myId !== '' || (!mp.connecting && mp.role === null), null, { timeout: 120000 });
        const joined = await guest.evaluate(() => ({ ok: mp.myId !== '', status: $('mpStatus').textContent, at: performance.now() }));
        if (!joined.ok) return { failed: joined.status };
        await guest.frames(2);
        const gap = await guest.evaluate(() => window.__gaps.stop());
        const tasks = await guest.evaluate((t0) => window.__longTasks.filter((e) => e.start >= t0).map((e) => e.duration), t0);
        const longtasks = await guest.evaluate(() => PerformanceObserver.supportedEntryTypes.includes('longtask'));
        runs.push({ longest: longtasks ? Math.max(0, ...tasks) : null, gap, took: joined.at - t0 });
        await guest.click('#mpLeave');
        await host.waitForFunction(() => Object.keys(remotes).length === 0);
      } finally {
        await guest.close();
      }
    }
    return { runs };
  } finally {
    await host.close();
  }
}

// FLOOD_RUNS floods, each between fresh pages.
async function measureFloods(env, engine, slowdown = 1) {
  const runs = [];
  for (let k = 0; k < FLOOD_RUNS; k++) runs.push(await measureFlood(env, engine, slowdown));
  return runs;
}

// FLOOD block messages sent at once by one guest (each a new cell), with a
// second guest in the room; `slowdown` throttles the host's CPU (Chromium).
async function measureFlood(env, engine, slowdown) {
  const host = await roomPage(env, engine, { initScripts: [watchGaps] });
  const attacker = await roomPage(env, engine);
  const other = await roomPage(env, engine, { initScripts: [watchGaps] });
  let cdp = null;
  try {
    const code = await createRoom(host, 'Dona');
    await joinRoom(attacker, code, 'Ana');
    await joinRoom(other, code, 'Bia');
    if (slowdown > 1) {
      cdp = await host.context.newCDPSession(host.pw);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
    }
    for (const p of [host, other]) await p.evaluate(() => window.__gaps.start());
    const t0 = await host.evaluate(() => performance.timeOrigin + performance.now());
    await attacker.evaluate((n) => {
      for (let i = 0; i < n; i++) {
        mp.hostConn.send({ t: 'block', x: i % 192, y: 20, z: Math.floor(i / 192) % 192, type: i % 2 ? 'stone' : 'glass' });
      }
    }, FLOOD);
    const last = [(FLOOD - 1) % 192, 20, Math.floor((FLOOD - 1) / 192) % 192];
    const waitLast = (p) => p.waitForFunction(([x, y, z]) => getBlock(x, y, z) !== null, last, { timeout: 600000 });
    await waitLast(host);
    const took = await host.evaluate((t0) => performance.timeOrigin + performance.now() - t0, t0);
    await waitLast(other);
    const gaps = [await host.evaluate(() => window.__gaps.stop()), await other.evaluate(() => window.__gaps.stop())];
    // One edit of the host's own now, as a player would make it.
    const ownEdit = await host.evaluate(() => {
      const times = [];
      for (let i = 0; i < 9; i++) {
        const t = performance.now();
        setBlock(5 + i, 21, 5, 'stone');
        times.push(performance.now() - t);
      }
      return times.sort((a, b) => a - b)[4];
    });
    return { took, host: gaps[0], other: gaps[1], ownEdit };
  } finally {
    if (cdp) await cdp.detach().catch(() => {});
    await closePages(host, attacker, other);
  }
}

async function measure(env, engine) {
  // The welcome, measured on a 3D guest at the renderer benchmark's size.
  const host = await roomPage(env, engine, { initScripts: [[storeEdits, hostEdits()]] });
  const guest = await roomPage(env, engine, { query: WEBGL, viewport: { width: 1280, height: 720 } });
  await host.evaluate(watchSends);
  await guest.evaluate(watchWelcome);
  const code = await createRoom(host, 'Dona');
  for (let k = 0; k < JOINS; k++) {
    await joinRoom(guest, code, 'Ana');
    await guest.waitForFunction((n) => window.__welcome.length === n, k + 1);
    await guest.click('#mpLeave');
    await host.waitForFunction(() => Object.keys(remotes).length === 0);
  }
  const marks = await guest.evaluate(() => window.__welcome);
  // The floor of taking a world over: generating one, in the same page.
  const generation = await guest.evaluate((runs) => {
    const times = [];
    for (let k = 0; k < runs; k++) { const t = performance.now(); buildWorld(true); times.push(performance.now() - t); }
    return times;
  }, JOINS);
  const sent = await host.evaluate(() => window.__sent);
  await closePages(host, guest);

  // Positions: a host and three guests playing, in the light 2D mode.
  const pages = [];
  for (let k = 0; k < 4; k++) pages.push(await roomPage(env, engine, { initScripts: [countTraffic] }));
  const roomCode = await createRoom(pages[0], 'Dona');
  for (let k = 1; k < 4; k++) await joinRoom(pages[k], roomCode, 'Convidado' + k);
  for (const p of pages) await p.click('#playBtn');
  const snap = () => Promise.all(pages.map((p) => p.evaluate(() => ({ ...window.__traffic, game: timeNow, wall: performance.now() }))));
  const a = await snap();
  await new Promise((r) => setTimeout(r, TRAFFIC_SECONDS * 1000));
  const b = await snap();
  await closePages(...pages);
  return { marks, generation, sent, a, b };
}

const env = await startGame({ rooms: true, fineTimers: true });
try {
  env.signal = await startSignalling();
  const r = await perEngine(async (engine) => ({
    ...(await measure(env, engine)),
    large: await measureLargeWelcome(env, engine),
    huge: await measureHugeWelcome(env, engine),
    flood: await measureFloods(env, engine),
    phoneFlood: engine === 'chromium' ? await measureFloods(env, engine, PHONE_SLOWDOWN) : na('no CPU throttling in Firefox'),
  }));
  columns();
  const marks = (fn) => (t) => spread(t.marks.map(fn));
  console.log(`welcome with ${EDITS} edits, ${JOINS} joins (guest at 1280x720, software WebGL):`);
  row('  host send -> guest handler (chunks, unpacking) ', r, (t) => spread(t.marks.map((m, i) => m.arrived - t.sent[i])));
  row('  taking the welcome over, until in the room    ', r, marks((m) => m.taken));
  row('  reference: generating the world alone        ', r, (t) => `${spread(t.generation)} `
    + `-> take-over / generation ${(median(t.marks.map((m) => m.taken)) / median(t.generation)).toFixed(2)}`);
  row('  then waiting for the next animation frame      ', r, marks((m) => m.frameWait));
  row('  that frame\'s render(): re-meshing and drawing  ', r, marks((m) => m.renderScript));
  row('  take-over and that render() in all            ', r, marks((m) => m.taken + m.renderScript));
  row('  welcome -> end of that render()                ', r, marks((m) => m.script));
  row('  welcome -> that frame drawn (gl.finish)        ', r, marks((m) => m.drawn));

  const large = (fn) => (t) => (t.large.failed ? na(`no welcome: "${t.large.failed}"`) : fn(t.large.runs));
  console.log(`welcome with ${LARGE_EDITS} edits, ${LARGE_JOINS} joins (light 2D pages):`);
  row('  host: greeting (packing and queuing the welcome)', r, large((rs) => spread(rs.map((x) => x.greet))));
  row('  its way to the guest (chunks, checks, unpacking)', r, large((rs) => spread(rs.map((x) => x.way))));
  row('  guest: taking it over, until in the room      ', r, large((rs) => `${spread(rs.map((x) => x.taken))}, ${rs[0].edits} edits kept`));
  row('  host: longest main-thread gap during the join ', r, large((rs) => spread(rs.map((x) => x.gap))));
  const huge = (fn) => (t) => (t.huge.failed ? na(`no welcome: "${t.huge.failed}"`) : fn(t.huge.runs));
  console.log(`welcome with ${HUGE_EDITS} edits, ${HUGE_JOINS} joins, each of a fresh guest (light 2D pages):`);
  row('  guest: longest task from the click to the room  ', r, huge((rs) => (rs[0].longest === null ? na('no Long Tasks API')
    : `${spread(rs.map((x) => x.longest))} (0: none over 50 ms)`)));
  row('  guest: longest main-thread gap meanwhile       ', r, huge((rs) => spread(rs.map((x) => x.gap))));
  row('  guest: from the click to being in the room      ', r, huge((rs) => spread(rs.map((x) => x.took))));
  const flood = (key, fn) => (t) => (t[key].na ? t[key] : fn(t[key]));
  console.log(`a flood of ${FLOOD} valid block messages from one guest, ${FLOOD_RUNS} runs (light 2D pages; `
    + 'longest main-thread gap beyond a 10 ms timer):');
  for (const [key, label] of [['flood', 'as they come'], ['phoneFlood', `host's CPU ${PHONE_SLOWDOWN}x slower (a phone)`]]) {
    console.log(`  ${label}:`);
    row('    host: longest gap                         ', r, flood(key, (rs) => spread(rs.map((x) => x.host))));
    row('    the other guest: longest gap              ', r, flood(key, (rs) => spread(rs.map((x) => x.other))));
    row('    host: all taken in                        ', r, flood(key, (rs) => spread(rs.map((x) => x.took))));
    row('    host: one edit of its own afterwards      ', r, flood(key, (rs) => `${median(rs.map((x) => x.ownEdit)).toFixed(2)} ms`));
  }

  console.log(`position traffic over ${TRAFFIC_SECONDS} s with a host and three guests (light 2D mode):`);
  for (let k = 0; k < 4; k++) {
    row(`  ${k ? 'guest ' + k : 'host   '}: `, r, ({ a, b }) => {
      const wall = (b[k].wall - a[k].wall) / 1000, game = b[k].game - a[k].game;
      // Positions are paced by game time, which runs slower than the clock
      // when software frames are slow: per game second is what a player sees.
      const rate = (key) => ((b[k][key] - a[k][key]) / game).toFixed(1);
      return `per game second sent ${rate('sentMsgs')} msg, ${rate('sentBytes')} B; `
        + `received ${rate('gotMsgs')} msg, ${rate('gotBytes')} B; game time ran at ${(game / wall).toFixed(2)}x the clock`;
    });
  }
} finally {
  await stopGame(env);
  if (env.signal) env.signal.stop();
}
