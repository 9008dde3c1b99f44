// Shared set-up for the page tests: the real built host on a port of its
// own choosing, and one headless Chromium per test file.
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, chmodSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const BUILD = path.resolve(ROOT, process.env.TRAMO_BUILD || 'build');
export const PEERJS_FILE = path.join(ROOT, 'node_modules/peerjs/dist/peerjs.min.js');

export const CHROMIUM_ARGS = [
  '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic',
  // Outside hosts fail at once instead of hanging the page's load event
  // (this machine has no network); routed requests are answered before this.
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1',
];

// Starts build/host/tramontilia and resolves with { url, port, stop }.
// A stand-in xdg-open on PATH keeps it from opening a desktop browser.
export async function startHost() {
  const stubDir = mkdtempSync(path.join(tmpdir(), 'tramo-open-'));
  writeFileSync(path.join(stubDir, 'xdg-open'), '#!/bin/sh\nexit 0\n');
  chmodSync(path.join(stubDir, 'xdg-open'), 0o755);
  const proc = spawn(path.join(BUILD, 'host/tramontilia'), [], {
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

export async function launchBrowser(extraArgs = []) {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: [...CHROMIUM_ARGS, ...extraArgs] });
}

// A fresh context whose PeerJS tag is answered from the npm package (the
// same bytes the CDN serves, so the integrity check still applies).
export async function newContext(browser, options = {}) {
  const context = await browser.newContext(options);
  // Software WebGL on a busy machine can take long to the first frame.
  context.setDefaultNavigationTimeout(90000);
  await context.route('**/peerjs@1.5.4/dist/peerjs.min.js', (r) =>
    r.fulfill({ path: PEERJS_FILE, contentType: 'text/javascript', headers: { 'Access-Control-Allow-Origin': '*' } }));
  return context;
}

// Opens the game page and collects page errors into page.errors.
export async function openGame(context, url, query = '') {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(url + query);
  return page;
}

// True in the page once start-up has built the world and its 3 x 3 chunks.
export const WINDOW_LOADED = () => window.__tramo && window.__tramo.state().loadedCount === 9;

// openGame, then waits until start-up has finished.
export async function openReadyGame(context, url, query = '') {
  const page = await openGame(context, url, query);
  await page.waitForFunction(WINDOW_LOADED);
  return page;
}

// One host and one browser for a whole test file.
export function useGame(test, extraArgs) {
  const env = {};
  test.before(async () => {
    env.host = await startHost();
    env.browser = await launchBrowser(extraArgs);
    env.url = env.host.url;
  });
  test.after(async () => {
    if (env.browser) await env.browser.close();
    if (env.host) env.host.stop();
  });
  return env;
}
