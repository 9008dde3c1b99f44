// The box figures: how many boxes each kind and form is made of, the
// spectator's fade, limbs that stay joined while they swing, scale, the
// compact swarm and the boat's heading. Boxes are read back from the mesh
// builder: 24 vertices of 10 floats each.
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
