// Chunk meshing on small fixtures: face culling (also across chunk borders
// and at the window's edge), water, light points, corner shading, tufts.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame, WEBGL, VIEW_3D } from './harness.mjs';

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

// Every byte each chunk buffer was last given, kept on the GL buffer objects.
const CAPTURE_UPLOADS = () => {
  for (const C of [WebGLRenderingContext, WebGL2RenderingContext]) {
    const bind = C.prototype.bindBuffer, data = C.prototype.bufferData;
    C.prototype.bindBuffer = function (target, buf) {
      (this.__bound ||= {})[target] = buf;
      return bind.call(this, target, buf);
    };
    C.prototype.bufferData = function (target, src, usage) {
      const b = this.__bound && this.__bound[target];
      if (b && src && src.buffer) b.__bytes = new Uint8Array(src.buffer, src.byteOffset, src.byteLength).slice();
      return data.call(this, target, src, usage);
    };
  }
};

// In the page: FNV-1a per loaded chunk of what its buffers hold (vertices,
// indices, draw counts) and its light points, in chunk-key order.
const MESH_HELPERS = () => {
  const fnv = (h, bytes) => {
    for (let k = 0; k < bytes.length; k++) h = Math.imul(h ^ bytes[k], 16777619) >>> 0;
    return h;
  };
  const text = (s) => new TextEncoder().encode(s);
  window.chunkPrints = () => Object.keys(loadedChunks).sort().map((key) => {
    const e = loadedChunks[key];
    let h = 2166136261;
    for (const b of [e.solidBuf, e.waterBuf]) {
      h = fnv(fnv(h, b.vbo.__bytes), b.ibo.__bytes);
      h = fnv(h, text(b.count + ',' + b.big));
    }
    return fnv(h, text(JSON.stringify(e.torches)));
  });
  window.fullPrints = () => {
    markAllChunksDirty();
    rebuildMesh();
    return window.chunkPrints();
  };
  window.windowPrint = (prints) => fnv(2166136261, new Uint8Array(new Uint32Array(prints).buffer));
};

// Edits around the start window (chunks 0-2 x 0-2, at the world's corner)
// and how many chunks each re-meshes. `at`: 'top' places on the ground,
// 'dig' removes the ground's top block, a number is the height itself.
const EDITS = [
  { name: 'the world corner', x: 0, z: 0, at: 'dig', block: null, remeshed: 1 },
  { name: 'on the world corner', x: 0, z: 0, at: 'top', block: 'stone', remeshed: 1 },
  { name: 'the world border', x: 0, z: 20, at: 'top', block: 'glass', remeshed: 1 },
  { name: 'the world border at a chunk edge', x: 20, z: 0, at: 'dig', block: null, remeshed: 1 },
  { name: 'a chunk corner, placed', x: 16, z: 16, at: 'top', block: 'stone', remeshed: 4 },
  { name: 'a chunk corner, dug', x: 15, z: 15, at: 'dig', block: null, remeshed: 4 },
  { name: 'a chunk corner, a torch', x: 31, z: 32, at: 'top', block: 'torch', remeshed: 4 },
  { name: 'a chunk corner on the world border', x: 16, z: 0, at: 'top', block: 'leaves', remeshed: 2 },
  { name: 'an edge between chunks along x', x: 16, z: 8, at: 'top', block: 'stone', remeshed: 2 },
  { name: 'an edge between chunks along z', x: 24, z: 31, at: 'dig', block: null, remeshed: 2 },
  { name: 'leaves at an edge', x: 15, z: 30, at: 'top', block: 'leaves', remeshed: 2 },
  { name: 'a chunk inside', x: 24, z: 24, at: 'top', block: 'stone', remeshed: 1 },
  { name: 'grass with a tuft inside a chunk', x: 20, z: 40, at: 'dig', block: null, remeshed: 1 },
  { name: 'the window edge beside an unloaded chunk', x: 47, z: 40, at: 'top', block: 'stone', remeshed: 1 },
  { name: 'the window edge dug', x: 40, z: 47, at: 'dig', block: null, remeshed: 1 },
  { name: 'stone in the lake on a chunk edge', x: 32, z: 35, at: 4, block: 'stone', remeshed: 2 },
  { name: 'water taken from the lake beside a chunk edge', x: 31, z: 30, at: 4, block: null, remeshed: 2 },
  { name: 'water poured on land at a chunk edge', x: 16, z: 20, at: 'top', block: 'water', remeshed: 2 },
  { name: 'the top layer at a chunk corner', x: 16, z: 32, at: 21, block: 'stone', remeshed: 4 },
  { name: 'the bottom layer at an edge', x: 32, z: 17, at: 0, block: null, remeshed: 2 },
];

// The window's mesh as a fresh page makes it, per quality, and after the
// edits above: pinned, so a faster mesher must give the same bytes.
const START_PRINTS = { leve: 1764922927, bonito: 4121162365, ultra: 413692747 };
const EDITED_PRINT = 2050662982;

test('chunk meshes are byte-identical to a full re-mesh after edits at corners, edges and borders, and only the chunks that can see the edit are re-meshed', () =>
  withGame(env, { query: WEBGL, viewport: VIEW_3D, initScripts: [CAPTURE_UPLOADS], helpers: MESH_HELPERS }, async (page) => {
    const r = await page.evaluate((edits) => {
      const start = {};
      for (const q of ['leve', 'bonito', 'ultra']) {
        setQuality(q, false, false);
        start[q] = window.windowPrint(window.fullPrints());
      }
      let remeshed = 0;
      const inner = window.rebuildChunkMesh;
      window.rebuildChunkMesh = (e) => { remeshed++; inner(e); };
      const out = [];
      for (const c of edits) {
        const gy = groundHeight(c.x, c.z);
        const y = c.at === 'top' ? gy : c.at === 'dig' ? gy - 1 : c.at;
        remeshed = 0;
        window.__tramo.setBlock(c.x, y, c.z, c.block);
        rebuildMesh();
        const count = remeshed;
        const after = window.chunkPrints();
        const full = window.fullPrints();
        out.push({ name: c.name, count, stale: full.flatMap((p, k) => (p === after[k] ? [] : [Object.keys(loadedChunks).sort()[k]])) });
      }
      window.rebuildChunkMesh = inner;
      return { start, out, edited: window.windowPrint(window.fullPrints()), keys: Object.keys(loadedChunks).sort() };
    }, EDITS);
    assert.deepEqual(r.keys, ['0,0', '0,1', '0,2', '1,0', '1,1', '1,2', '2,0', '2,1', '2,2']);
    assert.deepEqual(r.start, START_PRINTS, 'the start window as it always was');
    for (const [k, c] of EDITS.entries()) {
      assert.deepEqual(r.out[k].stale, [], c.name + ': chunks left different from a full re-mesh');
      assert.equal(r.out[k].count, c.remeshed, c.name + ': chunks re-meshed');
    }
    assert.equal(r.edited, EDITED_PRINT, 'the edited window as it always was');
  }));
