// The ZIP writer and reader in node, from the module itself, against
// Info-ZIP's tools. modfiles.test.mjs keeps the mod files on the page: the
// downloads, the file picker, and the reading of mods out of archives.
import test from 'node:test';
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { blobBytes } from '../base/base.js';
import { makeZipBlob, zipEntries, entryBytes, newImportBudget } from '../mods/zip.js';
import { toolZip, toolRead, rawZip, modJson } from './zip-fixtures.mjs';

// Every entry's name and text, or the code of the first fault.
async function readAll(bytes) {
  try {
    const out = [];
    for (const e of zipEntries(new Uint8Array(bytes), newImportBudget())) {
      out.push([e.name, Buffer.from(await entryBytes(e)).toString('utf8')]);
    }
    return out;
  } catch (err) {
    return err.code || String(err);
  }
}

test('written archives pass a standard ZIP check, stored with UTF-8 names, and read back the same', async () => {
  const files = [
    { name: 'tramontilia_mod.json', data: modJson('Árvore Mágica 🌳') },
    { name: 'pasta/Ação.mcpack', data: new Uint8Array([0, 1, 2, 255]) },
    { name: 'vazio.txt', data: '' },
  ];
  const bytes = await blobBytes(makeZipBlob(files));
  const z = toolRead(bytes);
  assert.equal(z.bad, null);
  // zipinfo prints names beyond ASCII after its locale; the flag says UTF-8.
  assert.deepEqual(z.entries.map((e) => [e.method, e.flags & 0x0800, e.date.slice(0, 3), e.size]),
    [[0, 0x0800, [1980, 1, 1], Buffer.byteLength(files[0].data)], [0, 0x0800, [1980, 1, 1], 4], [0, 0x0800, [1980, 1, 1], 0]]);
  assert.deepEqual([z.entries[0].name, z.entries[2].name], ['tramontilia_mod.json', 'vazio.txt']);
  assert.equal(z.entries[0].text, files[0].data);
  const back = zipEntries(bytes);
  assert.deepEqual(back.map((e) => e.name), files.map((f) => f.name));
  assert.deepEqual([...await entryBytes(back[1])], [0, 1, 2, 255]);
});

test('archives from a standard tool read back: deflated and stored entries, a comment, folders', async () => {
  const zip = toolZip([
    { name: 'pack/' },
    { name: 'pack/a.json', data: modJson('Mod Fundo'), deflate: true },
    { name: 'pack/b.txt', data: 'leia-me '.repeat(50) },
  ], 'x'.repeat(100));
  assert.deepEqual(await readAll(zip), [['pack/', ''], ['pack/a.json', modJson('Mod Fundo')], ['pack/b.txt', 'leia-me '.repeat(50)]]);
});

test('each read limit and fault of an archive or an entry stops with its code', async () => {
  const mod = { name: 'tramontilia_mod.json', data: modJson('Mod Ok') };
  const small = (i) => ({ name: `f${i}.txt`, data: 'x' });
  const zeros3 = deflateRawSync(Buffer.alloc(3 * 1024 * 1024));
  const good = rawZip([mod]);
  const cases = [
    ['21 bytes', Buffer.alloc(21), 'zip-pequeno'],
    ['a comment length that misses the end', rawZip([mod], { comment: 'c'.repeat(100), commentLength: 99 }), 'nao-e-zip'],
    ['no end record', good.subarray(0, good.length - 1), 'nao-e-zip'],
    ['100 entries', rawZip([mod, ...Array.from({ length: 99 }, (_, i) => small(i))]), 100],
    ['101 entries', rawZip([mod, ...Array.from({ length: 100 }, (_, i) => small(i))]), 'zip-estranho'],
    ['a broken directory header', (() => { const b = Buffer.from(good); b[good.indexOf(Buffer.from([0x50, 0x4b, 1, 2]))] = 0; return b; })(), 'zip-quebrado'],
    ['an entry declaring 3 MiB', rawZip([{ name: 'm', data: zeros3, method: 8, declared: 3 * 1024 * 1024 }]), 'zip-grande'],
    ['9 MiB declared in all', rawZip(Array.from({ length: 9 }, (_, i) => ({ name: `m${i}`, data: 'x', declared: 1024 * 1024 }))), 'zip-grande'],
    ['an entry inflating past 2 MiB', rawZip([{ name: 'm', data: zeros3, method: 8, declared: 100 }]), 'zip-grande'],
    ['an unknown method', rawZip([{ ...mod, method: 12 }]), 'zip-metodo'],
  ];
  for (const [what, bytes, want] of cases) {
    const got = await readAll(bytes);
    assert.deepEqual(typeof want === 'number' ? got.length : got, want, what);
  }
});
