// The box figures: how many boxes each kind and form is made of, the
// spectator's fade, limbs that stay joined while they swing, scale, the
// compact swarm and the boat's heading. Boxes are read back from the mesh
// builder: 24 vertices of 10 floats each.
/* global boxesOf, TEST_PAL -- helpers the test puts into the page */
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame } from './harness.mjs';
import { bodyPage } from './body-fixtures.mjs';

const env = useGame(test);

// Defined on the page: boxesOf(builder) -> [{ centre, corners, colour, alphas }].
const BOX_READER = `(() => {
  window.boxesOf = (b) => {
    const out = [];
    for (let k = 0; k < b.n / 24; k++) {
      const o = k * 240, corners = [], alphas = [];
      const c = [0, 0, 0];
      for (let j = 0; j < 24; j++) {
        const p = o + j * 10, pt = [b.v[p], b.v[p + 1], b.v[p + 2]];
        for (let a = 0; a < 3; a++) c[a] += pt[a] / 24;
        alphas.push(b.v[p + 8]);
        if (!corners.some((q) => Math.hypot(q[0] - pt[0], q[1] - pt[1], q[2] - pt[2]) < 1e-5)) corners.push(pt);
      }
      const hex = '#' + [5, 6, 7].map((i) => Math.round(b.v[o + i] * 255).toString(16).padStart(2, '0')).join('');
      out.push({ centre: c, corners, colour: hex, alphas });
    }
    return out;
  };
  // A palette whose every colour is told apart from the others.
  window.TEST_PAL = { skin: '#000001', hair: '#000002', shirt: '#000003', sleeve: '#000004',
    pants: '#000005', boots: '#000006', belt: '#000007', hat: null };
})()`;

const figurePage = () => bodyPage(env, { helpers: BOX_READER });

test('each figure is its fixed list of boxes: person, Link, instrument, swarm by quality, boat, animals and birds', async () => {
  const page = await figurePage();
  const counts = await page.evaluate(() => {
    const count = (draw) => { const b = new MeshBuilder(); draw(b); return b.quadCount / 6; };
    const ord = paletteFor(false, '#14b8a6'), link = paletteFor(true);
    const person = (pal, opts) => count((b) => drawPerson(b, 20, 6, 20, 0.3, 1, 1.2, pal, opts));
    const animal = (kind) => count((b) => drawAnimal(b, { kind, x: 20, y: 6, z: 20, yaw: 1, walk: 0.5, moving: true }));
    const bird = (i, mode) => count((b) => drawBird(b, Object.assign({}, birds[i], { mode })));
    const swarm = (level) => { setQuality(level, false, false); return count((b) => drawSwarm(b, 20, 6, 20, 0, 1, ord, 1.12, false)); };
    return {
      ordinary: person(ord, {}),
      ordinaryWalking: person(ord, { moving: true }),
      link: person(link, {}),
      ordinaryHoldingInstrument: person(ord, { holdingOcarina: true }),
      linkPlaying: person(link, { playing: true, holdingOcarina: true }),
      instrument: count((b) => drawOcarina(b, 20, 7, 20, 1, 0)),
      boat: count((b) => drawBoat(b, 20, 6, 20, 0, 1, ord, 0, true)),
      boatLink: count((b) => drawBoat(b, 20, 6, 20, 0, 1, link, 0, false)),
      swarmLeve: swarm('leve'),
      swarmBonito: swarm('bonito'),
      swarmUltra: swarm('ultra'),
      pig: animal('pig'),
      chicken: animal('chicken'),
      sheep: animal('sheep'),
      unknownAnimal: animal('cow'),
      parrotFlying: bird(0, 'fly'),
      doveFlying: bird(3, 'fly'),
      parrotPerched: bird(1, 'perch'),
      dovePerched: bird(4, 'perch'),
    };
  });
  assert.deepEqual(counts, {
    ordinary: 16, ordinaryWalking: 16, link: 55, ordinaryHoldingInstrument: 38, linkPlaying: 77, instrument: 22,
    boat: 30, boatLink: 69, swarmLeve: 40, swarmBonito: 78, swarmUltra: 120,
    pig: 11, chicken: 11, sheep: 9, unknownAnimal: 0,
    parrotFlying: 12, doveFlying: 11, parrotPerched: 14, dovePerched: 13,
  });
  await page.close();
});

