// Room messages that every page must drop, shared by the tests between
// pages (rooms.test.mjs) and those of the checks alone
// (room-messages.rules.test.mjs). Each position case is a change to a
// valid position record.

// BinaryPack cannot carry these from a stock peer (NaN arrives as a tiny
// number, infinities do not pack), but a crafted one can: the page test
// hands them straight to the host's receiving code.
export const UNPACKABLE_POS = [['x NaN', { x: NaN }], ['y Infinity', { y: Infinity }], ['yaw -Infinity', { yaw: -Infinity }]];
export const BAD_POS = [
  ['y far below', { y: -5000 }], ['x as text', { x: '12' }], ['x past the world', { x: 192.5 }],
  ['z below 0', { z: -0.1 }], ['yaw missing', { yaw: undefined }], ['walk as text', { walk: '0' }],
  ['size of a million', { size: 1e6 }], ['size 0', { size: 0 }], ['unknown form', { form: 'ghost' }],
  ['link as text', { link: 'true' }], ['moving as number', { moving: 1 }], ['colour 1.5', { color: 1.5 }],
  ['name as number', { name: 12345 }], ['id as object', { id: {} }],
];
export const BAD_BLOCKS = [
  { x: 192, y: 20, z: 60, type: 'stone' }, { x: 60.5, y: 20, z: 60, type: 'stone' }, { x: 60, y: 22, z: 60, type: 'stone' },
  { x: -1, y: 20, z: 60, type: 'stone' }, { x: 60, y: 20, z: 60, type: 'unobtanium' }, { x: 60, y: 20, z: 60, type: null },
  { x: 60, y: 20, z: 60, type: 7 }, { x: '60', y: 20, z: 60, type: 'stone' }, { x: 60, y: 20, z: 60 },
];
