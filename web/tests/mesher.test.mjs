// Chunk meshing on small fixtures: face culling (also across chunk borders
// and at the window's edge), water, light points, corner shading, tufts.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame } from './harness.mjs';

const env = useGame(test);

// The mesher needs no GL: the page runs in 2D, the window is moved to the
// middle of the world (chunks 5-7) and emptied with one ring around it, so
// each fixture stands alone in the air.
function withFixtures(fn) {
  return withGame(env, { query: '?semwebgl=1', helpers: FIXTURE_HELPERS }, fn);
}

const FIXTURE_HELPERS = () => {
  window.__tramo.setPos(100, 10, 100);
  world.fill(0);
  window.meshFixture = (cells, chunk) => {
    world.fill(0);
    for (const [x, y, z, type] of cells) setBlockRaw(x, y, z, type);
    const e = loadedChunks[chunkKey(chunk ? chunk[0] : 6, chunk ? chunk[1] : 6)];
    const m = meshChunk(e);
    const lights = (b) => Array.from({ length: b.n }, (_, k) => Math.round(b.v[k * 10 + 9] * 1000) / 1000);
    const ys = (b) => Array.from({ length: b.n }, (_, k) => Math.round(b.v[k * 10 + 1] * 1000) / 1000);
    return { solid: m.solid.n / 4, water: m.water.n / 4, torches: m.torches.length,
      solidLights: lights(m.solid), waterYs: ys(m.water) };
  };
};

const FACE_CASES = [
  { name: 'one stone block in the air', cells: [[100, 10, 100, 'stone']], solid: 6, water: 0 },
  { name: 'two adjacent stone blocks', cells: [[100, 10, 100, 'stone'], [101, 10, 100, 'stone']], solid: 10, water: 0 },
  { name: 'two stone blocks across a chunk border inside the window',
    cells: [[111, 10, 100, 'stone'], [112, 10, 100, 'stone']], solid: 5, water: 0 },
  { name: 'glass next to glass', cells: [[100, 10, 100, 'glass'], [100, 11, 100, 'glass']], solid: 10, water: 0 },
  { name: 'glass next to red glass', cells: [[100, 10, 100, 'glass'], [100, 11, 100, 'redglass']], solid: 12, water: 0 },
  { name: 'leaves next to other leaves', cells: [[100, 10, 100, 'leaves'], [100, 10, 101, 'spruceleaves']], solid: 12, water: 0 },
  { name: 'stone next to a torch keeps its face', cells: [[100, 10, 100, 'stone'], [101, 10, 100, 'torch']], solid: 12, water: 0, torches: 1 },
  { name: 'stone next to water', cells: [[100, 10, 100, 'stone'], [101, 10, 100, 'water']], solid: 6, water: 4 },
  { name: 'a column of two water cells has no bottom and no inner faces',
    cells: [[100, 3, 100, 'water'], [100, 4, 100, 'water']], solid: 0, water: 9 },
  { name: 'a block at the window edge shows its outward face over a solid unloaded chunk',
    cells: [[80, 10, 100, 'stone'], [79, 10, 100, 'stone']], chunk: [5, 6], solid: 6, water: 0 },
  { name: 'thirty glowstones keep the first 24 light points',
    cells: Array.from({ length: 30 }, (_, k) => [96 + (k % 8) * 2, 10, 96 + Math.floor(k / 8) * 2, 'glowstone']),
    solid: 180, water: 0, torches: 24 },
];

test('face counts of small fixtures', () => withFixtures(async (page) => {
  for (const c of FACE_CASES) {
    const got = await page.evaluate(([cells, chunk]) => window.meshFixture(cells, chunk), [c.cells, c.chunk]);
    assert.equal(got.solid, c.solid, c.name + ': opaque quads');
    assert.equal(got.water, c.water, c.name + ': water quads');
    assert.equal(got.torches, c.torches || 0, c.name + ': light points');
  }
}));

test('water tops lie 0.12 under the cell top; glowing blocks are lit 1.35; corners darken by occlusion', () => withFixtures(async (page) => {
  const water = await page.evaluate(() => window.meshFixture([[100, 4, 100, 'water']]));
  assert.ok(water.waterYs.includes(4.88), 'the top sits at 4.88');
  assert.equal(Math.max(...water.waterYs), 5, 'side faces keep the full height');

  const glow = await page.evaluate(() => window.meshFixture([[100, 10, 100, 'lava'], [101, 10, 100, 'stone']]));
  assert.deepEqual(glow.solidLights.slice(0, 20), Array(20).fill(1.35), 'lava: five faces of 1.35');

  // A stone in a corner: opaque cells beside and diagonal to one top corner.
  const occ = await page.evaluate(() => window.meshFixture([
    [100, 10, 100, 'stone'], [99, 11, 100, 'stone'], [100, 11, 99, 'stone'], [99, 11, 99, 'stone']]));
  assert.ok(occ.solidLights.includes(0.79), 'a fully enclosed top corner gets 0.79');
}));

test('tufts follow the quality: only flowers in "leve", more in "ultra", none off the inner ring', () => withFixtures(async (page) => {
  const counts = await page.evaluate(() => {
    const out = {};
    for (const q of ['leve', 'bonito', 'ultra']) {
      setQuality(q, false, false);
      world.fill(0);
      for (let x = 96; x < 112; x++) for (let z = 96; z < 112; z++) setBlockRaw(x, 5, z, 'grass');
      const m = meshChunk(loadedChunks[chunkKey(6, 6)]);
      // 16 x 16 grass tops, plus the window's walls around the plate.
      const tuftBoxes = m.solid.n / 4 - (256 + 256 + 64);
      const colours = new Set(), xs = [], zs = [];
      for (let k = (256 + 256 + 64) * 4; k < m.solid.n; k++) {
        colours.add(m.solid.v[k * 10 + 5].toFixed(2));
        xs.push(m.solid.v[k * 10]);
        zs.push(m.solid.v[k * 10 + 2]);
      }
      out[q] = { boxes: tuftBoxes / 6, colours: [...colours], span: [Math.min(...xs, ...zs), Math.max(...xs, ...zs)] };
    }
    return out;
  });
  assert.ok(counts.leve.boxes > 0, 'some flowers in leve');
  assert.ok(counts.leve.colours.every((r) => r === '0.92' || r === '0.98'), 'leve shows only pink and yellow flowers');
  assert.ok(counts.bonito.boxes > counts.leve.boxes);
  assert.ok(counts.ultra.boxes > 3 * counts.bonito.boxes, 'ultra: many tufts of three blades');
  for (const q of ['leve', 'bonito', 'ultra']) {
    assert.ok(counts[q].span[0] > 97 && counts[q].span[1] < 111, q + ': tufts stay on the inner 14 x 14 columns');
  }
}));
