// `MeshBuilder`: a growing list of quads in the one vertex format
// (position 3, atlas UV 2, colour RGBA 4, light 1), ready for `uploadBuffer`.

import { ATLAS_SIZE, ATLAS_COLS } from './atlas.js';

export const VERTEX_FLOATS = 10;
const ATLAS_INSET = 0.6 / ATLAS_SIZE; // just over half an atlas pixel: filtering never reaches the next tile
const TILE_SPAN = 1 / ATLAS_COLS - 2 * ATLAS_INSET;
const QUAD_FLOATS = 4 * VERTEX_FLOATS;

export class MeshBuilder {
  // quads: room to start with; the lists grow as needed.
  constructor(quads = 128) {
    this.v = new Float32Array(quads * QUAD_FLOATS);  // vertex floats
    this.i = new Uint32Array(quads * 6);    // indices
    this.n = 0;                       // vertices
    this.indexCount = 0;
  }

  // pts: four corners [x, y, z] in order around the face; light: one value or four.
  quad(pts, tile, color, light) {
    const l4 = typeof light === 'number';
    this.quadFlat(
      pts[0][0], pts[0][1], pts[0][2], pts[1][0], pts[1][1], pts[1][2],
      pts[2][0], pts[2][1], pts[2][2], pts[3][0], pts[3][1], pts[3][2],
      tile, color[0], color[1], color[2], color[3],
      l4 ? light : light[0], l4 ? light : light[1], l4 ? light : light[2], l4 ? light : light[3]);
  }

  // The same without arrays for the corners, for the mesher's inner loop.
  quadFlat(x0, y0, z0, x1, y1, z1, x2, y2, z2, x3, y3, z3, tile, r, g, b, a, l0, l1, l2, l3) {
    if (this.n * VERTEX_FLOATS + QUAD_FLOATS > this.v.length || this.indexCount + 6 > this.i.length) this.reserve(4);
    const u0 = (tile % ATLAS_COLS) / ATLAS_COLS + ATLAS_INSET;
    const v0 = Math.floor(tile / ATLAS_COLS) / ATLAS_COLS + ATLAS_INSET;
    const u1 = u0 + TILE_SPAN, v1 = v0 + TILE_SPAN;
    const v = this.v;
    let o = this.n * VERTEX_FLOATS;
    // c0 and c1 take the tile's bottom edge, c2 and c3 its top edge.
    v[o] = x0; v[o + 1] = y0; v[o + 2] = z0; v[o + 3] = u0; v[o + 4] = v1;
    v[o + 5] = r; v[o + 6] = g; v[o + 7] = b; v[o + 8] = a; v[o + 9] = l0; o += VERTEX_FLOATS;
    v[o] = x1; v[o + 1] = y1; v[o + 2] = z1; v[o + 3] = u1; v[o + 4] = v1;
    v[o + 5] = r; v[o + 6] = g; v[o + 7] = b; v[o + 8] = a; v[o + 9] = l1; o += VERTEX_FLOATS;
    v[o] = x2; v[o + 1] = y2; v[o + 2] = z2; v[o + 3] = u1; v[o + 4] = v0;
    v[o + 5] = r; v[o + 6] = g; v[o + 7] = b; v[o + 8] = a; v[o + 9] = l2; o += VERTEX_FLOATS;
    v[o] = x3; v[o + 1] = y3; v[o + 2] = z3; v[o + 3] = u0; v[o + 4] = v0;
    v[o + 5] = r; v[o + 6] = g; v[o + 7] = b; v[o + 8] = a; v[o + 9] = l3;
    const n = this.n, ix = this.i;
    let k = this.indexCount;
    ix[k] = n; ix[k + 1] = n + 1; ix[k + 2] = n + 2;
    ix[k + 3] = n; ix[k + 4] = n + 2; ix[k + 5] = n + 3;
    this.indexCount = k + 6;
    this.n = n + 4;
  }

  // Whole boxes at once, for pushBoxTo: `corners` holds quads x 4 corners x
  // (x, y, z) in quadFlat's order, quad q lit by lights[q], all in one tile
  // and colour. Passed one by one to quadFlat, every coordinate was a number
  // boxed on the heap: most of a box's cost and nearly all of a frame's garbage.
  quadsFrom(corners, quads, tile, color, lights) {
    if (this.n * VERTEX_FLOATS + quads * QUAD_FLOATS > this.v.length || this.indexCount + 6 * quads > this.i.length) this.reserve(4 * quads);
    // The tile's corners as quadFlat works them out.
    const u0 = (tile % ATLAS_COLS) / ATLAS_COLS + ATLAS_INSET;
    const v0 = Math.floor(tile / ATLAS_COLS) / ATLAS_COLS + ATLAS_INSET;
    const u1 = u0 + TILE_SPAN, v1 = v0 + TILE_SPAN;
    const r = color[0], g = color[1], b = color[2], a = color[3];
    const v = this.v, ix = this.i;
    let o = this.n * VERTEX_FLOATS, n = this.n, k = this.indexCount;
    for (let q = 0; q < quads; q++) {
      const l = lights[q];
      for (let c = 0; c < 4; c++) {
        const p = 12 * q + 3 * c;
        // c0 and c1 take the tile's bottom edge, c2 and c3 its top edge.
        v[o] = corners[p]; v[o + 1] = corners[p + 1]; v[o + 2] = corners[p + 2];
        v[o + 3] = c === 0 || c === 3 ? u0 : u1; v[o + 4] = c < 2 ? v1 : v0;
        v[o + 5] = r; v[o + 6] = g; v[o + 7] = b; v[o + 8] = a; v[o + 9] = l;
        o += VERTEX_FLOATS;
      }
      ix[k] = n; ix[k + 1] = n + 1; ix[k + 2] = n + 2;
      ix[k + 3] = n; ix[k + 4] = n + 2; ix[k + 5] = n + 3;
      k += 6;
      n += 4;
    }
    this.indexCount = k;
    this.n = n;
  }

  get quadCount() { return this.n / 4; }

  // Empty again, keeping the memory: fresh arrays cost more to touch than to fill.
  clear() {
    this.n = 0;
    this.indexCount = 0;
  }

  reserve(vertices) {
    const needV = (this.n + vertices) * VERTEX_FLOATS;
    if (needV > this.v.length) {
      const grown = new Float32Array(Math.max(needV, this.v.length * 2));
      grown.set(this.v);
      this.v = grown;
    }
    const needI = this.indexCount + vertices / 4 * 6;
    if (needI > this.i.length) {
      const grown = new Uint32Array(Math.max(needI, this.i.length * 2));
      grown.set(this.i);
      this.i = grown;
    }
  }
}
