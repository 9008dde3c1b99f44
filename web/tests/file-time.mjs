// Loaded into each test file's process by run.mjs: on exit, the file notes
// how long its process ran, start-up and browsers included.
import { appendFileSync } from 'node:fs';
import path from 'node:path';

const log = process.env.TRAMO_FILE_TIMES;
const file = process.argv[1] || '';
if (log && file.endsWith('.test.mjs')) {
  process.on('exit', () => {
    appendFileSync(log, JSON.stringify([path.basename(file), process.uptime()]) + '\n');
  });
}