test('a spectator in third person is drawn with every box at alpha 0.45, the instrument in hand included', async () => {
  const page = await figurePage();
  const alphas = await page.evaluate(() => {
    started = true;
    paused = true;
    camMode = 'third';
    gameMode = 'spectator';
    const out = {};
    for (const link of [false, true]) {
      isLink = link;
      hasOcarina = true;
      playingSong = 2;
      const b = new MeshBuilder();
      drawLocalPlayer(b);
      out[link ? 'link' : 'ordinary'] = { boxes: b.quadCount / 6, alphas: [...new Set(boxesOf(b).flatMap((x) => x.alphas))] };
    }
    return out;
  });
  const faded = Math.fround(0.45);
  assert.deepEqual(alphas.ordinary, { boxes: 38, alphas: [faded] });
  assert.deepEqual(alphas.link, { boxes: 77, alphas: [faded] });
  await page.close();
});

test('while walking each boot and hand stays at the lower end of its swinging leg or arm; playing lifts the hands before the face', async () => {
  const page = await figurePage();
  const r = await page.evaluate(() => {
    const x = 30, y = 6, z = 30;
    const mean = (pts) => [0, 1, 2].map((a) => pts.reduce((s, p) => s + p[a], 0) / pts.length);
    const dist = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    // The middle of the limb's end farthest from its joint.
    const lowerEnd = (box, joint) => mean([...box.corners].sort((a, b) => dist(b, joint) - dist(a, joint)).slice(0, 4));
    const limbs = (opts) => {
      const b = new MeshBuilder();
      drawPerson(b, x, y, z, 0, 1, 1.0, TEST_PAL, opts);
      const boxes = boxesOf(b);
      const bySide = (colour, side) => boxes.filter((k) => k.colour === colour && Math.sign(k.centre[0] - x) === side);
      // Hands are the small skin-coloured boxes (the head is the big one).
      const hands = boxes.filter((k) => k.colour === TEST_PAL.skin && dist(k.corners[0], k.centre) < 0.25);
      return [-1, 1].map((side) => {
        const leg = bySide(TEST_PAL.pants, side)[0], boot = bySide(TEST_PAL.boots, side)[0];
        const arm = bySide(TEST_PAL.sleeve, side)[0], hand = hands.find((k) => Math.sign(k.centre[0] - x) === side);
        const foot = lowerEnd(leg, [x + 0.14 * side, y + 0.8, z]);
        const fist = lowerEnd(arm, [x + 0.4 * side, y + 1.42, z]);
        return {
          bootOff: dist(boot.centre, [foot[0], foot[1] + 0.07, foot[2] + 0.03]),
          handOff: dist(hand.centre, fist),
          legSwing: leg.centre[2] - z,
          hand: hand.centre,
        };
      });
    };
    return { walking: limbs({ moving: true }), playing: limbs({ playing: true }) };
  });
  for (const side of r.walking) {
    assert.ok(side.bootOff < 0.05, `boot ${side.bootOff} from the foot`);
    // The hand is centred 0.68 below the shoulder, a little past the arm's end.
    assert.ok(side.handOff < 0.1, `hand ${side.handOff} from the arm's end`);
  }
  assert.ok(r.walking[0].legSwing * r.walking[1].legSwing < 0, 'the legs swing opposite ways');
  for (const side of r.playing) {
    assert.ok(side.hand[1] > 6 + 1.42, `hand at ${side.hand[1]} is above the shoulders`);
    assert.ok(side.hand[2] > 30 + 0.5, `hand at z ${side.hand[2]} is in front of the face`);
  }
  await page.close();
});

