// What a room's messages do: the host greeting, relaying and following its
// guests; a guest taking over the host's world (in slices) and following
// the others.

import { sfx } from '../audio/sfx.js';
import { runInSlicesNow } from '../base/slices.js';
import { toast } from '../base/toast.js';
import { holdInbox } from './inbox.js';
import { keepOwnGame, KEPT_TEXT, updateHomeBtn } from './kept-game.js';
import { noteShown, noteHello, noteSpeaks } from './liveness.js';
import { mpPlayersText, mpStatus } from './room-box.js';
import { mpCleanup } from './room-end.js';
import { checkMessage } from './room-messages.js';
import { mpSendAllBut, mpMyState, sendTo, mpSendAll } from './room-send.js';
import {
  mp, claimWelcome, dropGuest, mpTakeIdentity, forgetGuest, ROOM_TEXT,
} from './room-state.js';
import { setHostWorldMods, worldModState } from './world-effects.js';
import {
  HOST_KEY, isRemote, FRIEND_NAME, remotePlayersExcept, MP_COLORS, addRemote, removeRemote,
  clearRemotes, HOST_NAME, placeRemote, remoteName,
} from '../scene/remote-figures.js';
import { markAllChunksDirty } from '../world/chunks.js';
import { edits, flushEdits, takeRoomEdits, setBlock } from '../world/edits.js';
import { buildWorld } from '../world/generation.js';
import { setBlockRaw } from '../world/voxels.js';

// Kinds a guest may send that the host passes on to the other guests.
const RELAYED_KINDS = ['pos', 'block', 'bye'];
// Edits of a welcome staged between two pauses.
const WELCOME_STEP_EDITS = 4096;
// The goodbye to a guest the full room cannot take goes out this long
// before its connection is closed.
const REFUSAL_CLOSE_MS = 1000;

// The room whose welcome is being taken, while it is.
let welcomeRoom = null;

// What a guest in the room does with each kind from the host.
const GUEST_ACTIONS = {
  join: friendJoined,
  pos: (msg) => followPlayer(msg.id || HOST_KEY, msg),
  block: applyRoomBlock,
  mods: (msg) => setHostWorldMods(msg.world, true),
  bye: friendLeft,
};

// A guest's message on the host. Whatever id it claims, copies go out with
// the sender's own; "welcome", "join" and "mods" are the host's to send.
// Until its hello and after its goodbye a guest is not in the room: nothing
// of it is passed on or followed.
export function hostReceive(senderId, raw) {
  const msg = checkMessage(raw);
  if (!msg) return;
  if (msg.t === 'hello') { greetGuest(senderId, msg); return; }
  if (!RELAYED_KINDS.includes(msg.t) || !isRemote(senderId)) return;
  msg.id = senderId;
  mpSendAllBut(senderId, msg);
  if (msg.t === 'pos') {
    noteShown(mp.conns[senderId]);
    followPlayer(senderId, msg);
  } else if (msg.t === 'block') {
    applyRoomBlock(msg);
  } else {
    friendLeft(msg);
  }
}

// Until its welcome a guest is not in the room: it listens to the welcome
// and to the host's word that the room is full, and to nothing else.
export function guestReceive(raw) {
  const msg = checkMessage(raw);
  if (!msg) return;
  if (!mp.myId) {
    if (msg.t === 'welcome') takeWelcome(msg);
    else if (msg.t === 'bye' && msg.full) roomFull();
    return;
  }
  if (Object.hasOwn(GUEST_ACTIONS, msg.t)) GUEST_ACTIONS[msg.t](msg);
}

// A new guest gets the next shirt colour, the host's world and everybody
// in it; then all guests hear of it. One welcome per connection: a hello
// again is ignored. A full room says so before it closes the connection;
// a welcome that cannot go out closes it at once, so the guest hears that
// it did not get in. Both sides say they keep the other posted.
function greetGuest(id, hello) {
  if (!claimWelcome(id)) return;
  const conn = mp.conns[id];
  noteHello(conn);
  if (hello.keepAlive) noteSpeaks(conn);
  const name = hello.name || FRIEND_NAME;
  const color = (remotePlayersExcept(id).length + 1) % MP_COLORS.length;
  if (!addRemote(id, name, color)) { refuseGuest(id, conn); return; }
  const welcome = {
    t: 'welcome', id, color, edits, world: worldModState(), host: mpMyState(), players: remotePlayersExcept(id), keepAlive: true,
  };
  if (!sendTo(conn, welcome)) {
    removeRemote(id);
    dropGuest(id);
    return;
  }
  mpSendAll({ t: 'join', id, name, color });
  toast('👋 ' + name + ' entrou na sala!', 3200);
  sfx('quest');
  mpPlayersText();
}

