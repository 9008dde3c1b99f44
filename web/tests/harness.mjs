// How the page tests open the game: the real built host, one browser per
// test file, and every page through openGame, which hands back a GamePage.
// Tests use only GamePage's few methods, so that what one browser engine
// needs (flags, contexts, touch events, file choosers) stays in this file.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, chmodSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir, availableParallelism } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { keptProfilePath, copyOfKeptProfile, makeKeptProfile } from './firefox-profile.mjs';
import { ROOT, BUILD } from './paths.mjs';

export { ROOT, BUILD };
export const PEERJS_FILE = path.join(ROOT, 'node_modules/peerjs/dist/peerjs.min.js');
const PEERJS_PATH = '**/peerjs@1.5.4/dist/peerjs.min.js';

// The address flag of the light 2D mode, the default of every page; tests
// about drawing in 3D open with `query: WEBGL`.
export const LIGHT_2D = '?leve2d=1';
export const WEBGL = '';
// Small enough to draw quickly, yet out of the compact (short) and the
// narrow layouts.
export const SMALL_VIEW = { width: 800, height: 520 };
// Smaller still for 3D pages whose pictures are not looked at: software
// WebGL then draws several times more frames.
export const VIEW_3D = { width: 240, height: 160 };
// A first load can take tens of seconds while other browsers share the machine.
const WAIT_MS = 120000;
const POLL_MS = 20;

// The engines the main flows are proven in, each test of them once per
// engine; TRAMO_ENGINES=chromium leaves Firefox out of a quick local run.
export const ENGINES = (process.env.TRAMO_ENGINES || 'chromium,firefox').split(',');

// Registers the test once per engine, named as it is in Chromium and with
// the engine after it elsewhere; fn(engine) opens its pages with { engine }.
// The engines' runs go side by side, each in its own browser, and a file
// with such tests starts Firefox as it starts (see useGame).
export function eachEngine(test, name, fn) {
  const register = () => {
    for (const engine of ENGINES) test(engine === 'chromium' ? name : `${name} (${engine})`, () => fn(engine));
  };
  if (ENGINES.length === 1) register();
  else test.describe(name, { concurrency: true }, register);
  if (ENGINES.includes('firefox')) firefoxAhead = true;
}
let firefoxAhead = false;

// True in the page once start-up has run to its end (it runs in short
// tasks after the page has loaded) with the world and its 3 x 3 chunks.
// Builds from before `ready` (a benchmark's base) count as ready at once.
export const WINDOW_LOADED = () => {
  const s = window.__tramo && window.__tramo.state();
  return !!s && s.ready !== false && s.loadedCount === 9;
};

// Starts the built host (of another build when given) and resolves with
// { url, port, stop }. A stand-in xdg-open on PATH keeps it from opening a
// desktop browser.
export async function startHost(build = BUILD) {
  const stubDir = mkdtempSync(path.join(tmpdir(), 'tramo-open-'));
  writeFileSync(path.join(stubDir, 'xdg-open'), '#!/bin/sh\nexit 0\n');
  chmodSync(path.join(stubDir, 'xdg-open'), 0o755);
  const proc = spawn(path.join(build, 'host/tramontilia'), [], {
    env: { ...process.env, PATH: `${stubDir}:${process.env.PATH}` },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let out = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`host printed no address: ${out}`)), 10000);
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    proc.on('exit', (code) => { clearTimeout(timer); reject(new Error(`host ended with ${code}: ${out}`)); });
  });
  const stop = () => { proc.kill('SIGKILL'); rmSync(stubDir, { recursive: true, force: true }); };
  return { url: `http://127.0.0.1:${port}/`, port, stop };
}

// One host and one browser for a whole test file. Browser-wide needs:
// `sound` lets audio start without a gesture, `rooms` lets WebRTC connect
// over loopback; `host: false` starts no host. Firefox starts only when a
// test first opens a page in it.
export function useGame(test, options = {}) {
  // Test files run side by side; the benchmarks, alone, keep every core and
  // Firefox's own frame rate.
  const env = { pinGPU: true, firefoxFrameRate: TEST_FIREFOX_FRAME_RATE };
  test.before(async () => {
    await startGame(options, env);
    // Launched while the Chromium tests run; a failed launch fails the
    // first test that opens a page in Firefox.
    if (firefoxAhead) launchFirefox(env).catch(() => {});
  });
  test.after(() => stopGame(env));
  return env;
}

