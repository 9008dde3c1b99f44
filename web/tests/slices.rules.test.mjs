// Long work in short tasks, in node: the runner of the page's start.
import test from 'node:test';
import assert from 'node:assert/strict';
import { runInSlices, runInSlicesNow, runAtOnce } from '../base/slices.js';

const busy = (ms) => { const until = performance.now() + ms; while (performance.now() < until) { /* a long step */ } };

test('a sequence run at once ends in the caller\'s task with its value, promises not waited for', () => {
  const seen = [];
  const value = runAtOnce((function* () {
    seen.push(1);
    yield;
    seen.push(yield Promise.resolve('later'));
    return 'done';
  })());
  assert.deepEqual([value, seen], ['done', [1, undefined]]);
});

test('a sequence in slices starts after the caller\'s task, gets its promises\' values and pauses after a step longer than a slice', async () => {
  // A microtask runs when the task that queued it ends: the count tells
  // which task a step runs in.
  let tasksEnded = 0;
  const task = () => { const n = tasksEnded; queueMicrotask(() => { tasksEnded = Math.max(tasksEnded, n + 1); }); return n; };
  const log = [];
  const ended = new Promise((resolve) => {
    runInSlices((function* () {
      log.push(['start', task()]);
      log.push([yield Promise.resolve('atlas'), task()]);
      for (let k = 0; k < 3; k++) { busy(10); log.push(['long', task()]); yield; }
      resolve();
    })());
  });
  log.push(['caller', task()]);
  await ended;
  assert.deepEqual(log, [['caller', 0], ['start', 1], ['atlas', 2], ['long', 2], ['long', 3], ['long', 4]]);
});

test('a sequence in slices started now runs its first slice in the caller\'s task, and the rest after it', async () => {
  const log = [];
  const ended = new Promise((resolve) => {
    runInSlicesNow((function* () {
      log.push('first');
      yield;
      busy(10);
      log.push('long');
      yield;
      log.push('after');
      resolve();
    })());
  });
  log.push('caller');
  await ended;
  assert.deepEqual(log, ['first', 'long', 'caller', 'after']);
});
