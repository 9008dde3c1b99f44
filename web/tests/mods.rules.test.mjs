// The mod rules in node, from the modules themselves: validation of
// outside records and share codes.
import test from 'node:test';
import assert from 'node:assert/strict';
import { normalizeModData, findMod } from '../mods/model.js';
import { encodeModCode, decodeModCode, modExportData } from '../mods/codes.js';

test('outside mod records are validated field by field', () => {
  const cases = [
    ['a jump written as text is read', { name: 'A', jump: '3' }, { jump: 3 }],
    ['a jump that is no number counts as 1', { name: 'A', jump: 'alto' }, { jump: 1 }],
    ['plain decimal texts are read', { name: 'A', jump: ' 2.5 ', speed: '+1.5', gravity: '.5', size: '2.' }, { jump: 2.5, speed: 1.5, gravity: 0.5, size: 2 }],
    ['a number followed by letters counts as 1', { name: 'A', jump: '3abc', speed: '2,5' }, { jump: 1, speed: 1 }],
    ['hexadecimal, exponents and infinity count as 1', { name: 'A', jump: '0x2', speed: '1e1', gravity: 'Infinity', size: '2 2' },
      { jump: 1, speed: 1, gravity: 1, size: 1 }],
    ['a jump above the range is clamped', { name: 'A', jump: 9 }, { jump: 4 }],
    ['two decimals are kept', { name: 'A', jump: 1.234 }, { jump: 1.23 }],
    ['a half rounds upwards', { name: 'A', size: 1.125 }, { size: 1.13 }],
    ['below the range is clamped', { name: 'A', gravity: 0.01, speed: -5 }, { gravity: 0.2, speed: 0.5 }],
    ['missing or empty numbers count as 1', { name: 'A', speed: '', size: null }, { speed: 1, size: 1, jump: 1 }],
    ['an emoji with a less-than sign becomes the default', { name: 'A', emoji: '<🦊' }, { emoji: '🧩' }],
    ['an emoji of nine characters becomes the default', { name: 'A', emoji: 'abcdefghi' }, { emoji: '🧩' }],
    ['an emoji with inner white space becomes the default', { name: 'A', emoji: '🦊 🦊' }, { emoji: '🧩' }],
    ['an emoji is trimmed', { name: 'A', emoji: ' 🦊 ' }, { emoji: '🦊' }],
    ['four astral emoji are eight characters', { name: 'A', emoji: '🦊🦊🦊🦊' }, { emoji: '🦊🦊🦊🦊' }],
    ['five astral emoji are too long', { name: 'A', emoji: '🦊🦊🦊🦊🦊' }, { emoji: '🧩' }],
    ['a sky in upper case is stored in lower case', { name: 'A', sky: '#FFAA0C' }, { sky: '#ffaa0c' }],
    ['a sky given as a colour name is dropped', { name: 'A', sky: 'red' }, { sky: null }],
    ['a short sky is dropped', { name: 'A', sky: '#fff' }, { sky: null }],
    ['apples given as the text true count as false', { name: 'A', apples: 'true', fastbreak: 1 }, { apples: false, fastbreak: false }],
    ['literal true flags are kept', { name: 'A', apples: true, voxelBody: true, realistic: true },
      { apples: true, voxelBody: true, realistic: true }],
    ['only the known block colourings and day locks', { name: 'A', blocks: 'neon', daylock: 'noon' }, { blocks: null, daylock: null }],
    ['known block colouring and day lock', { name: 'A', blocks: 'candy', daylock: 'night' }, { blocks: 'candy', daylock: 'night' }],
    ['texts are trimmed and cut in UTF-16 units', { name: '  ' + '🦊'.repeat(15) + ' ', author: 'x'.repeat(25), desc: 'd'.repeat(100) },
      { name: '🦊'.repeat(14), author: 'x'.repeat(20), desc: 'd'.repeat(90) }],
    ['id and custom are never taken', { name: 'A', id: 'superpulo', custom: true }, { id: undefined, custom: undefined }],
  ];
  const got = cases.map(([, raw]) => normalizeModData(raw));
  cases.forEach(([what, , expected], i) => {
    assert.ok(got[i], what);
    for (const [k, v] of Object.entries(expected)) assert.deepEqual(got[i][k], v, `${what}: ${k}`);
  });
  const rejected = [null, [], [{ name: 'A' }], 'A', 7, { name: '   ' }, { name: 5 }, {}].map((raw) => normalizeModData(raw));
  assert.deepEqual(rejected, [null, null, null, null, null, null, null, null]);
  const defaults = normalizeModData({ name: 'Só nome' });
  assert.deepEqual(Object.keys(defaults), ['name', 'emoji', 'author', 'desc', 'jump', 'speed', 'gravity', 'size',
    'sky', 'blocks', 'apples', 'daylock', 'fastbreak', 'voxelBody', 'realistic']);
  assert.deepEqual(defaults, { name: 'Só nome', emoji: '🧩', author: '', desc: '', jump: 1, speed: 1, gravity: 1, size: 1,
    sky: null, blocks: null, apples: false, daylock: null, fastbreak: false, voxelBody: false, realistic: false });
});