// The same by hand, for the benchmarks: resolves with the env to pass to
// openGame; stopGame(env) closes what it started. `fineTimers` gives
// Firefox's performance.now() Chromium's fineness instead of whole
// milliseconds; `gpuCompositing` has Chromium compose the page through
// SwiftShader as a phone composes it on its GPU, so that the page's
// thread does not wait for each 3D frame to be read back.
export async function startGame(options = {}, env = {}) {
  const { sound = false, rooms = false, host = true, args = [], fineTimers = false, gpuCompositing = false } = Array.isArray(options) ? { args: options } : options;
  env.wants = { sound, rooms, fineTimers };
  if (host) {
    env.host = await startHost();
    env.url = env.host.url;
  }
  env.browser = await CHROMIUM.launch({ sound, rooms, args, gpuCompositing });
  return env;
}

export async function stopGame(env) {
  if (env.browser) await env.browser.close();
  if (env.firefox) await FIREFOX.close(env);
  if (env.host) env.host.stop();
}

// Opens the game in a new browser context, or in Chromium a closed page of
// the same context options taken back (see IDLE_PAGES), and resolves with a GamePage.
//   query       address query, LIGHT_2D unless given (WEBGL for the 3D view)
//   url         the host's address, env.url unless given
//   viewport    { width, height }, SMALL_VIEW unless given
//   touch, scale, mobile, colorScheme, reducedMotion: the device emulated
//   clipboard   the page may read and write the clipboard
//   peerjs      how the CDN answers the library's tag: 'package' with the
//               npm file (its bytes, so the integrity check holds), 'host'
//               fails it as offline (the page then takes the host's copy),
//               { body } with other bytes; 'refused' fails the CDN and the
//               host's copy alike, so the page has no library
//   initScripts functions (or [function, argument]) run before the page's own
//   ready       wait until the chunk window is loaded (else only the load event)
//   helpers     script run on the page after each load, defining test helpers
//   play        press "▶ JOGAR" once ready
//   fresh       a context of its own even where a closed page could be taken
//               back (a cold start, for the benchmarks)
//   engine      'chromium' unless given, or 'firefox' (no touch, clipboard
//               or media features there; a download is taken from the page)
//   cpuRate     Chromium only: the page's main thread runs this many times
//               slower from before the load on (4 is a phone's profile)
//   whileLoading  async function(page) run beside the navigation (input
//               during start-up), awaited with it
export async function openGame(env, options = {}) {
  const o = {
    query: LIGHT_2D, url: env.url, viewport: SMALL_VIEW, peerjs: 'package', initScripts: [],
    ready: true, helpers: null, play: false, engine: 'chromium', fresh: false, ...options,
  };
  if (env.pinGPU && !env.gpuPinned && o.engine !== 'firefox') env.gpuPinned = pinGPU() > 0;
  const page = o.engine === 'firefox' ? await FIREFOX.open(env, o) : await CHROMIUM.open(env.browser, o);
  try {
    if (o.cpuRate) await page.throttle(o.cpuRate);
    await Promise.all([page.load(o.url + o.query), o.whileLoading && o.whileLoading(page)]);
    if (o.play) await page.click('#playBtn');
  } catch (e) {
    await page.close();
    throw e;
  }
  return page;
}

// openGame, fn(page), then no page error may have been raised (unless
// `pageErrors: true`); the context is closed whatever happens.
export async function withGame(env, options, fn) {
  const page = await openGame(env, options);
  try {
    await fn(page);
    if (!options.pageErrors) assertNoPageErrors(page);
  } finally {
    await page.close();
  }
}

export function assertNoPageErrors(page) {
  const errors = page.errors.map(String);
  if (errors.length) throw new Error('errors raised on the page: ' + errors.join(' | '));
}

// Everything tests do with a page. Coordinates are CSS pixels of the
// viewport; keys are KeyboardEvent.code names ('KeyW', 'Space', 'Digit1').
class GamePage {
  constructor(options) {
    this.options = options;
    this.errors = [];     // uncaught page errors, in order
    this.requests = [];   // every address the page asked for
  }

