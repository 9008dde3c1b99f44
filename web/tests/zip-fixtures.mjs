// ZIP files for the mod file tests and benchmark: archives written and
// checked by Info-ZIP's zip, unzip and zipinfo (standard tools, Debian
// packages zip and unzip), and hand-made ones for the faults a tool would
// never write (lying sizes, shared data, bad comments).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, utimesSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { deflateRawSync } from 'node:zlib';

// UTC keeps the DOS times fixed; a UTF-8 locale keeps names as bytes.
const TOOL_ENV = { ...process.env, TZ: 'UTC', LC_ALL: 'C.UTF-8' };
const FILE_TIME = new Date(Date.UTC(2024, 4, 6, 7, 8, 10));

function run(cmd, args, { cwd, input, ok = [0] } = {}) {
  const r = spawnSync(cmd, args, { cwd, input, env: TOOL_ENV, maxBuffer: 64 * 1024 * 1024 });
  if (r.error) throw new Error(`${cmd}: ${r.error.message} (apt-get install zip unzip)`);
  if (!ok.includes(r.status)) throw new Error(`${cmd} ${args.join(' ')} exited ${r.status}: ${r.stderr}${r.stdout}`);
  return r;
}

function inTempDir(fn) {
  const dir = mkdtempSync(path.join(tmpdir(), 'tramo-zip-'));
  try { return fn(dir); } finally { rmSync(dir, { recursive: true, force: true }); }
}

const bytesOf = (data) => (typeof data === 'string' ? Buffer.from(data, 'utf8') : Buffer.from(data));

// The end record and central directory as stored, read on their own so the
// fields the tools do not print (the flag bits, the exact comment) come
// from the bytes and not from the page's reader.
function centralDirectory(buf) {
  for (let end = buf.length - 22; end >= Math.max(0, buf.length - 22 - 0xffff); end--) {
    if (buf.readUInt32LE(end) !== 0x06054b50 || end + 22 + buf.readUInt16LE(end + 20) !== buf.length) continue;
    const entries = [];
    let p = buf.readUInt32LE(end + 16);
    for (let i = buf.readUInt16LE(end + 10); i > 0; i--) {
      if (buf.readUInt32LE(p) !== 0x02014b50) throw new Error(`no central header at ${p}`);
      entries.push({ flags: buf.readUInt16LE(p + 8), crc: buf.readUInt32LE(p + 16), size: buf.readUInt32LE(p + 24) });
      p += 46 + buf.readUInt16LE(p + 28) + buf.readUInt16LE(p + 30) + buf.readUInt16LE(p + 32);
    }
    return { comment: buf.subarray(end + 22), entries };
  }
  throw new Error('no end of central directory record');
}

// A name as a path under the work folder; anything that would land
// elsewhere, or that a file system cannot hold, has no place in a fixture.
function entryPath(root, name) {
  const parts = name.replace(/\/$/, '').split('/');
  if (!name || name.startsWith('/') || name.includes('\0') || parts.some((s) => s === '' || s === '.' || s === '..')) {
    throw new Error(`zip cannot write the entry name ${JSON.stringify(name)}`);
  }
  return path.join(root, ...parts);
}

