// Back outside a room (mpCleanup): the peers destroyed, the room's timers
// stopped, the other players and the host's world effects gone, the room
// box as it is outside a room.

import { destroyPeer } from './channel.js';
import { updateHomeBtn } from './kept-game.js';
import { hideRoomBox, mpPlayersText, mpStatus } from './room-box.js';
import { resetRoom, ROOM_TEXT } from './room-state.js';
import { endServerLink } from './server-link.js';
import { dropHostWorldMods } from './world-effects.js';
import { clearRemotes } from '../scene/remote-figures.js';

// The fresh record goes in before the peers are destroyed, so the closings
// that destroying fires belong to no room. The world is left as it is (a
// guest plays on in the room's world).
export function mpCleanup(announce) {
  const old = resetRoom();
  clearTimeout(old.joinTimer);
  clearInterval(old.tick);
  destroyPeer(old.peer);
  endServerLink();
  clearRemotes();
  dropHostWorldMods();
  hideRoomBox();
  mpPlayersText();
  updateHomeBtn();
  if (announce) mpStatus(ROOM_TEXT.left);
}