  // Navigates, waits for start-up and defines the helpers.
  async load(url) {
    await this.goto(url);
    await this.afterLoad();
  }

  async reload() {
    await this.reloadPage();
    await this.afterLoad();
  }

  async afterLoad() {
    if (this.options.ready) await this.waitForFunction(WINDOW_LOADED);
    if (this.options.helpers) await this.evaluate(this.options.helpers);
  }

  // Bounding box { x, y, width, height } of the first element matching.
  box(selector) {
    return this.evaluate((sel) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    }, selector);
  }

  // Centre of the first element matching.
  async centre(selector) {
    const b = await this.box(selector);
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  }

  inputValue(selector) {
    return this.evaluate((sel) => document.querySelector(sel).value, selector);
  }

  text(selector) {
    return this.evaluate((sel) => document.querySelector(sel).textContent, selector);
  }

  count(selector) {
    return this.evaluate((sel) => document.querySelectorAll(sel).length, selector);
  }

  // Waits n animation frames of the page.
  frames(n = 2) {
    return this.evaluate((k) => new Promise((resolve) => {
      const next = () => (--k <= 0 ? resolve() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    }), n);
  }

  // Runs send(), which makes the browser deliver input events of one of
  // these types, and resolves once the page has handled one more of them.
  // Frames of software WebGL are slow: this waits for the event, not frames.
  async handled(types, send) {
    const before = await this.evaluate(countInput, types);
    await send();
    await this.waitForFunction(([t, n]) => t.reduce((sum, k) => sum + window.__inputSeen[k], 0) > n, [types, before]);
  }
}

// In the page: how many events of these types reached the window, counting
// from the first call (passive listeners, so nothing else changes).
function countInput(types) {
  const seen = window.__inputSeen || (window.__inputSeen = {});
  for (const type of types) {
    if (type in seen) continue;
    seen[type] = 0;
    window.addEventListener(type, () => { seen[type]++; }, { passive: true });
  }
  return types.reduce((sum, k) => sum + seen[k], 0);
}

// The pointer events a touch of each kind brings.
const TOUCH_POINTER_EVENTS = { start: ['pointerdown'], move: ['pointermove'], end: ['pointerup', 'pointercancel'] };

// Chromium through playwright-core, with software WebGL (SwiftShader).
const CHROMIUM_ARGS = [
  '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic',
  // Outside hosts fail at once instead of hanging the page's load event
  // (this machine has no network); routed requests are answered before this.
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1',
  // A page left for another is torn down, not kept frozen (see IDLE_PAGES).
  '--disable-features=BackForwardCache',
];
// Tests draw the 2D canvas and compose the page on the CPU: through
// SwiftShader both cost more than the whole light 2D mode.
const LIGHT_ARGS = ['--disable-accelerated-2d-canvas', '--disable-gpu-compositing'];
const SOUND_ARGS = ['--autoplay-policy=no-user-gesture-required'];
// Without another interface, WebRTC gathers loopback candidates only so.
const ROOM_ARGS = ['--allow-loopback-in-peer-connection', '--use-fake-ui-for-media-stream'];

// A closed page is kept, parked on a small document of the game's origin,
// for the next openGame of its browser with the same device: with a fresh
// context (a new renderer process) opening the game cost about 5.5
// CPU-seconds on this machine, against 1 for a page taken back, and the page
// suite is bound by the CPU. Taking one back clears everything the origin
// stored and resets the viewport, and closing lets go of keys and buttons
// still held, so every test still starts a new game with nothing stored.
// browser -> Map(key -> pages)
const IDLE_PAGES = new WeakMap();
const PARKING_PATH = '/manifest.webmanifest';

// The device a context emulates; pages are only shared between equal keys.
// The rest of a test's options (init scripts, the PeerJS answer, media
// features, the clipboard) is put on the context when a page is handed out
// and taken off again when it is parked (see lend).
function contextKey(o) {
  return JSON.stringify([new URL(o.url).origin, !!o.touch, !!o.mobile, o.scale || 1]);
}

// context -> how its route answers the PeerJS tag for the page lent now
const PEERJS_ANSWER = new WeakMap();

