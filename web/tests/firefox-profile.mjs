// Firefox's first start on a new profile (its start-up caches, its add-on
// and settings files) is more than a third of a launch. So one profile that
// has started once is kept beside the temporary files, one per Firefox
// build, and each launch starts from a copy of it. The first launch that
// finds none makes it in the background and starts from a new profile, as
// every launch did before.
import { cpSync, mkdirSync, mkdtempSync, readFileSync, realpathSync, renameSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// A lock older than this was left by a run that ended during its warm-up.
const STALE_LOCK_MS = 120000;

// The kept profile's folder for the Firefox at this path, or null when its
// build cannot be told (then every launch starts from a new profile).
export function keptProfilePath(firefoxPath) {
  try {
    const ini = readFileSync(path.join(path.dirname(realpathSync(firefoxPath)), 'application.ini'), 'utf8');
    const build = /^BuildID=(\w+)$/m.exec(ini);
    return build ? path.join(tmpdir(), `tramo-firefox-profile-${build[1]}`) : null;
  } catch (e) {
    return null;
  }
}

// A copy of the kept profile for one launch (the caller removes it), or null
// when there is none yet.
export function copyOfKeptProfile(kept) {
  if (!kept) return null;
  try {
    statSync(path.join(kept, 'prefs.js'));
  } catch (e) {
    return null;
  }
  const copy = mkdtempSync(path.join(tmpdir(), 'tramo-firefox-'));
  try {
    cpSync(kept, copy, { recursive: true });
    return copy;
  } catch (e) {
    rmSync(copy, { recursive: true, force: true });
    return null;
  }
}

// Makes the kept profile unless it exists or another process is making it:
// launch(dir) starts Firefox on the folder and resolves with its browser,
// which is closed at once. Resolves when done; never rejects.
export async function makeKeptProfile(kept, launch) {
  if (!kept || !takeLock(kept + '.lock')) return;
  let dir = null;
  try {
    try {
      statSync(kept);
      return;
    } catch (e) { /* not there yet */ }
    dir = mkdtempSync(kept + '.new-');
    const browser = await launch(dir);
    await browser.close();
    renameSync(dir, kept);
    dir = null;
  } catch (e) {
    // The next launch tries again.
  } finally {
    if (dir) rmSync(dir, { recursive: true, force: true });
    rmSync(kept + '.lock', { recursive: true, force: true });
  }
}

function takeLock(lock) {
  try {
    mkdirSync(lock);
    return true;
  } catch (e) {
    try {
      if (Date.now() - statSync(lock).mtimeMs < STALE_LOCK_MS) return false;
      rmSync(lock, { recursive: true, force: true });
      mkdirSync(lock);
      return true;
    } catch (e2) {
      return false;
    }
  }
}
