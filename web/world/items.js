// The item vocabulary as data: base items, the definition list of further
// items, what each item places, food and armour values, the chest's order
// and the tool kinds. itemName names items.

// kind, label, icon, colour; also the start of INV_ORDER, in this order.
const BASE_ITEMS = [
  ['wood', 'tronco', '🪵', '#8a5a33'],
  ['plank', 'tábua', '🟫', '#c89b6a'],
  ['stick', 'graveto', '🥢', '#a9743f'],
  ['stone', 'pedra', '🪨', '#8d9299'],
  ['dirt', 'terra', '🟤', '#8a6242'],
  ['apple', 'maçã', '🍎', '#e63946'],
  ['coal', 'carvão', '⚫', '#2b2b2b'],
  ['gold', 'ouro', '🟡', '#ffd23f'],
  ['leaf', 'folha', '🍃', '#3f9e4d'],
  ['torch', 'tocha', '🔦', '#ffb703'],
  ['table', 'mesa de craft', '🛠', '#b07a45'],
  ['bed', 'cama', '🛏', '#e63946'],
  ['chest', 'baú', '🧰', '#a9743f'],
  ['pick', 'picareta', '⛏', '#8d9299'],
  ['axe', 'machado', '🪓', '#8d9299'],
];

// kind, label, icon, colour.
const ITEM_DEFS = [
  ['grass', 'bloco de grama', '🟩', '#77a94e'],
  ['sand', 'areia', '🏖️', '#ecd28a'],
  ['cobble', 'pedregulho', '🧱', '#777d84'],
  ['glass', 'vidro', '🪟', '#bfe8f5'],
  ['brick', 'tijolo', '🧱', '#b5543c'],
  ['wool', 'lã colorida', '🧶', '#f2a0c0'],
  ['furnace', 'fornalha', '🔥', '#5c5c62'],
  ['door', 'porta', '🚪', '#a9743f'],
  ['fence', 'cerca', '🪵', '#8a6238'],
  ['slab', 'laje', '▬', '#c89b6a'],
  ['stairs', 'escada', '🪜', '#b07a45'],
  ['bookshelf', 'estante de livros', '📚', '#7a4a8a'],
  ['iron', 'ferro', '⬜', '#d8d8dc'],
  ['diamond', 'diamante', '💎', '#5fe8e0'],
  ['emerald', 'esmeralda', '💚', '#2ecc71'],
  ['redstone', 'pó vermelho', '🔴', '#e02b2b'],
  ['quartz', 'quartzo', '🤍', '#f5efe6'],
  ['shovel', 'pá', '🥄', '#8d9299'],
  ['sword', 'espada', '🗡️', '#cfd8dc'],
  ['bread', 'pão', '🍞', '#d9a05a'],
  ['meat', 'carne', '🍖', '#c65a4a'],
  ['carrot', 'cenoura', '🥕', '#f4842c'],
  ['potato', 'batata', '🥔', '#c8a165'],
  ['cake', 'bolo', '🍰', '#f7c8d8'],
  ['melon', 'melancia', '🍉', '#e6396b'],
  ['string', 'corda', '🧵', '#e8e0d0'],
  ['feather', 'pena', '🪶', '#ffffff'],
  ['egg', 'ovo', '🥚', '#fff3d6'],
  ['bucket', 'balde', '🪣', '#9aa0a6'],
  ['waterbucket', 'balde de água', '💧', '#2e7fd9'],
  ['bow', 'arco', '🏹', '#8a5a33'],
  ['arrow', 'flecha', '➶', '#d9d9d9'],
  ['shield', 'escudo', '🛡️', '#a9743f'],
  ['helmet', 'capacete', '⛑️', '#9aa0a6'],
  ['chestplate', 'peitoral', '🦺', '#9aa0a6'],
  ['leggings', 'calça de armadura', '👖', '#9aa0a6'],
  ['boots', 'botas de armadura', '🥾', '#9aa0a6'],
  ['potion', 'poção de vida', '🧪', '#e6396b'],
  ['map', 'mapa', '🗺️', '#e8d9a0'],
  ['compass', 'bússola', '🧭', '#c1272d'],
  ['clock', 'relógio', '🕐', '#ffd23f'],
  ['wheat', 'trigo', '🌾', '#e8c85a'],
];

// The block each item places; BLOCK_DEFS keys are added by the derivation.
const BASE_PLACE_TYPE = {
  wood: 'log', plank: 'plank', stone: 'stone', dirt: 'dirt', grass: 'grass', sand: 'sand',
  cobble: 'cobble', glass: 'glass', brick: 'bricks', wool: 'wool', torch: 'torch', table: 'table',
  furnace: 'furnace', door: 'door', fence: 'fence', slab: 'slab', stairs: 'stairs',
  bookshelf: 'bookshelf', bed: 'bed', chest: 'chest',
};

// Hunger points restored by eating one.
const FOOD = { apple: 42, bread: 55, meat: 65, carrot: 35, potato: 30, cake: 80, melon: 38 };

// Protection points of a worn piece.
const ARMOR = { helmet: 1, chestplate: 2, leggings: 1, boots: 1, shield: 1 };

// The house chest lists and empties its contents in this order.
const CHEST_ORDER = [
  'diamondblock', 'glowstone', 'pumpkin', 'cherryplanks', 'stonebricks', 'blueglass', 'redwool',
  'tnt', 'obsidian', 'apple', 'bread', 'carrot', 'potato', 'melon', 'wood', 'plank', 'stick',
  'stone', 'cobble', 'sand', 'glass', 'brick', 'wool', 'torch', 'bed', 'door', 'fence', 'slab',
  'stairs', 'furnace', 'iron', 'coal', 'string', 'feather', 'egg', 'wheat', 'bucket', 'map',
  'pick', 'axe', 'shovel', 'sword',
];

const TOOL_KINDS = ['pick', 'axe', 'shovel', 'sword'];

// Kinds whose Portuguese name does not take a plural "s".
const NO_PLURAL = { gold: 1, coal: 1, dirt: 1 };

// The display name of n units of an item kind.
function itemName(type, n) {
  const label = ITEM_LABEL[type] || type;
  if (!(n > 1)) return label;
  if (type === 'coal') return 'carvões';
  return NO_PLURAL[type] ? label : label + 's';
}
