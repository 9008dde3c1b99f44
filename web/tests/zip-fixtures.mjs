// ZIP files for the mod file tests and benchmark: archives written by
// Python's zipfile (a standard tool), and hand-made ones for the faults a
// tool would never write (lying sizes, shared data, bad comments).
import { spawnSync } from 'node:child_process';
import { deflateRawSync } from 'node:zlib';

const PY_WRITE = `
import base64, io, json, sys, zipfile
spec = json.load(sys.stdin)
out = io.BytesIO()
with zipfile.ZipFile(out, 'w') as z:
    for e in spec['entries']:
        data = base64.b64decode(e['b64'])
        method = zipfile.ZIP_DEFLATED if e.get('deflate') else zipfile.ZIP_STORED
        z.writestr(zipfile.ZipInfo(e['name'], (2024, 5, 6, 7, 8, 10)), data, compress_type=method)
    z.comment = spec.get('comment', '').encode()
sys.stdout.write(base64.b64encode(out.getvalue()).decode())
`;

const PY_CHECK = `
import base64, json, sys, zipfile, io
z = zipfile.ZipFile(io.BytesIO(base64.b64decode(sys.stdin.read())))
bad = z.testzip()
print(json.dumps({'bad': bad, 'entries': [
  {'name': i.filename, 'crc': i.CRC, 'method': i.compress_type, 'flags': i.flag_bits, 'date': list(i.date_time),
   'made': i.create_version, 'needs': i.extract_version, 'size': i.file_size, 'text': z.read(i).decode('utf-8', 'replace')}
  for i in z.infolist()]}))
`;

function python(script, input) {
  const r = spawnSync('python3', ['-c', script], { input, maxBuffer: 64 * 1024 * 1024 });
  if (r.status !== 0) throw new Error('python3: ' + r.stderr);
  return r.stdout.toString();
}

const bytesOf = (data) => (typeof data === 'string' ? Buffer.from(data, 'utf8') : Buffer.from(data));

// entries: [{ name, data (text or bytes), deflate }]; a name ending in "/"
// is a folder.
export function toolZip(entries, comment = '') {
  const spec = { comment, entries: entries.map((e) => ({ name: e.name, deflate: !!e.deflate, b64: bytesOf(e.data || '').toString('base64') })) };
  return Buffer.from(python(PY_WRITE, JSON.stringify(spec)), 'base64');
}

// What Python's zipfile reads in an archive, with its CRC check (bad is the
// first entry whose CRC does not match, or null).
export function toolRead(buf) {
  return JSON.parse(python(PY_CHECK, Buffer.from(buf).toString('base64')));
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