const CHROMIUM = {
  launch({ sound, rooms, args, gpuCompositing }) {
    const light = gpuCompositing ? LIGHT_ARGS.filter((a) => a !== '--disable-gpu-compositing') : LIGHT_ARGS;
    const flags = [...light, ...(sound ? SOUND_ARGS : []), ...(rooms ? ROOM_ARGS : []), ...args];
    return chromium.launch({ executablePath: '/usr/bin/chromium', args: [...CHROMIUM_ARGS, ...flags] });
  },

  async open(browser, o) {
    const key = o.fresh ? null : contextKey(o);
    const idle = key && IDLE_PAGES.get(browser)?.get(key);
    while (idle && idle.length) {
      const { context, page } = idle.pop();
      try {
        const cdp = await context.newCDPSession(page);
        await cdp.send('Storage.clearDataForOrigin', { origin: new URL(o.url).origin, storageTypes: 'all' });
        await cdp.detach();
        await page.setViewportSize(o.viewport);
        const giveBack = await lend(context, page, o);
        return new ChromiumPage(context, page, o, () => park(browser, key, context, page, o, giveBack));
      } catch (e) {
        await context.close().catch(() => {});
      }
    }
    const context = await browser.newContext({
      viewport: o.viewport, hasTouch: !!o.touch, isMobile: !!o.mobile, deviceScaleFactor: o.scale || 1,
    });
    context.setDefaultTimeout(WAIT_MS);
    context.setDefaultNavigationTimeout(WAIT_MS);
    try {
      await routePeerJS(context);
      const page = await context.newPage();
      const giveBack = await lend(context, page, o);
      return new ChromiumPage(context, page, o, () => park(browser, key, context, page, o, giveBack));
    } catch (e) {
      await context.close();
      throw e;
    }
  },
};

// Fits a context and its one page to the test's options; resolves with the
// function that takes them off again.
async function lend(context, page, o) {
  const undo = [];
  try {
    PEERJS_ANSWER.set(context, o.peerjs);
    await page.emulateMedia({ colorScheme: o.colorScheme || 'light', reducedMotion: o.reducedMotion ? 'reduce' : 'no-preference' });
    if (o.clipboard) {
      await context.grantPermissions(['clipboard-read', 'clipboard-write']);
      undo.push(() => context.clearPermissions());
    }
    for (const s of o.initScripts) {
      const script = Array.isArray(s) ? await context.addInitScript(s[0], s[1]) : await context.addInitScript(s);
      undo.push(() => script.dispose());
    }
  } catch (e) {
    await undoAll(undo);
    throw e;
  }
  return () => undoAll(undo);
}

async function undoAll(undo) {
  for (const fn of undo.reverse()) await fn();
}

// Leaves the game for the parking document and keeps the page; a page that
// cannot be parked (closed, crashed, with others beside it) goes with its context.
async function park(browser, key, context, page, o, giveBack) {
  const parked = key && !page.isClosed() && context.pages().length === 1
    && await giveBack().then(() => page.goto(new URL(o.url).origin + PARKING_PATH)).then(() => true, () => false);
  if (!parked) {
    await context.close().catch(() => {});
    return;
  }
  if (!IDLE_PAGES.has(browser)) IDLE_PAGES.set(browser, new Map());
  const pages = IDLE_PAGES.get(browser);
  if (!pages.has(key)) pages.set(key, []);
  pages.get(key).push({ context, page });
}

// The PeerJS tag as the page lent now asks (see peerJSAnswer).
async function routePeerJS(context) {
  const cors = { 'Access-Control-Allow-Origin': '*' };
  await context.route(PEERJS_PATH, (r) => {
    const peerjs = PEERJS_ANSWER.get(context);
    const answer = peerJSAnswer(peerjs, r.request().url());
    if (answer === 'host') return r.continue();
    if (answer === 'refused') return r.abort();
    if (answer === 'package') return r.fulfill({ path: PEERJS_FILE, contentType: 'text/javascript', headers: cors });
    return r.fulfill({ body: peerjs.body, contentType: 'text/javascript', headers: cors });
  });
}

