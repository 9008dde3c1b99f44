// STAND-INS, minimal on purpose, for the living world (figures, animals,
// drops and pickup, the bird flock). The file that really owns each name
// replaces it; this whole file goes when that work lands.

let animals = [];
let drops = [];
let birds = [];

function stepAnimals(dt) {}
function stepDrops(dt) {}
function stepBirds(dt) {}
function spawnBirds() { birds = []; }

function activeBirdCount() { return 0; }
function drawBird(b, bd) {}
function drawAnimal(b, a) {}
function drawOcarina(b, x, y, z, scale, yaw) {}

function giveItem(kind, n) { inv[kind] = (inv[kind] || 0) + (n || 1); updateHUD(); }

// Box versions of the figures the player view draws.
function paletteFor(link, shirtHex) {
  return {
    skin: '#f2c48d', hair: '#5a3a1e', shirt: link ? '#2f9e44' : shirtHex, sleeve: link ? '#2f9e44' : shirtHex,
    pants: '#3b5bdb', boots: '#5c3b1e', belt: '#6e4525', hat: '#2f9e44',
  };
}

function drawPerson(b, x, y, z, yaw, s, walk, pal, opts) {
  const a = opts && opts.alpha !== undefined ? opts.alpha : 1;
  const col = (hex) => { const c = hexRGB(hex); c[3] = a; return c; };
  const rot = { yaw, px: x, py: y, pz: z };
  pushBoxTo(b, x, y + 0.4 * s, z, 0.5 * s, 0.8 * s, 0.3 * s, col(pal.pants), rot);
  pushBoxTo(b, x, y + 1.15 * s, z, 0.6 * s, 0.7 * s, 0.32 * s, col(pal.shirt), rot);
  pushBoxTo(b, x, y + 1.7 * s, z, 0.45 * s, 0.45 * s, 0.45 * s, col(pal.skin), rot);
}

function drawSwarm(b, x, y, z, yaw, s, pal, spread, compact) {
  const colors = [pal.shirt, pal.skin, pal.pants, pal.hair];
  for (let i = 0; i < 12; i++) {
    const r = (compact ? 0.2 : 0.45 * spread) * s;
    pushBoxTo(b, x + r * (hash2(i, 1) - 0.5), y + (0.2 + 1.5 * hash2(2, i)) * s, z + r * (hash2(i, 3) - 0.5),
      0.16 * s, 0.16 * s, 0.16 * s, hexRGB(colors[i % 4]), { yaw: yaw + i });
  }
}

function drawBoat(b, x, y, z, yaw, s, pal, walk, moving) {
  pushBoxTo(b, x, y + 0.2 * s, z, 1.1 * s, 0.4 * s, 2.2 * s, hexRGB('#a9743f'), { yaw });
  pushBoxTo(b, x, y + 0.9 * s, z, 0.5 * s, 0.6 * s, 0.35 * s, hexRGB(pal.shirt), { yaw });
}