test('at scale 2 every box of a person, the held instrument too, is twice as large and twice as far from the feet', async () => {
  const page = await figurePage();
  const worst = await page.evaluate(() => {
    const feet = [40, 7, 35];
    const draw = (s) => {
      const b = new MeshBuilder();
      drawPerson(b, feet[0], feet[1], feet[2], 0.7, s, 2.1, paletteFor(true), { moving: true, playing: true, holdingOcarina: true });
      return b;
    };
    const one = draw(1), two = draw(2);
    if (one.n !== two.n) return Infinity;
    let err = 0;
    for (let p = 0; p < one.n * 10; p += 10) {
      for (let a = 0; a < 3; a++) err = Math.max(err, Math.abs((two.v[p + a] - feet[a]) - 2 * (one.v[p + a] - feet[a])));
    }
    return err;
  });
  assert.ok(worst < 1e-4, `largest deviation ${worst}`);
  await page.close();
});

test('a compact swarm of 78 cubes is a stack 4 wide, 5 high and 4 deep', async () => {
  const page = await figurePage();
  const extent = await page.evaluate(() => {
    setQuality('bonito', false, false);
    const b = new MeshBuilder();
    drawSwarm(b, 50, 6, 50, 0, 1, paletteFor(false), 1.55, true);
    const centres = boxesOf(b).map((k) => k.centre);
    const distinct = (a) => new Set(centres.map((c) => c[a].toFixed(2))).size;
    return { cubes: centres.length, wide: distinct(0), high: distinct(1), deep: distinct(2) };
  });
  assert.deepEqual(extent, { cubes: 78, wide: 4, high: 5, deep: 4 });
  await page.close();
});

test('whatever the heading, the boat points its bow ahead, its sides run along the hull and the rower sits over the seat', async () => {
  const page = await figurePage();
  const headings = await page.evaluate(() => [0, 1.1, 2.6, -2].map((yaw) => {
    const b = new MeshBuilder();
    drawBoat(b, 60, 6, 60, yaw, 1, TEST_PAL, 0, false);
    const boxes = boxesOf(b);
    const hull = boxes[0], sides = [boxes[1], boxes[2]], bow = boxes[4], seat = boxes[8];
    const torso = boxes.slice(14).find((k) => k.colour === TEST_PAL.shirt);
    const f = [Math.sin(yaw), Math.cos(yaw)];
    const along = (p) => (p[0] - hull.centre[0]) * f[0] + (p[2] - hull.centre[2]) * f[1];
    const across = (p) => (p[0] - hull.centre[0]) * f[1] - (p[2] - hull.centre[2]) * f[0];
    return {
      yaw,
      bowAhead: along(bow.centre),
      bowAcross: Math.abs(across(bow.centre)),
      sideLength: sides.map((k) => Math.max(...k.corners.map(along)) - Math.min(...k.corners.map(along))),
      sideAcross: sides.map((k) => Math.abs(across(k.centre))),
      rowerFromSeat: Math.hypot(torso.centre[0] - seat.centre[0], torso.centre[2] - seat.centre[2]),
    };
  }));
  for (const h of headings) {
    assert.ok(h.bowAhead > 0.8 && h.bowAcross < 0.05, `bow at yaw ${h.yaw}: ${h.bowAhead}, ${h.bowAcross}`);
    for (const len of h.sideLength) assert.ok(Math.abs(len - 2.2) < 0.12, `side length ${len} at yaw ${h.yaw}`);
    for (const off of h.sideAcross) assert.ok(Math.abs(off - 0.58) < 0.05, `side ${off} off the keel at yaw ${h.yaw}`);
    assert.ok(h.rowerFromSeat < 0.15, `rower ${h.rowerFromSeat} from the seat at yaw ${h.yaw}`);
  }
  await page.close();
});