// A request for the library, by the page's `peerjs` option: 'host' (sent
// on to the game's host, whose copy the page asks for when the CDN fails),
// 'refused', 'package' (the npm file) or 'body' (the option's bytes).
function peerJSAnswer(peerjs, url) {
  if (peerjs === 'refused') return 'refused';
  if (isLoopback(url)) return 'host';
  if (peerjs === 'host') return 'refused';
  return peerjs === 'package' ? 'package' : 'body';
}

class ChromiumPage extends GamePage {
  constructor(context, page, options, park) {
    super(options);
    this.context = context;
    this.pw = page;
    this.park = park;
    this.listeners = {
      pageerror: (e) => this.errors.push(e),
      request: (r) => this.requests.push(r.url()),
    };
    for (const [type, fn] of Object.entries(this.listeners)) page.on(type, fn);
    // What is still held when the test ends is let go before the page is reused.
    const keys = new Set(), buttons = new Set();
    this.held = { keys, buttons };
    this.mouse = {
      move: (x, y) => page.mouse.move(x, y),
      down: (o) => { buttons.add((o && o.button) || 'left'); return page.mouse.down(o); },
      up: (o) => { buttons.delete((o && o.button) || 'left'); return page.mouse.up(o); },
      click: (x, y, o) => page.mouse.click(x, y, o),
      wheel: (dx, dy) => this.handled(['wheel'], () => page.mouse.wheel(dx, dy)),
    };
    this.keyboard = {
      down: (key) => { keys.add(key); return page.keyboard.down(key); },
      up: (key) => { keys.delete(key); return page.keyboard.up(key); },
      press: (key) => page.keyboard.press(key),
      type: (text) => page.keyboard.type(text),
    };
  }

  goto(url) { return this.pw.goto(url); }
  reloadPage() { return this.pw.reload(); }

  // A second tab of the same browser (its storage, locks and init scripts
  // shared), with the game loaded as this page's options say; closing it
  // closes that tab alone.
  async openTab() {
    const pw = await this.context.newPage();
    const tab = new ChromiumPage(this.context, pw, this.options, () => pw.close());
    try {
      await pw.setViewportSize(this.options.viewport);
      await tab.load(this.options.url + this.options.query);
    } catch (e) {
      await pw.close();
      throw e;
    }
    return tab;
  }

  async close() {
    for (const [type, fn] of Object.entries(this.listeners)) this.pw.off(type, fn);
    try {
      if (this.cdp) await (await this.cdp).detach();
      for (const key of this.held.keys) await this.pw.keyboard.up(key);
      for (const button of this.held.buttons) await this.pw.mouse.up({ button });
    } catch (e) {
      await this.context.close().catch(() => {});
      return;
    }
    await this.park();
  }

  evaluate(fn, arg) { return this.pw.evaluate(fn, arg); }

  // Resolves once fn(arg) is truthy in the page, checked every few
  // milliseconds rather than once a frame (3D frames can be slow).
  async waitForFunction(fn, arg, { timeout } = {}) {
    await this.pw.waitForFunction(fn, arg, { polling: POLL_MS, ...(timeout ? { timeout } : {}) });
  }

  // A click (or tap) at the element's centre once it is visible and still;
  // `force` skips the wait for an element that never stops moving.
  click(selector, { button, force } = {}) { return this.pw.click(selector, { button, force }); }
  tap(selector) { return this.pw.tap(selector); }
  // Replaces a field's text as typing would.
  fill(selector, text) { return this.pw.fill(selector, text); }
  focus(selector) { return this.pw.focus(selector); }

  // Touch points [[x, y], …] by the browser's own touch events, so pointer
  // events come out with pointerType "touch"; resolves once the page has
  // handled the touch (moves wait for the page's next animation frame).
  async touch(type, points) {
    const cdp = await this.session();
    const touchType = { start: 'touchStart', move: 'touchMove', end: 'touchEnd' }[type];
    await this.handled(TOUCH_POINTER_EVENTS[type], () =>
      cdp.send('Input.dispatchTouchEvent', { type: touchType, touchPoints: points.map(([x, y], id) => ({ x, y, id })) }));
  }

  setViewport(width, height) { return this.pw.setViewportSize({ width, height }); }
  // A PNG of the viewport as the page shows it now.
  screenshot() { return this.pw.screenshot(); }