function refuseGuest(id, conn) {
  sendTo(conn, { t: 'bye', id, full: true });
  setTimeout(() => { if (mp.conns[id] === conn) dropGuest(id); }, REFUSAL_CLOSE_MS);
}

function roomFull() {
  mpStatus(ROOM_TEXT.full);
  mpCleanup(false);
}

// The room's messages wait while the host's world is staged and taken.
function takeWelcome(msg) {
  welcomeRoom = mp;
  runInSlicesNow(welcomeSteps(mp, msg, holdInbox()));
}

export function takingWelcome() { return welcomeRoom !== null && welcomeRoom === mp; }

// The host's edits, checked, gathered aside in slices: the edits map the
// guest will keep and the cells to write, in the host's order. Then the
// world is taken in one go. Only the first welcome counts, and only while
// the page is still in the room it came from.
function* welcomeSteps(room, msg, release) {
  try {
    const staged = { map: {}, count: 0, cells: [], types: [] };
    let n = 0;
    for (const c of msg.edits) {
      if (!Object.hasOwn(staged.map, c.key)) staged.count++;
      staged.map[c.key] = c.type;
      staged.cells.push(c.x, c.y, c.z);
      staged.types.push(c.type);
      if (++n % WELCOME_STEP_EDITS !== 0) continue;
      yield;
      if (mp !== room) return;
    }
    if (mp === room && !mp.myId) enterRoomWorld(msg, staged);
  } finally {
    if (welcomeRoom === room) welcomeRoom = null;
    release();
  }
}

// The guest's world becomes the host's: generated afresh without this
// page's own saved edits (their last change written first), then the
// host's. Saved again with the next change. The guest's own game is kept
// aside first; where it cannot be, the guest does not come in.
function enterRoomWorld(msg, staged) {
  if (!keepOwnGame()) {
    mpStatus(KEPT_TEXT.cannotKeep);
    mpCleanup(false);
    return;
  }
  mpTakeIdentity(msg.id, msg.color);
  if (msg.keepAlive) noteSpeaks(mp.hostConn);
  flushEdits();
  buildWorld(true);
  const { cells, types } = staged;
  for (let i = 0; i < types.length; i++) setBlockRaw(cells[3 * i], cells[3 * i + 1], cells[3 * i + 2], types[i]);
  takeRoomEdits(staged.map, staged.count);
  markAllChunksDirty();
  clearRemotes();
  addRemote(HOST_KEY, HOST_NAME, 0);
  if (msg.host) placeRemote(HOST_KEY, Object.assign({}, msg.host, { name: msg.host.name || HOST_NAME }));
  for (const p of msg.players) {
    if (p.id !== msg.id && p.id !== HOST_KEY && addRemote(p.id, p.name, p.color)) placeRemote(p.id, p);
  }
  setHostWorldMods(msg.world, false);
  updateHomeBtn();
  mpStatus('✅ Você entrou na sala ' + mp.code + '! Jogando junto 🎉');
  toast('🌐 Você entrou na sala! O mundo é o do seu amigo.', 3600);
  mpPlayersText();
}

function friendJoined(msg) {
  if (msg.id === mp.myId || msg.id === HOST_KEY || isRemote(msg.id)) return;
  if (!addRemote(msg.id, msg.name || FRIEND_NAME, msg.color)) return;
  toast('👋 ' + (msg.name || 'Um amigo') + ' entrou na sala!', 3200);
  mpPlayersText();
}

function followPlayer(key, rec) {
  if (mp.myId && key === mp.myId) return;
  placeRemote(key, rec);
}

// Applied as a remote change, so that it is not sent on again.
function applyRoomBlock(msg) {
  setBlock(msg.x, msg.y, msg.z, msg.type || null, true);
}

// An empty id is the host leaving: its closing connection ends the room.
function friendLeft(msg) {
  if (!msg.id || !isRemote(msg.id)) return;
  toast('👋 ' + (remoteName(msg.id) || 'Um amigo') + ' saiu da sala.', 2800);
  removeRemote(msg.id);
  mpPlayersText();
}

// On the host: a guest's connection closed, or died, without a goodbye of
// its own.
export function guestConnectionClosed(id) {
  forgetGuest(id);
  if (!isRemote(id)) return;
  toast('👋 ' + remoteName(id) + ' saiu da sala.', 2800);
  removeRemote(id);
  mpSendAll({ t: 'bye', id });
  mpPlayersText();
}