// The figures as the game describes them: [local x, y, z, width, height,
// depth, colour] at scale 1, standing still at walk phase 0 (no swing) and
// time 0 (no bob). Palette keys stand for the palette's colour.
const ORDINARY_PAL = { skin: '#f2c48d', hair: '#4a2f1d', shirt: '#4a7a8a', sleeve: '#3f6a78', pants: '#3a4a7a', boots: '#3a3a3a', belt: '#65401f', hat: null };
const LINK_PAL = { skin: '#f2c48d', hair: '#f7d154', shirt: '#2e8b3a', sleeve: '#2e8b3a', pants: '#f5f0e1', boots: '#7a4a21', belt: '#7a4a21', hat: '#2e8b3a' };
const both = (x, ...rest) => [[-x, ...rest], [x, ...rest]];
const PERSON_ANY = [
  ...both(0.14, 0.4, 0, 0.24, 0.8, 0.26, 'pants'), ...both(0.14, 0.07, 0.03, 0.26, 0.16, 0.34, 'boots'),
  [0, 1.12, 0, 0.58, 0.68, 0.32, 'shirt'], [0, 0.84, 0, 0.6, 0.14, 0.34, 'belt'],
  ...both(0.4, 1.12, 0, 0.2, 0.68, 0.24, 'sleeve'), [0, 1.72, 0, 0.52, 0.52, 0.5, 'skin'],
];
const PERSON_ORDINARY = [
  ...PERSON_ANY, ...both(0.4, 0.74, 0, 0.2, 0.2, 0.22, 'skin'),
  ...both(0.13, 1.76, 0.26, 0.09, 0.13, 0.03, '#222222'), [0, 1.58, 0.26, 0.16, 0.05, 0.03, '#b5654a'],
  [0, 2.0, 0, 0.56, 0.14, 0.54, 'hair'], [0, 1.82, -0.24, 0.56, 0.4, 0.08, 'hair'],
];
const PERSON_LINK = [
  ...PERSON_ANY, ...both(0.14, 0.20, 0, 0.28, 0.10, 0.30, '#96683a'),
  [0, 1.40, 0.17, 0.34, 0.16, 0.03, '#1f6b2a'], [-0.10, 1.36, 0.18, 0.16, 0.22, 0.03, 'skin'],
  [0.02, 1.14, 0.18, 0.62, 0.13, 0.03, '#7a4a21'], [0, 0.84, 0.18, 0.18, 0.16, 0.04, '#ffd23f'],
  [0, 0.72, 0, 0.64, 0.22, 0.38, '#257a32'], [0, 0.60, 0.17, 0.5, 0.08, 0.04, '#1f6b2a'],
  [0, 1.16, -0.24, 0.52, 0.66, 0.08, '#2b50c8'], [0, 1.16, -0.29, 0.40, 0.54, 0.03, '#c8ccd2'],
  [0, 1.30, -0.31, 0.20, 0.20, 0.03, '#c1272d'], [0, 1.02, -0.31, 0.28, 0.10, 0.03, '#ffd23f'],
  [0.22, 1.52, -0.22, 0.09, 0.62, 0.09, '#5a3a6e'], [0.38, 1.78, -0.22, 0.22, 0.07, 0.07, '#ffd23f'],
  [0.46, 1.86, -0.22, 0.08, 0.20, 0.08, '#2b50c8'],
  ...both(0.4, 0.74, 0, 0.2, 0.2, 0.22, '#8a5a33'), ...both(0.4, 0.88, 0, 0.22, 0.10, 0.24, '#6e4525'),
  ...both(0.13, 1.76, 0.26, 0.11, 0.15, 0.03, '#ffffff'), ...both(0.13, 1.75, 0.28, 0.07, 0.11, 0.03, '#2b6fd9'),
  ...both(0.115, 1.79, 0.30, 0.03, 0.04, 0.02, '#ffffff'), ...both(0.13, 1.87, 0.26, 0.13, 0.04, 0.03, '#c8a03a'),
  ...both(0.20, 1.62, 0.26, 0.09, 0.06, 0.02, '#f2a488'),
  [0, 1.66, 0.28, 0.06, 0.10, 0.05, '#e0aa72'], [0, 1.55, 0.26, 0.15, 0.045, 0.03, '#a85438'],
  ...both(0.29, 1.62, 0, 0.08, 0.55, 0.44, 'hair'), [0, 1.94, 0.1, 0.46, 0.16, 0.3, 'hair'],
  [-0.18, 1.90, 0.26, 0.10, 0.20, 0.04, 'hair'], [-0.06, 1.90, 0.26, 0.10, 0.28, 0.04, '#e8c33a'],
  [0.06, 1.90, 0.26, 0.10, 0.20, 0.04, 'hair'], [0.18, 1.90, 0.26, 0.10, 0.28, 0.04, '#e8c33a'],
  [0, 1.72, -0.27, 0.5, 0.5, 0.06, 'hair'], [0, 2.02, 0, 0.58, 0.18, 0.56, 'hat'], [0, 1.96, 0, 0.60, 0.07, 0.58, '#1f6b2a'],
  [0, 2.2, -0.1, 0.44, 0.24, 0.42, 'hat'], [0, 2.42, -0.26, 0.3, 0.26, 0.3, 'hat'], [0, 2.62, -0.46, 0.16, 0.3, 0.18, 'hat'],
  ...both(0.36, 1.78, 0, 0.16, 0.07, 0.1, 'skin'),
];
const OCA = { blue: '#2b6fd9', dark: '#173a75', light: '#7fb2f0', deep: '#1d4f9e', gold: '#ffd23f' };
const INSTRUMENT = [
  [0, -0.10, 0, 0.52, 0.20, 0.42, OCA.deep], [0, 0.02, 0, 0.66, 0.30, 0.54, OCA.blue], [0, 0.18, 0, 0.54, 0.20, 0.44, OCA.blue],
  [-0.08, 0.30, 0.05, 0.36, 0.12, 0.32, OCA.light], [-0.16, 0.34, 0.10, 0.16, 0.06, 0.16, '#cfe8ff'],
  [0, -0.02, 0, 0.70, 0.09, 0.58, OCA.gold], [0, 0.10, 0.29, 0.16, 0.16, 0.04, OCA.gold],
  [0.30, 0.20, 0.30, 0.20, 0.15, 0.38, OCA.deep], [0.34, 0.28, 0.46, 0.17, 0.13, 0.16, OCA.dark], [0.34, 0.33, 0.52, 0.13, 0.05, 0.10, OCA.gold],
  ...[[-0.20, 0.10], [-0.02, 0.16], [0.16, 0.10], [-0.12, -0.10], [0.08, -0.12], [0.24, -0.04]].flatMap(([hx, hz]) =>
    [[hx, 0.30, hz, 0.13, 0.05, 0.13, OCA.gold], [hx, 0.33, hz, 0.09, 0.05, 0.09, OCA.dark]]),
];
const animal = (look, legs, extras) => [
  ...[[-0.22, 0.3], [0.22, 0.3], [-0.22, -0.3], [0.22, -0.3]].map(([lx, lz]) => [lx, 0.22, lz, 0.16, 0.44, 0.16, legs]),
  [0, 0.68, 0, 0.66, 0.55, 0.95, look.body], [0, 0.85, 0.62, 0.48, 0.46, 0.42, look.head],
  ...extras, ...both(0.14, 0.92, 0.84, 0.08, 0.1, 0.03, '#222222'),
];
const ANIMALS = {
  pig: [0.85, animal({ body: '#f2a7bb', head: '#f7b8c9' }, '#e58aa5',
    [[0, 0.78, 0.88, 0.26, 0.2, 0.1, '#e58aa5'], ...both(0.2, 1.12, 0.55, 0.14, 0.14, 0.08, '#e58aa5')])],
  sheep: [0.85, animal({ body: '#f2f2f2', head: '#8a8a8a' }, '#6e6e6e', [[0, 1.02, 0.45, 0.56, 0.3, 0.4, '#ffffff']])],
  chicken: [0.55, animal({ body: '#ffffff', head: '#ffffff' }, '#f4842c', [[0, 1.14, 0.62, 0.12, 0.18, 0.3, '#e63946'],
    [0, 0.78, 0.9, 0.16, 0.12, 0.18, '#f4842c'], [0, 0.85, -0.55, 0.4, 0.4, 0.14, '#e8e8e8']])],
};

