// Rooms between real pages: a local PeerJS signalling server started and
// stopped with the test file, Chromium allowed to connect over loopback, and
// pages whose option-less `new Peer()` is pointed at that server.
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import { ROOT, useGame, openGame, VIEW_3D, WEBGL } from './harness.mjs';

const SIGNALLING = path.join(ROOT, 'node_modules/peer/dist/bin/peerjs.js');

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => { const { port } = srv.address(); srv.close(() => resolve(port)); });
  });
}

// The server as one process (npx would leave an orphan behind when killed).
// An offer to an id nobody holds expires after a second rather than the
// server's default five, so that a join to a room that does not exist fails
// as soon; offers to connected peers go through at once either way.
// `port` starts it again where a stopped one was.
export async function startSignalling({ port } = {}) {
  port ||= await freePort();
  const args = [SIGNALLING, '--port', String(port), '--host', '127.0.0.1', '--path', '/', '--expire_timeout', '1000'];
  const proc = spawn(process.execPath, args, {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let out = '';
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`signalling server did not start: ${out}`)), 15000);
    proc.stdout.on('data', (d) => {
      out += d;
      if (out.includes('Started PeerServer')) { clearTimeout(timer); resolve(); }
    });
    proc.on('exit', (code) => { clearTimeout(timer); reject(new Error(`signalling server ended with ${code}: ${out}`)); });
  });
  return { port, stop: () => proc.kill('SIGKILL') };
}

// One host, one browser and one signalling server for a whole test file.
export function useRooms(test) {
  const env = useGame(test, { rooms: true });
  test.before(async () => { env.signal = await startSignalling(); });
  test.after(() => { if (env.signal) env.signal.stop(); });
  return env;
}

// Runs in the page before its scripts: the library assigns window.Peer when
// it loads; hand the page a subclass that adds the local server and no ICE
// servers to whatever the page asks for, and count the peers made.
export function pointPeerAt(port) {
  let wrapped;
  window.__peersMade = 0;
  Object.defineProperty(window, 'Peer', {
    configurable: true,
    get: () => wrapped,
    set(P) {
      wrapped = class extends P {
        constructor(id, options) {
          window.__peersMade++;
          super(id, { host: '127.0.0.1', port, path: '/', config: { iceServers: [] }, ...options });
        }
      };
    },
  });
}

function storeEdits(map) {
  if (!sessionStorage.getItem('tramo-test-edits')) {
    sessionStorage.setItem('tramo-test-edits', '1');
    localStorage.setItem('tramontilia-edits-v1', JSON.stringify(map));
  }
}

// Small, yet with room for the room box's fields and buttons.
const ROOM_VIEW = { width: 480, height: 320 };

// A game page in a context of its own, ready, in the light 2D mode unless
// told otherwise. `edits` is stored as the page's saved world before its
// first load; `initScript` runs before the page's own scripts; without
// PeerJS the library's request fails as it does offline; `engine` as for
// openGame.
export function roomPage(env, { edits, query = '?leve2d=1', initScript, initArg, withoutPeerJS, engine } = {}) {
  const initScripts = [[pointPeerAt, env.signal.port]];
  if (edits) initScripts.push([storeEdits, edits]);
  if (initScript) initScripts.push([initScript, initArg]);
  // A 3D page, there for its name tags, draws at the size of the other 3D tests.
  const viewport = query === WEBGL ? VIEW_3D : ROOM_VIEW;
  return openGame(env, { query, viewport, initScripts, peerjs: withoutPeerJS ? 'refused' : 'package', engine });
}

export async function closePages(...pages) {
  for (const p of pages) if (p) await p.close();
}

// Through the room box as a player would: the name, then the button.
export async function createRoom(page, name) {
  await page.fill('#mpName', name);
  await page.click('#mpCreate');
  await page.waitForFunction(() => mp.role === 'host');
  return page.evaluate(() => mp.code);
}

export async function joinRoom(page, code, name) {
  await page.fill('#mpName', name);
  await page.fill('#mpCode', code);
  await page.click('#mpJoin');
  await page.waitForFunction(() => mp.myId !== '');
  return page.evaluate(() => mp.myId);
}

