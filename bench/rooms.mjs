// Online room figures between real pages over loopback WebRTC and a local
// PeerJS signalling server, in each browser engine (software WebGL):
// - a guest joining a host with 5,000 saved edits: the welcome's way from
//   the host's send to the guest, the guest taking it over, and the time
//   from its arrival to the end of the first frame drawn with the host's
//   world (script only, and with the software GL's drawing finished);
// - position traffic per second with a host and three guests playing.
// Prints medians, one column per engine (every page of a column in that
// engine); run with TRAMO_BUILD=<build dir> (TRAMO_ENGINES=chromium for
// Chromium alone).
//   node bench/rooms.mjs [joins] [traffic seconds]
import { startGame, stopGame, openGame, LIGHT_2D, WEBGL } from '../web/tests/harness.mjs';
import { startSignalling, pointPeerAt, createRoom, joinRoom } from '../web/tests/room-fixtures.mjs';
import { median, perEngine, row, columns } from './engines.mjs';

const JOINS = Number(process.argv[2]) || 7;
const TRAFFIC_SECONDS = Number(process.argv[3]) || 10;
const EDITS = 5000;

const ms = (v) => v.toFixed(1) + ' ms';
const spread = (xs) => `${ms(median(xs))} (best ${ms(Math.min(...xs))}, worst ${ms(Math.max(...xs))})`;

const ROOM_VIEW = { width: 480, height: 320 };

function hostEdits() {
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  const map = {};
  for (let i = 0; i < EDITS; i++) map[`${40 + (i % 100)},16,${40 + Math.floor(i / 100)}`] = kinds[i % kinds.length];
  return map;
}

// In the guest: when the welcome arrives, when taking it over ends, and the
// first render after it: when it starts (the wait for the next animation
// frame), when its script ends and when the software GL has drawn it (gl.finish).
function watchWelcome() {
  const marks = window.__welcome = [];
  const receive = guestReceive, draw = render;
  let open = null;
  window.guestReceive = (raw) => {
    if (!raw || raw.t !== 'welcome') { receive(raw); return; }
    open = { arrived: performance.timeOrigin + performance.now(), t0: performance.now() };
    receive(raw);
    open.taken = performance.now() - open.t0;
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
    send(conn, msg);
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
  const r = await perEngine((engine) => measure(env, engine));
  columns();
  const marks = (fn) => (t) => spread(t.marks.map(fn));
  console.log(`welcome with ${EDITS} edits, ${JOINS} joins (guest at 1280x720, software WebGL):`);
  row('  host send -> guest handler (chunks, unpacking) ', r, (t) => spread(t.marks.map((m, i) => m.arrived - t.sent[i])));
  row('  taking the welcome over (world + edits)        ', r, marks((m) => m.taken));
  row('  reference: generating the world alone        ', r, (t) => `${spread(t.generation)} `
    + `-> take-over / generation ${(median(t.marks.map((m) => m.taken)) / median(t.generation)).toFixed(2)}`);
  row('  then waiting for the next animation frame      ', r, marks((m) => m.frameWait));
  row('  that frame\'s render(): re-meshing and drawing  ', r, marks((m) => m.renderScript));
  row('  our script in all (take-over + render())       ', r, marks((m) => m.taken + m.renderScript));
  row('  welcome -> end of that render()                ', r, marks((m) => m.script));
  row('  welcome -> that frame drawn (gl.finish)        ', r, marks((m) => m.drawn));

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
