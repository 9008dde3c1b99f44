// STAND-INS, minimal on purpose, for the ocarina. This whole file goes when
// the ocarina lands.

let hasOcarina = false;
let isLink = false;
let playingSong = 0;

function openOcarina() {}
function playOcaNote() {}
function playSariaSong() {}
