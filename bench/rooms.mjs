// Online room figures between real pages over loopback WebRTC and a local
// PeerJS signalling server, in headless Chromium (software WebGL):
// - a guest joining a host with 5,000 saved edits: the welcome's way from
//   the host's send to the guest, the guest taking it over, and the time
//   from its arrival to the end of the first frame drawn with the host's
//   world (script only, and with SwiftShader's drawing finished);
// - position traffic per second with a host and three guests playing.
// Prints medians; run with TRAMO_BUILD=<build dir>.
//   node bench/rooms.mjs [joins] [traffic seconds]
import { startHost, launchBrowser } from '../web/tests/harness.mjs';
import { ROOM_ARGS, startSignalling, roomPage, closePages, createRoom, joinRoom } from '../web/tests/room-fixtures.mjs';

const JOINS = Number(process.argv[2]) || 7;
const TRAFFIC_SECONDS = Number(process.argv[3]) || 10;
const EDITS = 5000;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (v) => v.toFixed(1) + ' ms';
const spread = (xs) => `${ms(median(xs))} (best ${ms(Math.min(...xs))}, worst ${ms(Math.max(...xs))})`;

function hostEdits() {
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  const map = {};
  for (let i = 0; i < EDITS; i++) map[`${40 + (i % 100)},16,${40 + Math.floor(i / 100)}`] = kinds[i % kinds.length];
  return map;
}

// In the guest: when the welcome arrives, when taking it over ends, and the
// first render after it: when it starts (the wait for the next animation
// frame), when its script ends and when SwiftShader has drawn it (gl.finish).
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

const site = await startHost();
const signal = await startSignalling();
const browser = await launchBrowser(ROOM_ARGS);
const env = { browser, url: site.url, signal };
try {
  // The welcome, measured on a 3D guest at the renderer benchmark's size.
  const host = await roomPage(env, { edits: hostEdits() });
  const guest = await roomPage(env, { query: '' });
  await guest.setViewportSize({ width: 1280, height: 720 });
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
  console.log(`welcome with ${EDITS} edits, ${JOINS} joins (guest at 1280x720, software WebGL):`);
  console.log('  host send -> guest handler (chunks, unpacking)', spread(marks.map((m, i) => m.arrived - sent[i])));
  console.log('  taking the welcome over (world + edits)       ', spread(marks.map((m) => m.taken)));
  console.log('  reference: generating the world alone       ', spread(generation),
    `-> take-over / generation ${(median(marks.map((m) => m.taken)) / median(generation)).toFixed(2)}`);
  console.log('  then waiting for the next animation frame     ', spread(marks.map((m) => m.frameWait)));
  console.log('  that frame\'s render(): re-meshing and drawing ', spread(marks.map((m) => m.renderScript)));
  console.log('  our script in all (take-over + render())      ', spread(marks.map((m) => m.taken + m.renderScript)));
  console.log('  welcome -> end of that render()               ', spread(marks.map((m) => m.script)));
  console.log('  welcome -> that frame drawn (gl.finish)       ', spread(marks.map((m) => m.drawn)));
  await closePages(host, guest);

  // Positions: a host and three guests playing, in the light 2D mode.
  const pages = [];
  for (let k = 0; k < 4; k++) pages.push(await roomPage(env, { initScript: countTraffic }));
  const roomCode = await createRoom(pages[0], 'Dona');
  for (let k = 1; k < 4; k++) await joinRoom(pages[k], roomCode, 'Convidado' + k);
  for (const p of pages) await p.click('#playBtn');
  const snap = () => Promise.all(pages.map((p) => p.evaluate(() => ({ ...window.__traffic, game: timeNow, wall: performance.now() }))));
  const a = await snap();
  await new Promise((r) => setTimeout(r, TRAFFIC_SECONDS * 1000));
  const b = await snap();
  console.log(`position traffic over ${TRAFFIC_SECONDS} s with a host and three guests (light 2D mode):`);
  pages.forEach((p, k) => {
    const wall = (b[k].wall - a[k].wall) / 1000, game = b[k].game - a[k].game;
    // Positions are paced by game time, which runs slower than the clock
    // when software frames are slow: per game second is what a player sees.
    const rate = (key) => ((b[k][key] - a[k][key]) / game).toFixed(1);
    console.log(`  ${k ? 'guest ' + k : 'host   '}: per game second sent ${rate('sentMsgs')} msg, ${rate('sentBytes')} B; ` +
      `received ${rate('gotMsgs')} msg, ${rate('gotBytes')} B; game time ran at ${(game / wall).toFixed(2)}x the clock`);
  });
  await closePages(...pages);
} finally {
  await browser.close();
  signal.stop();
  site.stop();
}
