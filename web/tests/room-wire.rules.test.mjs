// Room messages on the wire: the page packs them as PeerJS's own BinaryPack
// does (checked against the library's packer and unpacker), checks the
// structure of what it receives before the library unpacks it, and unpacks
// a long one in steps as the library would.
import test from 'node:test';
import assert from 'node:assert/strict';
import { pack, unpack } from 'peerjs-js-binarypack';
import { packMessage, checkPacked, unpackSteps } from '../online/wire.js';
import { runAtOnce } from '../base/slices.js';
import { W, D, H } from '../world/voxels.js';

const bytesOf = (b) => [...new Uint8Array(b)];
// What an unpacker gives back: undefined travels as null.
const asReceived = (v) => JSON.parse(JSON.stringify(v, (k, x) => (x === undefined ? null : x)));

const text = (n, c = 'a') => c.repeat(n);
const keysObject = (n) => Object.fromEntries(Array.from({ length: n }, (_, i) => [`${i % 192},${i % 22},${i % 191}:${i}`, 'stone']));

// Every integer form the library chooses, texts and containers at their
// size boundaries, and the messages a room sends.
const SAME_AS_LIBRARY = [
  ['integers of every form', [0, 1, 127, 128, 255, 256, 65535, 65536, 4294967295, -1, -32, -33, -128, -129, -32768, -32769, -2147483648]],
  ['fractions', [0.5, -0.25, 12.34, 1.21, -3.7e-5, 123456.789]],
  ['texts at the size boundaries', ['', text(15), text(16), text(65535), text(65536)]],
  ['texts beyond ASCII', ['Ação', 'Dono da sala 🎉', '👩‍🚀', 'ü'.repeat(20), '\u202eabc']],
  ['arrays at the size boundaries', [[], Array(15).fill(1), Array(16).fill(true)]],
  ['maps at the size boundaries', [{}, keysObject(15), keysObject(16)]],
  ['null and undefined', { a: null, b: undefined, c: [undefined], d: false }],
  ['a position', { t: 'pos', x: 12.5, y: 6, z: 18.5, yaw: 1.21, walk: 0, moving: false, form: 'normal', link: false, size: 1, name: 'Ana', color: 1 }],
  ['a welcome', {
    t: 'welcome', id: 'a1b2', color: 2, edits: { '1,2,3': 'stone', '4,5,6': '' },
    world: { sky: '#ffd6ec', blocks: null, daylock: null, apples: false, realistic: true },
    host: { t: 'pos', x: 1, y: 2, z: 3, yaw: -3.14, walk: 6.2, moving: true, form: 'boat', link: true, size: 0.45, name: 'Dona', color: 0 },
    players: [{ id: 'b', x: 1, y: 2, z: 3, yaw: 0, walk: 0, moving: false, form: 'swarm', link: false, size: 2.6, name: 'Bia', color: 5 }],
  }],
];

// What the library's packer cannot do (its stack, its integers), read back
// by its unpacker all the same.
const BEYOND_LIBRARY = [
  ['a map of 70,000 edits', () => keysObject(70000)],
  ['an array of 65,536 items', () => Array(65536).fill(null)],
  ['integers beyond 32 bits', () => [2 ** 40, -(2 ** 40), 2 ** 53 - 1, 1e20, -1e300]],
  ['a large yaw', () => ({ yaw: 1e20, walk: 1e300 })],
];

test('messages are packed byte for byte as PeerJS packs them, and what its packer cannot do still unpacks the same', () => {
  const packed = SAME_AS_LIBRARY.map(([, v]) => [...packMessage(v)]);
  SAME_AS_LIBRARY.forEach(([name, value], i) => {
    assert.deepEqual(packed[i], bytesOf(pack(value)), name);
    assert.deepEqual(unpack(new Uint8Array(packed[i]).buffer), asReceived(value), name);
  });
  for (const [name, make] of BEYOND_LIBRARY) {
    const bytes = [...packMessage(make())];
    assert.deepEqual(unpack(new Uint8Array(bytes).buffer), make(), name);
  }
  assert.throws(() => pack(keysObject(70000)), /call stack/, 'the library\'s packer overflows on a large map');
  // What a message can never hold is refused, not sent as something else.
  const refused = [NaN, Infinity, () => 1, new Date(0), [Symbol('x')]].map((v) => {
    try { packMessage({ v }); return 'packed'; } catch (e) { return 'refused'; }
  });
  assert.deepEqual(refused, Array(5).fill('refused'));
});