test('share codes: the exact encoding, a round trip, forgiving white space and padding, and rejected codes', () => {
  const out = (() => {
    const fruit = findMod('frutinhas');
    const mine = Object.assign({ id: 'custom-x' }, normalizeModData({ name: 'Árvore Mágica 🌳', emoji: '🌳', author: 'Zé',
      desc: 'Com "aspas" & <tags>', jump: 1.25, speed: 0.5, gravity: 2, size: 0.4, sky: '#ABCDEF', daylock: 'day',
      fastbreak: true, voxelBody: true, realistic: true }), { custom: true });
    return { fruitCode: encodeModCode(fruit), fruitExport: modExportData(fruit), mine, mineCode: encodeModCode(mine),
      back: decodeModCode(encodeModCode(mine)) };
  })();
  const expectedJson = '{"name":"Mod das Frutinhas","emoji":"🍓","author":"Tavu","desc":"Pulo de morango, mundo de doces e chuva de maçãs!",' +
    '"jump":1.6,"speed":1.2,"gravity":0.8,"size":0.85,"sky":"#ffb7d5","blocks":"candy","apples":true,"daylock":null,' +
    '"fastbreak":false,"voxelBody":false,"realistic":false}';
  assert.equal(out.fruitCode, 'TRAMO1:' + Buffer.from(expectedJson, 'utf8').toString('base64'));
  const { id, custom, ...exported } = out.mine;
  assert.deepEqual(out.back, exported, 'a custom mod comes back field for field, without id and custom');
  assert.equal(out.back.sky, '#abcdef');

  const code = out.mineCode;
  const payload = code.slice('TRAMO1:'.length);
  const broken = '  \n' + 'TRAMO1:' + payload.match(/.{1,20}/g).join('\r\n ') + '\t \n';
  const limitJson = (n) => { const head = '{"name":"Limite","pad":"'; return head + 'a'.repeat(n - head.length - 2) + '"}'; };
  const exact4000 = 'TRAMO1:' + Buffer.from(limitJson(3000)).toString('base64');
  assert.equal(exact4000.length - 7, 4000);
  const cases = [
    ['a code broken over lines with spaces around', broken, 'Árvore Mágica 🌳'],
    ['a code without its padding', code.replace(/=+$/, ''), 'Árvore Mágica 🌳'],
    ['a payload of exactly 4000 characters', exact4000, 'Limite'],
    ['the prefix in lower case', 'tramo1:' + payload, null],
    ['a payload of 4001 characters', 'TRAMO1:' + 'A'.repeat(4001), null],
    ['a character outside Base64', 'TRAMO1:' + payload.slice(0, 8) + '-' + payload.slice(8), null],
    ['nothing after the prefix', 'TRAMO1:   ', null],
    ['no prefix', payload, null],
    ['padding in the middle', 'TRAMO1:' + payload.slice(0, 8) + '=' + payload.slice(8), null],
    ['one character too many for Base64', 'TRAMO1:' + payload.replace(/=+$/, '') + 'A', null],
    ['Base64 of text that is no JSON', 'TRAMO1:' + Buffer.from('olá').toString('base64'), null],
    ['Base64 of a JSON array', 'TRAMO1:' + Buffer.from('[{"name":"A"}]').toString('base64'), null],
    ['Base64 of a nameless record', 'TRAMO1:' + Buffer.from('{"jump":4}').toString('base64'), null],
    ['bytes that are no UTF-8', 'TRAMO1:' + Buffer.from([0x7b, 0x22, 0xff, 0xfe, 0x22, 0x7d]).toString('base64'), null],
  ];
  const decoded = cases.map((c) => c[1]).map((t) => {
    const m = decodeModCode(t);
    return m && m.name;
  });
  cases.forEach(([what, , name], i) => assert.equal(decoded[i], name, what));
  assert.deepEqual([decodeModCode(null), decodeModCode(42)], [null, null]);
});