// fn({ host, guests, code, ids }) in a room of real pages: a host named
// "Dona" (opened with `host` options) and a guest for each of `guests`'
// names, joined in that order (ids: theirs). The pages are closed
// afterwards, whatever happens.
export async function inRoom(env, { guests = [], host: hostOptions = {} }, fn) {
  const pages = [];
  try {
    const host = await roomPage(env, hostOptions);
    pages.push(host);
    const code = await createRoom(host, 'Dona');
    const ids = [];
    for (const name of guests) {
      const guest = await roomPage(env);
      pages.push(guest);
      ids.push(await joinRoom(guest, code, name));
    }
    await fn({ host, guests: pages.slice(1), code, ids });
  } finally {
    await closePages(...pages);
  }
}

// Keeps every message the page's room code receives, raw, in window.__got.
export async function recordMessages(page) {
  await page.evaluate(() => {
    window.__got = [];
    const guest = guestReceive, host = hostReceive;
    window.guestReceive = (raw) => { window.__got.push(raw); guest(raw); };
    window.hostReceive = (id, raw) => { window.__got.push(raw); host(id, raw); };
  });
}

// A digest of the whole world grid, to compare two pages' worlds.
export function worldPrint(page) {
  return page.evaluate(() => {
    let h = 2166136261;
    for (let i = 0; i < world.length; i++) h = Math.imul(h ^ world[i], 16777619) >>> 0;
    return h;
  });
}

export async function assertNoErrors(assert, ...pages) {
  for (const p of pages) {
    assert.deepEqual(p.errors.map(String), []);
    assert.notEqual(await p.evaluate(() => $('errBox').style.display), 'block', 'error box stays hidden');
  }
}

// The page's tab crashes, as a renderer that ran out of memory does: its
// connections die without a word.
// (The command never answers, and the session it went through is let go
// here: closing the page would wait on it for good.)
export async function crashPage(page) {
  const cdp = await page.session();
  const crashed = page.pw.waitForEvent('crash');
  cdp.send('Page.crash').catch(() => {});
  await crashed;
  page.cdp = null;
  cdp.detach().catch(() => {});
}

// In Firefox, a tab opened over the page in its window hides it, as a
// player switching tabs does (timers come about once a second, no frames);
// the function returned shows it again.
export async function hideFirefoxPage(page) {
  const context = page.pp.mainFrame().browsingContext;
  const cover = await page.pp.browserContext().userContext.createBrowsingContext('tab', { referenceContext: context });
  await page.waitForFunction(() => document.hidden);
  return async () => {
    await cover.close();
    await page.waitForFunction(() => !document.hidden);
  };
}

// In a page: n bare PeerJS peers that join the room with the given code,
// each saying hello and then, unless `silent`, its position every
// `every` ms as a player would. window.__bots lists them: { peer, conn,
// open, got (messages received), timer }.
export function startBots({ code, n, silent = false, every = 100, keepAlive = true }) {
  window.__bots = window.__bots || [];
  for (let i = 0; i < n; i++) {
    const bot = { peer: new window.Peer(), conn: null, open: false, got: 0, timer: 0 };
    window.__bots.push(bot);
    bot.peer.on('open', () => {
      bot.conn = bot.peer.connect('tramontilia-' + code.toLowerCase(), { reliable: true });
      bot.conn.on('data', () => { bot.got++; });
      bot.conn.on('open', () => {
        bot.open = true;
        bot.conn.send(keepAlive ? { t: 'hello', name: 'Robo' + i, keepAlive: true } : { t: 'hello', name: 'Robo' + i });
        if (silent) return;
        bot.timer = setInterval(() => {
          if (!bot.conn.open) return;
          bot.conn.send({ t: 'pos', x: 20 + (i % 10), y: 9, z: 30 + Math.floor(i / 10), yaw: 0, walk: 0, moving: false,
            form: 'normal', link: false, size: 1, name: 'Robo' + i, color: 1 });
        }, every);
      });
    });
  }
}