const hex = (s) => s.split(' ').map((b) => parseInt(b, 16));
const nested = (depth) => [...Array(depth).fill(0x91), 0x00];
const MALFORMED = [
  ['a map claiming 2^32 - 1 pairs', hex('df ff ff ff ff')],
  ['an array claiming 2^32 - 1 items', hex('dd ff ff ff ff')],
  ['an array claiming 65,535 items', hex('dc ff ff 01 02')],
  ['a text claiming 4 GB', hex('d9 ff ff ff ff 41')],
  ['binary data claiming 4 GB', hex('db ff ff ff ff 41')],
  ['a short text cut off', hex('b5 41 42')],
  ['a length cut off', hex('da 01')],
  ['a double cut off', hex('cb 40 09')],
  ['a map missing its last value', hex('82 a1 61 01 a1 62')],
  ['nothing at all', []],
  ['two messages in one', hex('01 02')],
  ['a number as a map key', hex('81 01 02')],
  ['a map as a map key', hex('81 80 02')],
  ['"__proto__" as a map key', [0x81, 0xa9, ...Buffer.from('__proto__'), 0x80]],
  ['nine levels of arrays', nested(9)],
  ['a type PeerJS never writes', hex('c1')],
  ['an extension type', hex('d4 01 02')],
];

test('a message whose declared lengths or counts do not fit its bytes is refused before unpacking', () => {
  const check = (list) => list.map((b) => checkPacked(new Uint8Array(b)));
  assert.deepEqual(check(MALFORMED.map(([, b]) => b)), MALFORMED.map(() => false),
    MALFORMED.map(([name]) => name).join(', '));
  // Everything the library itself packs passes, and so does the deepest honest nesting.
  const good = SAME_AS_LIBRARY.map(([, v]) => bytesOf(pack(v))).concat([nested(8), bytesOf(pack({ __peerData: 1, n: 0, total: 2, data: new Uint8Array(300) }))]);
  assert.deepEqual(check(good), good.map(() => true));
  // A map as wide as the world has cells passes; a wider one is refused
  // from its header, whatever follows.
  const wide = [W * D * H, W * D * H + 1].map((n) => {
    const b = new Uint8Array(5 + 2 * n).fill(0xb0);
    b.set([0xdf, n >>> 24, (n >>> 16) & 0xff, (n >>> 8) & 0xff, n & 0xff]);
    return checkPacked(b);
  });
  assert.deepEqual(wide, [true, false]);
  // Every cut of a welcome is refused.
  const welcome = bytesOf(pack(SAME_AS_LIBRARY.at(-1)[1]));
  const cuts = Array.from({ length: welcome.length }, (_, n) => welcome.slice(0, n));
  assert.deepEqual(check(cuts), cuts.map(() => false));
});

test('a long message unpacked in steps is what the library unpacks, a large map as a Map in the order sent', () => {
  const stepsOf = (bytes) => {
    const steps = unpackSteps(bytes);
    let pauses = 0, r;
    while (!(r = steps.next()).done) pauses++;
    return { value: r.value, pauses };
  };
  const libraryValue = (bytes) => unpack(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  const cases = [...SAME_AS_LIBRARY.map(([name, v]) => [name, v]), ...BEYOND_LIBRARY.map(([name, make]) => [name, make()]),
    ['bytes the library reads as one character each', '\u0080\u009f'], ['floats', [1.5, -0.1]]];
  for (const [name, value] of cases) {
    const bytes = packMessage(value);
    const mine = runAtOnce(unpackSteps(bytes)), theirs = libraryValue(bytes);
    const plain = (v) => JSON.stringify(v, (k, x) => (x instanceof Map ? Object.fromEntries(x) : x));
    assert.equal(plain(mine), plain(theirs), name);
  }
  // Texts the library decodes its own way, byte by byte, and a float32.
  for (const raw of [hex('a2 c3 28'), hex('a3 e2 82 ac'), hex('a4 f0 9f 8e 89'), hex('ca 3f c0 00 00'), hex('d3 ff ff ff ff ff ff ff fe')]) {
    const bytes = new Uint8Array(raw);
    assert.deepEqual(runAtOnce(unpackSteps(bytes)), libraryValue(bytes), raw.join(' '));
  }
  // A welcome of 70,000 edits: its map comes back as a Map, and the
  // unpacking pauses every few thousand items.
  const edits = keysObject(70000);
  const { value, pauses } = stepsOf(packMessage({ t: 'welcome', edits }));
  assert.ok(value.edits instanceof Map && pauses >= 10, String(pauses));
  assert.deepEqual([...value.edits.keys()], Object.keys(edits));
});
