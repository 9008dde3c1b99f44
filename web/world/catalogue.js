// The catalogue's property tables, filled once at load from the literal
// tables of blocks.js and items.js; read-only afterwards. Also the block ids
// of the world grid (ID_TYPE / TYPE_ID).

import { BASE_BLOCKS, BLOCK_DEFS } from './blocks.js';
import { BASE_PLACE_TYPE, BASE_ITEMS, ITEM_DEFS } from './items.js';

export const SOLID = {};
export const HP = {};
export const DROP = {};
export const PLACE_TYPE = {};
export const TRANSPARENT = {};
export const ITEM_LABEL = {};
export const ITEM_ICON = {};
export const ITEM_COLOR = {};
export const INV_ORDER = [];
export const ID_TYPE = [null];
export const TYPE_ID = {};

// Ores of the further blocks yield their mineral, not themselves.
const DERIVED_DROP = { lapisore: 'lapis', copperore: 'copper' };

function deriveCatalogue() {
  // The literal tables.
  for (const [key, solid, hp, drop] of BASE_BLOCKS) {
    if (solid) SOLID[key] = 1;
    if (hp !== null) HP[key] = hp;
    if (drop !== null) DROP[key] = drop;
  }
  Object.assign(PLACE_TYPE, BASE_PLACE_TYPE);
  for (const row of BASE_ITEMS) describeItem(row);
  // The further items.
  for (const row of ITEM_DEFS) describeItem(row);
  // The see-through blocks of the base set and the two ices.
  for (const key of ['glass', 'ice', 'packedice', 'leaves']) TRANSPARENT[key] = 1;
  // The further blocks: each is solid, placeable and its own item.
  for (const row of BLOCK_DEFS) {
    const key = row[0];
    if (key.endsWith('glass') || key.endsWith('leaves')) TRANSPARENT[key] = 1;
    SOLID[key] = 1;
    HP[key] = derivedHP(key);
    DROP[key] = DERIVED_DROP[key] || key;
    PLACE_TYPE[key] = key;
    describeItem(row);
  }
  // Block ids: the base blocks first, then the further blocks.
  for (const [key] of BASE_BLOCKS) ID_TYPE.push(key);
  for (const [key] of BLOCK_DEFS) ID_TYPE.push(key);
  ID_TYPE.forEach((key, id) => { if (key) TYPE_ID[key] = id; });
}

function derivedHP(key) {
  if (/obsidian|deepslate|bedrock/.test(key)) return 9;
  if (key.endsWith('ore') || key.endsWith('block')) return 6;
  return 3;
}

function describeItem([kind, label, icon, colour]) {
  ITEM_LABEL[kind] = label;
  ITEM_ICON[kind] = icon;
  ITEM_COLOR[kind] = colour;
  if (!INV_ORDER.includes(kind)) INV_ORDER.push(kind);
}

deriveCatalogue();
