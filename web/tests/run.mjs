// Runs the test files side by side, the longest first: all of them, or the
// files named on the command line. The page suite is bound by the CPU, and
// a long file that starts late ends the run with most cores idle. Each
// file's time is kept in the build folder for the next run; a clean build
// takes the times kept beside the tests, and a file with no time at all (a
// new file) goes first, in name order.
import { run } from 'node:test';
import { tap } from 'node:test/reporters';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { BUILD } from './paths.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const TIMES_FILE = path.join(BUILD, 'test-times.json');
// Times on the developers' machine, refreshed by hand from a build's file.
const SEED_FILE = path.join(HERE, 'test-times.json');

// File name -> seconds it ran in the last run that ran it.
function readTimes(file) {
  try {
    const times = JSON.parse(readFileSync(file, 'utf8'));
    return times && typeof times === 'object' && !Array.isArray(times) ? times : {};
  } catch (e) {
    return {};
  }
}

function longestFirst(files, times) {
  const time = (f) => (Number.isFinite(times[path.basename(f)]) ? times[path.basename(f)] : Infinity);
  return files.slice().sort((a, b) => time(b) - time(a) || (a < b ? -1 : a > b ? 1 : 0));
}

// The times noted by file-time.mjs in each file's process, kept with the
// older times of the files that did not run.
function keepTimes(all, times, logPath) {
  let lines = [];
  try { lines = readFileSync(logPath, 'utf8').split('\n').filter(Boolean); } catch (e) { /* none ran */ }
  const took = {};
  for (const line of lines) {
    const [name, seconds] = JSON.parse(line);
    took[name] = seconds;
  }
  const kept = {};
  for (const f of all) {
    const name = path.basename(f);
    const seconds = name in took ? took[name] : times[name];
    if (Number.isFinite(seconds)) kept[name] = Math.round(seconds * 10) / 10;
  }
  writeFileSync(TIMES_FILE, JSON.stringify(kept, null, 1) + '\n');
}

const named = process.argv.slice(2).map((f) => path.resolve(f));
const all = readdirSync(HERE).filter((f) => f.endsWith('.test.mjs')).map((f) => path.join(HERE, f));
const times = { ...readTimes(SEED_FILE), ...readTimes(TIMES_FILE) };
const logDir = mkdtempSync(path.join(tmpdir(), 'tramo-test-times-'));
const logPath = path.join(logDir, 'times.log');
process.env.TRAMO_FILE_TIMES = logPath;
process.env.NODE_OPTIONS = [process.env.NODE_OPTIONS, `--import=${pathToFileURL(path.join(HERE, 'file-time.mjs'))}`]
  .filter(Boolean).join(' ');

const stream = run({ files: longestFirst(named.length ? named : all, times), concurrency: Math.max(1, availableParallelism() - 1) });
stream.on('test:fail', () => { process.exitCode = 1; });
stream.on('end', () => {
  try {
    keepTimes(all, times, logPath);
  } catch (e) {
    console.error(`the test times were not kept: ${e.message}`);
  }
  rmSync(logDir, { recursive: true, force: true });
});
// The same TAP lines node --test prints when its output is not a terminal.
stream.compose(tap).pipe(process.stdout);
