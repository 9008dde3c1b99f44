// What a room's messages do: the host greeting, relaying and following its
// guests; a guest taking over the host's world and following the others.

import { sfx } from '../audio/sfx.js';
import { toast } from '../base/toast.js';
import { keepOwnGame, KEPT_TEXT, updateHomeBtn } from './kept-game.js';
import { mpPlayersText, mpStatus } from './room-box.js';
import { checkMessage } from './room-messages.js';
import {
  mpSendAllBut, claimWelcome, dropGuest, mpMyState, sendTo, mp, mpSendAll, mpCleanup,
  mpTakeIdentity, forgetGuest,
} from './rooms.js';
import { setHostWorldMods, worldModState } from './world-effects.js';
import {
  HOST_KEY, isRemote, FRIEND_NAME, remotePlayersExcept, MP_COLORS, addRemote, removeRemote,
  clearRemotes, HOST_NAME, placeRemote, remoteName,
} from '../scene/remote-figures.js';
import { markAllChunksDirty } from '../world/chunks.js';
import { edits, flushEdits, applyRoomEdit, setBlock } from '../world/edits.js';
import { buildWorld } from '../world/generation.js';

// Kinds a guest may send that the host passes on to the other guests.
const RELAYED_KINDS = ['pos', 'block', 'bye'];

const GUEST_ACTIONS = {
  welcome: takeWelcome,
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
  if (msg.t === 'hello') { greetGuest(senderId, msg.name); return; }
  if (!RELAYED_KINDS.includes(msg.t) || !isRemote(senderId)) return;
  msg.id = senderId;
  mpSendAllBut(senderId, msg);
  if (msg.t === 'pos') followPlayer(senderId, msg);
  else if (msg.t === 'block') applyRoomBlock(msg);
  else friendLeft(msg);
}

export function guestReceive(raw) {
  const msg = checkMessage(raw);
  if (msg && Object.hasOwn(GUEST_ACTIONS, msg.t)) GUEST_ACTIONS[msg.t](msg);
}

// A new guest gets the next shirt colour, the host's world and everybody
// in it; then all guests hear of it. One welcome per connection: a hello
// again is ignored. A welcome that cannot go out closes the connection, so
// the guest hears at once that it did not get in.
function greetGuest(id, sentName) {
  if (!claimWelcome(id)) return;
  const name = sentName || FRIEND_NAME;
  const color = (remotePlayersExcept(id).length + 1) % MP_COLORS.length;
  if (!addRemote(id, name, color)) { dropGuest(id); return; }
  const welcome = {
    t: 'welcome', id, color, edits, world: worldModState(), host: mpMyState(), players: remotePlayersExcept(id),
  };
  if (!sendTo(mp.conns[id], welcome)) {
    removeRemote(id);
    dropGuest(id);
    return;
  }
  mpSendAll({ t: 'join', id, name, color });
  toast('👋 ' + name + ' entrou na sala!', 3200);
  sfx('quest');
  mpPlayersText();
}

// The guest's world becomes the host's: generated afresh without this
// page's own saved edits (their last change written first), then the
// host's. Saved again with the next change. Only the first welcome counts.
// The guest's own game is kept aside first; where it cannot be, the guest
// does not come in.
function takeWelcome(msg) {
  if (mp.myId) return;
  if (!keepOwnGame()) {
    mpStatus(KEPT_TEXT.cannotKeep);
    mpCleanup(false);
    return;
  }
  mpTakeIdentity(msg.id, msg.color);
  flushEdits();
  buildWorld(true);
  for (const c of msg.edits) applyRoomEdit(c.x, c.y, c.z, c.type);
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

// On the host: a guest's connection closed without a goodbye of its own.
export function guestConnectionClosed(id) {
  forgetGuest(id);
  if (!isRemote(id)) return;
  toast('👋 ' + remoteName(id) + ' saiu da sala.', 2800);
  removeRemote(id);
  mpSendAll({ t: 'bye', id });
  mpPlayersText();
}