// Every expected box is one drawn box (centre, edge lengths and colour), and
// nothing else is drawn. Turned boxes keep their centre and edges.
function assertBoxes(got, rows, { at, s = 1, pal = {} }, what) {
  const left = got.map((b) => ({ ...b, edges: edgesOf(b.corners) }));
  for (const [lx, ly, lz, w, h, d, colour] of rows) {
    const want = { centre: [at[0] + lx * s, at[1] + ly * s, at[2] + lz * s], edges: [w * s, h * s, d * s].sort((p, q) => p - q), colour: pal[colour] || colour };
    const i = left.findIndex((b) => b.colour === want.colour && b.centre.every((v, k) => Math.abs(v - want.centre[k]) < 1e-5)
      && b.edges.every((v, k) => Math.abs(v - want.edges[k]) < 1e-5));
    assert.ok(i >= 0, `${what}: no box ${JSON.stringify(want)}`);
    left.splice(i, 1);
  }
  assert.deepEqual(left.map((b) => [b.centre, b.colour]), [], `${what}: boxes beyond the list`);
}

// A box's edge lengths, shortest first: from one corner the two nearest
// corners lie along edges, and the third edge is square to both.
function edgesOf(corners) {
  const [c, ...rest] = corners;
  const vs = rest.map((q) => q.map((v, k) => v - c[k])).sort((p, q) => Math.hypot(...p) - Math.hypot(...q));
  const dot = (p, q) => p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
  const third = vs.slice(2).find((v) => Math.abs(dot(v, vs[0])) < 1e-5 && Math.abs(dot(v, vs[1])) < 1e-5);
  return [vs[0], vs[1], third].map((v) => Math.hypot(...v)).sort((p, q) => p - q);
}

