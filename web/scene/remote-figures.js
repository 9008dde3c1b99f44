// The other players of a room as this page draws them (`remotes`: peer id ->
// record; a guest keeps the host under "host") and their shirt colours. The
// rooms fill it; the scene draws it.

import { spawnPos } from '../world/generation.js';

export const MP_COLORS = ['#14b8a6', '#e63946', '#2b50c8', '#9333ea', '#f4842c', '#ec4899'];
export const HOST_KEY = 'host';
export const FRIEND_NAME = 'Amigo';
export const HOST_NAME = 'Dono da sala';
const POS_FIELDS = ['x', 'y', 'z', 'yaw', 'walk', 'moving', 'form', 'link', 'size'];
// Far above any real room: each player costs every page a figure and a name tag.
export const REMOTES_MAX = 64;

// No prototype, so no peer id can name one of its members.
export let remotes = Object.create(null);

// A newly announced player stands at the spawn point until it says otherwise.
// Null when the room is full here.
export function addRemote(key, name, color) {
  if (!remotes[key] && remotesFull()) return null;
  remotes[key] = {
    x: spawnPos.x, y: spawnPos.y, z: spawnPos.z, yaw: 0, walk: 0, moving: false,
    form: 'normal', link: false, size: 1, name: name || FRIEND_NAME, color: color || 0, away: false,
  };
  return remotes[key];
}

// Copies a checked position record over a known player's; a record about
// anybody else is ignored (null). A player is away (its page hidden) only
// while its records say so.
export function placeRemote(key, rec) {
  const r = remotes[key];
  if (!r) return null;
  for (const f of POS_FIELDS) r[f] = rec[f];
  if (rec.name !== undefined) r.name = rec.name;
  if (rec.color !== undefined) r.color = rec.color;
  r.away = rec.away === true;
  return r;
}

export function isRemote(key) { return key in remotes; }

function remotesFull() { return Object.keys(remotes).length >= REMOTES_MAX; }

export function remoteName(key) { return remotes[key] ? remotes[key].name : ''; }

export function removeRemote(key) { delete remotes[key]; }

export function clearRemotes() { remotes = Object.create(null); }

// Every player but one as the welcome lists them: id, then the record.
export function remotePlayersExcept(exceptKey) {
  return Object.keys(remotes).filter((k) => k !== exceptKey).map((k) => Object.assign({ id: k }, remotes[k]));
}
