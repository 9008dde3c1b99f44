// What peers send: checkMessage turns a received room message into a clean
// copy holding only the fields the room uses, or null; nothing else reads raw.

import { plainText, numberIn, wrapAngle } from '../base/base.js';
import { EFF_RANGE } from '../mods/model.js';
import { REMOTES_MAX } from '../scene/remote-figures.js';
import { TYPE_ID } from '../world/catalogue.js';
import { W, D, inWorld } from '../world/voxels.js';

export const NAME_MAX = 14;
const PEER_ID_MAX = 64;
const REMOTE_Y_MIN = -64;       // a fall below the world before the rescue; flying has no ceiling
const TURN = 2 * Math.PI;
const BODY_FORMS = ['normal', 'swarm', 'boat'];
const CELL_DIGITS = 3;

const MESSAGE_CHECKS = {
  hello: (m) => withKeepAlive({ t: 'hello', name: peerName(m.name) }, m),
  welcome: checkWelcome,
  join: (m) => isPeerId(m.id) ? { t: 'join', id: m.id, name: peerName(m.name), color: colorOr(m.color, 0) } : null,
  pos: checkPosMessage,
  block: checkBlockMessage,
  // The world effects are checked where they are kept (setHostWorldEffects).
  mods: (m) => ({ t: 'mods', world: m.world }),
  bye: checkBye,
};

export function checkMessage(raw) {
  if (!isRecord(raw) || typeof raw.t !== 'string' || !Object.hasOwn(MESSAGE_CHECKS, raw.t)) return null;
  return MESSAGE_CHECKS[raw.t](raw);
}

function isRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

export function isPeerId(v) {
  return typeof v === 'string' && v.length > 0 && v.length <= PEER_ID_MAX;
}

// A name from a peer, without control and formatting characters, cut to
// 14 characters; "" when it sent none.
function peerName(v) {
  return typeof v === 'string' ? plainText(v).slice(0, NAME_MAX) : '';
}

function colorOr(v, fallback) {
  return Number.isSafeInteger(v) ? v : fallback;
}

function isFiniteNumber(v) {
  return typeof v === 'number' && Number.isFinite(v);
}

// The walk phase only swings limbs through its sine: kept in [0, 2π).
export function wrapPhase(a) {
  const r = a % TURN;
  if (r >= 0) return r;
  return r + TURN < TURN ? r + TURN : 0;
}

// A player's position record, every field checked, or null: one bad field
// and the record is dropped, so a peer cannot break anybody's view. Yaw and
// walk phase are kept as angles, so that every copy can be sent on.
function checkPlayerRecord(m) {
  if (!isRecord(m)) return null;
  if (!numberIn(m.x, 0, W) || !numberIn(m.z, 0, D) || !numberIn(m.y, REMOTE_Y_MIN, Infinity)) return null;
  if (!isFiniteNumber(m.yaw) || !isFiniteNumber(m.walk)) return null;
  if (typeof m.moving !== 'boolean' || typeof m.link !== 'boolean') return null;
  if (!BODY_FORMS.includes(m.form) || !numberIn(m.size, ...EFF_RANGE.size)) return null;
  if (m.name !== undefined && typeof m.name !== 'string') return null;
  if (m.color !== undefined && !Number.isSafeInteger(m.color)) return null;
  const rec = {
    x: m.x, y: m.y, z: m.z, yaw: wrapAngle(m.yaw), walk: wrapPhase(m.walk), moving: m.moving, form: m.form, link: m.link, size: m.size,
  };
  if (m.name !== undefined) rec.name = peerName(m.name);
  if (m.color !== undefined) rec.color = m.color;
  if (m.away === true) rec.away = true;
  return rec;
}

// A goodbye; the host's goodbye to a guest it does not let in says why
// (`full`), which older pages leave aside.
function checkBye(m) {
  if (m.id !== undefined && typeof m.id !== 'string') return null;
  const msg = { t: 'bye', id: m.id || '' };
  if (m.full === true) msg.full = true;
  return msg;
}

// The id of a relayed copy is optional (the host's own messages carry none).
function withOptionalId(msg, m) {
  if (m.id === undefined) return msg;
  if (!isPeerId(m.id)) return null;
  msg.id = m.id;
  return msg;
}

function checkPosMessage(m) {
  const rec = checkPlayerRecord(m);
  return rec && withOptionalId(Object.assign({ t: 'pos' }, rec), m);
}

function checkBlockMessage(m) {
  const change = checkBlockChange(m.x, m.y, m.z, m.type);
  return change && withOptionalId(Object.assign({ t: 'block' }, change), m);
}

// A block change is whole cells inside the world and "" or a known block key.
function checkBlockChange(x, y, z, type) {
  if (!Number.isInteger(x) || !Number.isInteger(y) || !Number.isInteger(z) || !inWorld(x, y, z)) return null;
  if (typeof type !== 'string' || (type !== '' && !Object.hasOwn(TYPE_ID, type))) return null;
  return { x, y, z, type };
}

// The host's edits map ("x,y,z" -> key) as its valid changes, one by one
// as they are asked for (a welcome may hold an edit for every cell of the
// world, taken in slices): { x, y, z, type, key }, where key is the cell's
// own key ("12,6,15"). A long welcome's map is a Map, read as it comes.
function* checkedEdits(map) {
  if (!isRecord(map)) return;
  for (const [name, type] of map instanceof Map ? map : Object.entries(map)) {
    if (typeof name !== 'string') continue;
    if (typeof type !== 'string' || (type !== '' && !Object.hasOwn(TYPE_ID, type))) continue;
    const cell = readCellKey(name);
    if (!cell || !inWorld(cell[0], cell[1], cell[2])) continue;
    const key = cell[3] ? name : cell[0] + ',' + cell[1] + ',' + cell[2];
    yield { x: cell[0], y: cell[1], z: cell[2], type, key };
  }
}

// Three whole numbers of one to three digits joined by commas ("12,6,15"),
// read character by character, as [x, y, z, written as a cell's own key
// (no leading zero)]; null for anything else.
function readCellKey(name) {
  const cell = [0, 0, 0, true];
  let part = 0, digits = 0;
  for (let i = 0; i < name.length; i++) {
    const c = name.charCodeAt(i);
    if (c === 44) {
      if (digits === 0 || part === 2) return null;
      part++;
      digits = 0;
    } else if (c >= 48 && c <= 57 && digits < CELL_DIGITS) {
      if (digits === 1 && cell[part] === 0) cell[3] = false;
      cell[part] = cell[part] * 10 + c - 48;
      digits++;
    } else {
      return null;
    }
  }
  return part === 2 && digits > 0 ? cell : null;
}

// At most a full room of players; the host is one of them.
function checkWelcome(m) {
  if (!isPeerId(m.id)) return null;
  const players = [];
  for (const p of Array.isArray(m.players) ? m.players.slice(0, REMOTES_MAX - 1) : []) {
    const rec = checkPlayerRecord(p);
    if (rec && isPeerId(p.id)) players.push(Object.assign({ id: p.id }, rec));
  }
  return withKeepAlive({
    t: 'welcome', id: m.id, color: colorOr(m.color, 0), edits: checkedEdits(m.edits),
    world: m.world, host: checkPlayerRecord(m.host), players,
  }, m);
}

// A hello or a welcome from a page that sends something at least once a
// second (older pages do not say so, and are not judged by their silence).
function withKeepAlive(msg, m) {
  if (m.keepAlive === true) msg.keepAlive = true;
  return msg;
}
