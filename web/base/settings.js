// The player's choices that every layer reads: the game mode, the quality
// level and the merge of the switched-on mods. The menu and the mods panel
// own the choosing; this file only keeps what was chosen.

export const QUALITY_KEY = 'tramoQuality';
// ?leve2d=1 or ?semwebgl=1 keeps the light 2D mode for the whole page life.
// (No address outside a page: node imports the rules without one.)
export const force2D = typeof location !== 'undefined' && /[?&](?:leve2d|semwebgl)=1(?:&|#|$)/.test(location.search);
// The light 2D mode is on: no 3D set-up worked, or the context was lost.
export let fallback2D = false;

export const START_MODE = 'survival';

export let gameMode = START_MODE;
export let quality = 'bonito';
export let effMods = null;

export function storeGameMode(m) {
  gameMode = m;
}

export function storeQuality(q) {
  quality = q === 'leve' || q === 'ultra' ? q : 'bonito';
}

export function storeEffMods(merged) {
  effMods = merged;
}

// Creative and spectator fly and have no needs.
export function flyingMode() {
  return gameMode === 'creative' || gameMode === 'spectator';
}

// Adventure and spectator neither break nor place blocks.
export function blocksLocked() {
  return gameMode === 'adventure' || gameMode === 'spectator';
}

export function realisticModOn() { return !!(effMods && effMods.realistic); }

// The realistic mod renders one step up, and never below "bonito".
export function effQuality() {
  if (!realisticModOn()) return quality;
  return quality === 'leve' ? 'bonito' : 'ultra';
}

export function setFallback2D(on) {
  fallback2D = on;
}

// While the map is the picture, the player moves the screen's way and aims
// at the cell ahead: the map shows neither the camera's turn nor its pitch.
export function mapControls() { return fallback2D; }