  // A press and release at (x, y) sent at once: the promise settles when the
  // page has taken them, which a busy page may put off (input at start-up).
  async tapNow(x, y) {
    const cdp = await this.session();
    const send = (type) => cdp.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    await Promise.all([send('mousePressed'), send('mouseReleased')]);
  }

  // The main thread runs rate times slower (1: at full speed again).
  async throttle(rate) {
    await (await this.session()).send('Emulation.setCPUThrottlingRate', { rate });
  }

  // The page's DevTools session (a promise of it), made on first use.
  session() {
    this.cdp ||= this.context.newCDPSession(this.pw);
    return this.cdp;
  }

  // Hands a file { name, bytes } to the file input as if the player chose it.
  chooseFile(selector, { name, bytes }) {
    return this.pw.setInputFiles(selector, { name, mimeType: 'application/octet-stream', buffer: bytes });
  }

  // Clicks the selector and resolves with the download it starts: { name, bytes }.
  async download(selector) {
    const [d] = await Promise.all([this.pw.waitForEvent('download'), this.pw.click(selector)]);
    return { name: d.suggestedFilename(), bytes: readFileSync(await d.path()) };
  }
}

// Firefox (Debian's ESR) through puppeteer-core over WebDriver BiDi. Headless
// Firefox has no WebGL, so it runs headed on an X server of its own with
// Mesa's software GL; one Firefox per test file, started on first use.
const FIREFOX_PATH = '/usr/bin/firefox-esr';
const FIREFOX_SCREEN = '1400x900x24';
const FIREFOX_KEPT_PROFILE = keptProfilePath(FIREFOX_PATH);
// Audio may start without a gesture, as Chromium's autoplay flag allows.
const FIREFOX_SOUND_PREFS = { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 };
// WebRTC may gather and use loopback candidates, unobscured.
const FIREFOX_ROOM_PREFS = {
  'media.peerconnection.ice.loopback': true, 'media.peerconnection.ice.obfuscate_host_addresses': false,
};
const FIREFOX_TIMER_PREFS = { 'privacy.reduceTimerPrecision': false };
// The page tests' Firefox refreshes as a 30 Hz screen does: a frame then
// still simulates its whole time (up to 0.05 s), and the headed Firefox
// draws half the frames, in 3D by Mesa's software GL on every core.
const TEST_FIREFOX_FRAME_RATE = 30;