test('the palettes, the person, Link, the instrument and the animals are the boxes of their tables', async () => {
  const page = await figurePage();
  const at = [6 * Math.PI, 6, 20];   // sin(2·0 + x) = 0: no idle bob
  const r = await page.evaluate((at) => {
    timeNow = 0;
    const draw = (fn) => { const b = new MeshBuilder(); fn(b); return boxesOf(b); };
    return {
      palettes: [paletteFor(false), paletteFor(false, '#14b8a6'), paletteFor(true), paletteFor(true, '#14b8a6')],
      ordinary: draw((b) => drawPerson(b, ...at, 0, 1, 0, paletteFor(false), {})),
      link: draw((b) => drawPerson(b, ...at, 0, 1, 0, paletteFor(true), {})),
      scaled: draw((b) => drawPerson(b, ...at, 0, 1.5, 0, paletteFor(false, '#14b8a6'), {})),
      instrument: draw((b) => drawOcarina(b, ...at, 1, 0)),
      animals: ['pig', 'sheep', 'chicken'].map((kind) => draw((b) => drawAnimal(b, { kind, x: at[0], y: at[1], z: at[2], yaw: 0, walk: 0, moving: false }))),
    };
  }, at);
  assert.deepEqual(r.palettes, [ORDINARY_PAL, { ...ORDINARY_PAL, shirt: '#14b8a6', sleeve: '#14b8a6' }, LINK_PAL, LINK_PAL]);
  assertBoxes(r.ordinary, PERSON_ORDINARY, { at, pal: ORDINARY_PAL }, 'ordinary person');
  assertBoxes(r.link, PERSON_LINK, { at, pal: LINK_PAL }, 'Link');
  assertBoxes(r.scaled, PERSON_ORDINARY, { at, s: 1.5, pal: { ...ORDINARY_PAL, shirt: '#14b8a6', sleeve: '#14b8a6' } }, 'a person at scale 1.5');
  assertBoxes(r.instrument, INSTRUMENT, { at }, 'instrument');
  ['pig', 'sheep', 'chicken'].forEach((kind, i) => assertBoxes(r.animals[i], ANIMALS[kind][1], { at, s: ANIMALS[kind][0] }, kind));
  await page.close();
});
