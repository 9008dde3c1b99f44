// Who holds the instrument (`hasOcarina`), the Link form (`isLink`) and the
// playing pose (`playingSong`): the figure, the map and the rooms show them.

export let hasOcarina = false;
export let isLink = false;
export let playingSong = 0;                // seconds the figure still holds and plays the instrument

export function dropOcarina() {
  hasOcarina = false;
  isLink = false;
  playingSong = 0;
}

// Taking the instrument from its pedestal also makes the player the Link.
export function giveOcarina() {
  hasOcarina = true;
  isLink = true;
}

export function setLink(on) {
  isLink = !!on && hasOcarina;
}

export function holdSongPose(seconds) {
  playingSong = seconds;
}

// The playing pose wears off with the player's steps.
export function wearPlayingSong(dt) {
  playingSong = Math.max(0, playingSong - dt);
}