// entries: [{ name, data (text or bytes), deflate }]; a name ending in "/"
// is a folder. Each entry is a file (or folder) dated 2024-05-06 07:08:10
// that zip adds in the order given: -0 stores, the default deflates (zip
// itself stores an entry that deflate would not make smaller), -X leaves
// out the Unix extra fields and -z writes the comment. A backslash is an
// ordinary character in a Linux file name, so zip keeps it in the name.
export function toolZip(entries, comment = '') {
  return inTempDir((dir) => {
    const src = path.join(dir, 'src');
    const zipFile = path.join(dir, 'out.zip');
    const seen = new Set();
    const paths = entries.map((e) => {
      const p = entryPath(src, e.name);
      if (seen.has(p)) throw new Error(`entry ${e.name} given twice`);
      seen.add(p);
      if (e.name.endsWith('/')) {
        mkdirSync(p, { recursive: true });
      } else {
        mkdirSync(path.dirname(p), { recursive: true });
        writeFileSync(p, bytesOf(e.data || ''));
      }
      return p;
    });
    // After every file is written, so no later write moves a folder's time.
    for (const p of paths) utimesSync(p, FILE_TIME, FILE_TIME);
    // One zip run per stretch of entries with the same method, appending.
    for (let i = 0; i < entries.length;) {
      let j = i;
      while (j < entries.length && !!entries[j].deflate === !!entries[i].deflate) j++;
      const names = entries.slice(i, j).map((e) => e.name);
      run('zip', ['-q', '-X', '-nw', ...(entries[i].deflate ? [] : ['-0']), zipFile, '--', ...names], { cwd: src });
      i = j;
    }
    if (comment) {
      run('zip', ['-q', '-z', zipFile], { input: comment });
      // zip turns line ends into CR LF and ends the comment at a lone "."
      const got = centralDirectory(readFileSync(zipFile)).comment;
      if (!got.equals(Buffer.from(comment, 'utf8'))) throw new Error(`zip wrote the comment as ${JSON.stringify(got.toString())}`);
    }
    return readFileSync(zipFile);
  });
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const METHODS = [[/^none \(stored\)/, 0], [/^deflated \(enhanced-64k\)/, 9], [/^deflated/, 8], [/^bzipped/, 12], [/^LZMA/, 14]];

// What Info-ZIP reads in an archive: `unzip -t` for the CRC check (bad is
// the first entry that fails it, or null), `zipinfo -v` for each entry's
// fields, `unzip -p` for the contents; only the flag bits, which zipinfo
// does not print, come from the central directory.
export function toolRead(buf) {
  const bytes = Buffer.from(buf);
  return inTempDir((dir) => {
    const file = path.join(dir, 'in.zip');
    writeFileSync(file, bytes);
    const central = centralDirectory(bytes);

    const blocks = run('zipinfo', ['-v', file]).stdout.toString().split(/^Central directory entry #\d+:\n-+\n\n/m).slice(1);
    const entries = blocks.map((block) => {
      const field = (label) => {
        const m = new RegExp(`^  ${label}:\\s+(.*)$`, 'm').exec(block);
        if (!m) throw new Error(`zipinfo printed no "${label}"`);
        return m[1];
      };
      const version = (label) => { const [, a, b] = /^(\d+)\.(\d+)$/.exec(field(label)); return Number(a) * 10 + Number(b); };
      const methodText = field('compression method');
      const method = METHODS.find(([re]) => re.test(methodText))?.[1] ?? Number(/^unknown \((\d+)\)/.exec(methodText)?.[1]);
      if (Number.isNaN(method)) throw new Error(`unknown compression method "${methodText}"`);
      const d = /^(\d+) (\w{3}) +(\d+) (\d+):(\d+):(\d+)$/.exec(field('file last modified on \\(DOS date/time\\)'));
      // zipinfo prints a month outside 1-12 as three digits.
      const month = MONTHS.includes(d?.[2]) ? MONTHS.indexOf(d[2]) + 1 : /^\d{3}$/.test(d?.[2]) ? Number(d[2]) : NaN;
      if (Number.isNaN(month)) throw new Error(`unreadable date in ${block}`);
      return {
        name: /^  (.*)$/m.exec(block)[1],
        crc: parseInt(field('32-bit CRC value \\(hex\\)'), 16),
        method,
        flags: 0,
        date: [Number(d[1]), month, Number(d[3]), Number(d[4]), Number(d[5]), Number(d[6])],
        made: version('version of encoding software'),
        needs: version('minimum software version required to extract'),
        size: Number(/^(\d+) bytes?$/.exec(field('uncompressed size'))[1]),
      };
    });
    if (entries.length !== central.entries.length) throw new Error(`zipinfo listed ${entries.length} entries, the directory holds ${central.entries.length}`);
    entries.forEach((e, i) => {
      const c = central.entries[i];
      if (c.crc !== e.crc || c.size !== e.size) throw new Error(`entry ${e.name} reads differently in the directory`);
      e.flags = c.flags;
    });

    // unzip -t lists every entry in directory order, "OK" or its fault.
    const tested = run('unzip', ['-t', file], { ok: [0, 1, 2] }).stdout.toString()
      .split('\n').filter((l) => l.startsWith('    testing: '));
    if (tested.length !== entries.length) throw new Error(`unzip tested ${tested.length} of ${entries.length} entries`);
    const badAt = tested.findIndex((l) => !/\sOK$/.test(l));

    // unzip -p writes the entries one after another, in directory order.
    const out = run('unzip', ['-p', file], { ok: [0, 1, 2] }).stdout;
    const total = entries.reduce((n, e) => n + e.size, 0);
    if (out.length !== total) throw new Error(`unzip -p gave ${out.length} bytes, the entries hold ${total}`);
    let at = 0;
    for (const e of entries) { e.text = out.subarray(at, at + e.size).toString('utf8'); at += e.size; }
    return { bad: badAt < 0 ? null : entries[badAt].name, entries };
  });
}

export function modRecord(name, extra = {}) {
  return {
    name, emoji: '🧩', author: 'Teste', desc: '', jump: 1, speed: 1, gravity: 1, size: 1,
    sky: null, blocks: null, apples: false, daylock: null, fastbreak: false, voxelBody: false, realistic: false, ...extra,
  };
}

export const modJson = (name, extra) => JSON.stringify(modRecord(name, extra), null, 2);

// A .mcpack as a tool would zip it.
export function toolMcpack(name, extra, { deflate = true } = {}) {
  return toolZip([
    { name: 'manifest.json', data: '{"format_version": 2}', deflate },
    { name: 'tramontilia_mod.json', data: modJson(name, extra), deflate },
  ]);
}

// A hand-made archive. entries: [{ name, data, method (0|8), declared }]
// where data is what is stored (already deflated for method 8) and declared
// the uncompressed size written in the headers. Every central entry of
// `shared` copies points at the first entry's data.
export function rawZip(entries, { comment = '', commentLength, count, shared = 1 } = {}) {
  const locals = [];
  const central = [];
  let offset = 0;
  const first = [];
  for (const e of entries) {
    const name = Buffer.from(e.name, 'utf8');
    const data = bytesOf(e.data);
    const declared = e.declared ?? data.length;
    const lh = Buffer.alloc(30);
    lh.writeUInt32LE(0x04034b50, 0);
    lh.writeUInt16LE(20, 4);
    lh.writeUInt16LE(e.method || 0, 8);
    lh.writeUInt32LE(data.length, 18);
    lh.writeUInt32LE(declared, 22);
    lh.writeUInt16LE(name.length, 26);
    locals.push(lh, name, data);
    const ch = Buffer.alloc(46);
    ch.writeUInt32LE(0x02014b50, 0);
    ch.writeUInt16LE(20, 4);
    ch.writeUInt16LE(20, 6);
    ch.writeUInt16LE(e.method || 0, 10);
    ch.writeUInt32LE(data.length, 20);
    ch.writeUInt32LE(declared, 24);
    ch.writeUInt16LE(name.length, 28);
    ch.writeUInt32LE(offset, 42);
    if (!first.length) first.push(ch, name);
    central.push(ch, name);
    offset += 30 + name.length + data.length;
  }
  for (let i = 1; i < shared; i++) central.push(...first);
  const dir = Buffer.concat(central);
  const total = count ?? entries.length + shared - 1;
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(total, 8);
  end.writeUInt16LE(total, 10);
  end.writeUInt32LE(dir.length, 12);
  end.writeUInt32LE(offset, 16);
  const c = Buffer.from(comment, 'utf8');
  end.writeUInt16LE(commentLength ?? c.length, 20);
  return Buffer.concat([...locals, dir, end, c]);
}

// A few kilobytes that, read naively, inflate terabytes: at each of three
// nesting levels 100 central entries share one stored inner archive, and
// the innermost 100 share one deflated mod entry that claims 1 KB and
// inflates to 3 MiB.
export function nestedBomb() {
  const zeros = deflateRawSync(Buffer.alloc(3 * 1024 * 1024));
  let inner = rawZip([{ name: 'tramontilia_mod.json', data: zeros, method: 8, declared: 1024 }], { shared: 100 });
  for (const name of ['c.mcpack', 'b.mcaddon', 'a.mcaddon']) inner = rawZip([{ name, data: inner }], { shared: 100 });
  return inner;
}