// Starts Xvfb on the first free display (it writes the number it took to the
// descriptor given) and resolves with { display, stop }. The server is
// stopped when this process ends, however it ends.
export async function startXvfb() {
  const proc = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', FIREFOX_SCREEN, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  const stop = () => { if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGTERM'); };
  process.once('exit', stop);
  let err = '';
  proc.stderr.on('data', (d) => { err += d; });
  try {
    const display = await new Promise((resolve, reject) => {
      let out = '';
      proc.stdio[3].on('data', (d) => {
        out += d;
        if (out.includes('\n')) resolve(':' + out.trim());
      });
      proc.on('error', reject);
      proc.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${err}`)));
    });
    return { display, stop };
  } catch (e) {
    stop();
    throw e;
  }
}

// The file's Firefox, started on first use.
function launchFirefox(env) {
  env.firefox ||= FIREFOX.launch(env.wants, env.firefoxFrameRate);
  return env.firefox;
}

const FIREFOX = {
  async launch({ sound, rooms, fineTimers }, frameRate) {
    const xvfb = await startXvfb();
    const profile = copyOfKeptProfile(FIREFOX_KEPT_PROFILE);
    try {
      // Loaded here: most test files never start Firefox.
      const { default: puppeteer } = await import('puppeteer-core');
      const start = (extraPrefsFirefox, userDataDir) => puppeteer.launch({
        browser: 'firefox', executablePath: FIREFOX_PATH, headless: false, timeout: WAIT_MS, userDataDir,
        env: { ...process.env, DISPLAY: xvfb.display, LIBGL_ALWAYS_SOFTWARE: '1' }, extraPrefsFirefox,
      });
      const browser = await start({
        ...(sound ? FIREFOX_SOUND_PREFS : {}), ...(rooms ? FIREFOX_ROOM_PREFS : {}), ...(fineTimers ? FIREFOX_TIMER_PREFS : {}),
        ...(frameRate ? { 'layout.frame_rate': frameRate } : {}),
      }, profile || undefined);
      // Without the settings of this launch: the kept profile serves every launch.
      const warming = profile ? null : makeKeptProfile(FIREFOX_KEPT_PROFILE, (dir) => start({}, dir));
      return { browser, xvfb, profile, warming };
    } catch (e) {
      xvfb.stop();
      if (profile) rmSync(profile, { recursive: true, force: true });
      throw e;
    }
  },

  async close(env) {
    const { browser, xvfb, profile, warming } = await env.firefox.catch(() => ({}));
    if (browser) await browser.close().catch(() => {});
    await warming;
    if (xvfb) xvfb.stop();
    if (profile) rmSync(profile, { recursive: true, force: true });
  },

  async open(env, o) {
    // Emulated media features need CDP, which Firefox does not speak.
    for (const what of ['touch', 'mobile', 'clipboard', 'colorScheme', 'reducedMotion']) {
      if (o[what]) throw new Error(`the page tests emulate ${what} in Chromium only`);
    }
    const { browser } = await launchFirefox(env);
    const context = await browser.createBrowserContext();
    try {
      // A window of its own: a tab behind another gets no animation frames.
      const page = await context.newPage({ type: 'window' });
      page.setDefaultTimeout(WAIT_MS);
      page.setDefaultNavigationTimeout(WAIT_MS);
      await page.setViewport({ ...o.viewport, deviceScaleFactor: o.scale || 1 });
      const game = new FirefoxPage(context, page, o);
      await game.interceptRequests();
      for (const s of o.initScripts) {
        if (Array.isArray(s)) await page.evaluateOnNewDocument(s[0], s[1]);
        else await page.evaluateOnNewDocument(s);
      }
      return game;
    } catch (e) {
      await context.close();
      throw e;
    }
  },
};

const isPeerJS = (url) => url.endsWith('/peerjs@1.5.4/dist/peerjs.min.js');
// Outside hosts fail at once, as Chromium's resolver rule makes them.
const isLoopback = (url) => !/^(https?|wss?):/.test(url) || /^[a-z]+:\/\/(127\.0\.0\.1|localhost)[:/]/.test(url);

class FirefoxPage extends GamePage {
  constructor(context, page, options) {
    super(options);
    this.context = context;
    this.pp = page;
    this.fileDirs = [];
    page.on('pageerror', (e) => this.errors.push(e));
    const button = (o = {}) => (o.button ? { button: o.button } : {});
    this.mouse = {
      move: (x, y) => page.mouse.move(x, y),
      down: (o) => page.mouse.down(button(o)),
      up: (o) => page.mouse.up(button(o)),
      click: (x, y, o) => page.mouse.click(x, y, button(o)),
      wheel: (dx, dy) => page.mouse.wheel({ deltaX: dx, deltaY: dy }),
    };
    this.keyboard = {
      down: (key) => page.keyboard.down(key),
      up: (key) => page.keyboard.up(key),
      press: (key) => page.keyboard.press(key),
      type: (text) => page.keyboard.type(text),
    };
  }

  // Every request is seen here: the PeerJS tag answered as asked, outside
  // hosts refused, the rest sent on.
  async interceptRequests() {
    await this.pp.setRequestInterception(true);
    const peerjs = this.options.peerjs;
    const body = peerjs === 'package' ? readFileSync(PEERJS_FILE) : peerjs.body;
    this.pp.on('request', (r) => {
      const url = r.url();
      if (!url.startsWith('data:')) this.requests.push(url);
      const answer = isPeerJS(url) ? peerJSAnswer(peerjs, url) : null;
      if (answer === 'refused') {
        r.abort();
      } else if (answer === 'package' || answer === 'body') {
        r.respond({ status: 200, contentType: 'text/javascript', headers: { 'Access-Control-Allow-Origin': '*' }, body });
      } else if (isLoopback(url)) {
        r.continue();
      } else {
        r.abort();
      }
    });
  }

  goto(url) { return this.pp.goto(url); }
  reloadPage() { return this.pp.reload(); }
  async close() {
    try {
      await this.context.close();
    } finally {
      for (const dir of this.fileDirs) rmSync(dir, { recursive: true, force: true });
    }
  }

  evaluate(fn, arg) { return this.pp.evaluate(fn, arg); }

  async waitForFunction(fn, arg, { timeout } = {}) {
    await this.pp.waitForFunction(fn, timeout ? { timeout } : {}, arg);
  }

  // Waits as Chromium's click does for a visible, enabled element that
  // stands still, unless `force`.
  click(selector, { button, force } = {}) {
    return this.pp.locator(selector).setWaitForStableBoundingBox(!force).click(button ? { button } : {});
  }
  fill(selector, text) { return this.pp.locator(selector).fill(text); }
  focus(selector) { return this.pp.focus(selector); }
  setViewport(width, height) { return this.pp.setViewport({ width, height, deviceScaleFactor: this.options.scale || 1 }); }
  async screenshot() { return Buffer.from(await this.pp.screenshot()); }

  // The file goes to a folder of its own under its own name, kept until the
  // page closes: Firefox reads a chosen file from disk only when asked.
  async chooseFile(selector, { name, bytes }) {
    const dir = mkdtempSync(path.join(tmpdir(), 'tramo-file-'));
    this.fileDirs.push(dir);
    const file = path.join(dir, name);
    writeFileSync(file, bytes);
    const input = await this.pp.$(selector);
    await input.uploadFile(file);
    await input.dispose();
  }

  throttle() { throw new Error('Firefox has no CPU throttling'); }
  tapNow(x, y) { return this.pp.mouse.click(x, y); }
  tap() { throw new Error('the page tests emulate touch in Chromium only'); }
  touch() { throw new Error('the page tests emulate touch in Chromium only'); }

  // The file the page hands the browser to download, taken from the link
  // it clicks (BiDi gives puppeteer no downloads here): { name, bytes }.
  async download(selector) {
    await this.pp.evaluate(() => {
      window.__download = null;
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        if (!this.download) return click.call(this);
        HTMLAnchorElement.prototype.click = click;
        const name = this.download;
        fetch(this.href).then((r) => r.arrayBuffer()).then((b) => {
          let bin = '';
          for (const byte of new Uint8Array(b)) bin += String.fromCharCode(byte);
          window.__download = { name, base64: btoa(bin) };
        });
        return undefined;
      };
    });
    await this.click(selector);
    await this.waitForFunction(() => window.__download);
    const d = await this.evaluate(() => window.__download);
    return { name: d.name, bytes: Buffer.from(d.base64, 'base64') };
  }
}

// Software WebGL spreads every frame over all cores and spins while it
// waits: one 3D page kept 7 of 8 cores busy, though 2 give it 40 % of those
// frames and 4 give 80 %. With the test files running side by side that
// starved the rest of the suite, so the GPU process of this file's browser
// (started by its zygote, maybe after the launch) keeps to two cores, chosen
// by the file's process id. The 3D tests wait on state, not on frame rates.
// Returns how many GPU processes it pinned; openGame stops asking after one.
const PINNED = new Set();
function pinGPU() {
  let pinned = 0;
  const stat = (pid) => { const t = readFileSync(`/proc/${pid}/stat`, 'utf8'); return t.slice(t.lastIndexOf(')') + 2).split(' '); };
  const procs = [];
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try { procs.push({ pid, ppid: +stat(pid)[1], cmd: readFileSync(`/proc/${pid}/cmdline`, 'utf8') }); } catch (e) { /* gone */ }
  }
  // The browser is this process's child; the GPU process is started by its zygote.
  const ours = new Set([process.pid]);
  for (let depth = 0; depth < 3; depth++) for (const p of procs) if (ours.has(p.ppid)) ours.add(+p.pid);
  const n = Math.max(1, Math.floor(availableParallelism() / 2));
  const first = 2 * (process.pid % n);
  for (const p of procs) {
    if (PINNED.has(p.pid) || !ours.has(+p.pid) || !/--type=gpu-process/.test(p.cmd)) continue;
    PINNED.add(p.pid);
    try {
      execFileSync('taskset', ['-a', '-p', '-c', first + ',' + (first + 1), p.pid], { stdio: 'ignore' });
      pinned++;
    } catch (e) { /* left as it is */ }
  }
  return pinned;
}
