// Long work in short tasks: a sequence written as a generator runs in
// slices of a few milliseconds, so that the page answers taps and paints
// between them. Each `yield` marks a place where the work may pause; a
// yielded promise (one that never rejects) pauses it until it resolves,
// and the generator gets its value back. The same sequence also runs in
// one go (`runAtOnce`), or in one go that waits for its promises
// (`runWaiting`).

const SLICE_MS = 8;

// The next slice as soon as the page is free: a message to ourselves
// comes before timers (which browsers hold back for 4 ms when nested).
// The channel is open only while slices wait (an open one keeps node from
// ending).
let nextSliceChannel = null;
const sliceQueue = [];

function soon(run) {
  if (typeof MessageChannel !== 'function') { setTimeout(run, 0); return; }
  if (!nextSliceChannel) {
    nextSliceChannel = new MessageChannel();
    nextSliceChannel.port1.onmessage = runNextSlice;
  }
  sliceQueue.push(run);
  nextSliceChannel.port2.postMessage(0);
}

function runNextSlice() {
  const run = sliceQueue.shift();
  if (!sliceQueue.length) {
    nextSliceChannel.port1.close();
    nextSliceChannel = null;
  }
  run();
}

// Runs `steps` in slices, the first one in a task of its own after the
// present one. An exception ends the sequence and goes on as uncaught (to
// the page's error box).
export function runInSlices(steps) {
  soon(() => sliceOf(steps)(undefined));
}

// The same with its first slice in the present task: work that fits in one
// slice ends at once.
export function runInSlicesNow(steps) {
  sliceOf(steps)(undefined);
}

// One slice of `steps`: steps until the slice's time is up, then the next
// slice soon (or once a yielded promise resolves).
function sliceOf(steps) {
  const slice = (resumeWith) => {
    const until = performance.now() + SLICE_MS;
    let value = resumeWith;
    for (;;) {
      const r = steps.next(value);
      if (r.done) return;
      value = undefined;
      if (r.value && typeof r.value.then === 'function') {
        r.value.then((v) => soon(() => slice(v)));
        return;
      }
      if (performance.now() >= until) { soon(() => slice(undefined)); return; }
    }
  };
  return slice;
}

// Runs `steps` to its end now (yielded promises are not waited for) and
// returns what it returns.
export function runAtOnce(steps) {
  for (;;) {
    const r = steps.next();
    if (r.done) return r.value;
  }
}

// Runs `steps` to its end, waiting for each promise it yields but never
// pausing otherwise (no input comes between its steps); resolves with what
// it returns.
export async function runWaiting(steps) {
  let value;
  for (;;) {
    const r = steps.next(value);
    if (r.done) return r.value;
    value = r.value && typeof r.value.then === 'function' ? await r.value : undefined;
  }
}
