// The item vocabulary as data: base items, the definition list of further
// items, what each item places, food and armour values, the chest's order
// and the tool kinds. itemName names items.

import { ITEM_LABEL } from './catalogue.js';

// kind, label, icon, colour; also the start of INV_ORDER, in this order.
export const BASE_ITEMS = [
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
export const ITEM_DEFS = [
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
export const BASE_PLACE_TYPE = {
  wood: 'log', plank: 'plank', stone: 'stone', dirt: 'dirt', grass: 'grass', sand: 'sand',
  cobble: 'cobble', glass: 'glass', brick: 'bricks', wool: 'wool', torch: 'torch', table: 'table',
  furnace: 'furnace', door: 'door', fence: 'fence', slab: 'slab', stairs: 'stairs',
  bookshelf: 'bookshelf', bed: 'bed', chest: 'chest',
};

// Hunger points restored by eating one.
export const FOOD = { apple: 42, bread: 55, meat: 65, carrot: 35, potato: 30, cake: 80, melon: 38 };

// Protection points of a worn piece.
export const ARMOR = { helmet: 1, chestplate: 2, leggings: 1, boots: 1, shield: 1 };

// The house chest lists and empties its contents in this order.
export const CHEST_ORDER = [
  'diamondblock', 'glowstone', 'pumpkin', 'cherryplanks', 'stonebricks', 'blueglass', 'redwool',
  'tnt', 'obsidian', 'apple', 'bread', 'carrot', 'potato', 'melon', 'wood', 'plank', 'stick',
  'stone', 'cobble', 'sand', 'glass', 'brick', 'wool', 'torch', 'bed', 'door', 'fence', 'slab',
  'stairs', 'furnace', 'iron', 'coal', 'string', 'feather', 'egg', 'wheat', 'bucket', 'map',
  'pick', 'axe', 'shovel', 'sword',
];

export const TOOL_KINDS = ['pick', 'axe', 'shovel', 'sword'];

// Kinds whose Portuguese name does not take a plural "s".
const NO_PLURAL = { gold: 1, dirt: 1 };

// Plurals that are not the name plus "s", by name: every name of more than
// one word (the noun and its adjectives change, not the last word; names
// already plural stay) and the single words that change otherwise.
const PLURAL_NAMES = {
  'carvão': 'carvões', 'pão': 'pães', 'peitoral': 'peitorais', 'flor': 'flores', 'coral': 'corais', 'podzol': 'podzóis',
  'cana-de-açúcar': 'canas-de-açúcar', 'lápis-lazúli': 'lápis-lazúli',
  'mesa de craft': 'mesas de craft', 'bloco de grama': 'blocos de grama', 'lã colorida': 'lãs coloridas',
  'estante de livros': 'estantes de livros', 'pó vermelho': 'pós vermelhos', 'balde de água': 'baldes de água',
  'calça de armadura': 'calças de armadura', 'botas de armadura': 'botas de armadura', 'poção de vida': 'poções de vida',
  'tronco de pinheiro': 'troncos de pinheiro', 'tronco de bétula': 'troncos de bétula', 'tronco de selva': 'troncos de selva',
  'tronco de acácia': 'troncos de acácia', 'tronco escuro': 'troncos escuros', 'tronco de mangue': 'troncos de mangue',
  'tronco de cerejeira': 'troncos de cerejeira',
  'tábuas de pinheiro': 'tábuas de pinheiro', 'tábuas de bétula': 'tábuas de bétula', 'tábuas de selva': 'tábuas de selva',
  'tábuas de acácia': 'tábuas de acácia', 'tábuas escuras': 'tábuas escuras', 'tábuas de mangue': 'tábuas de mangue',
  'tábuas de cerejeira': 'tábuas de cerejeira', 'tábuas de bambu': 'tábuas de bambu', 'tábuas carmesim': 'tábuas carmesim',
  'tábuas distorcidas': 'tábuas distorcidas',
  'folhas de pinheiro': 'folhas de pinheiro', 'folhas de bétula': 'folhas de bétula', 'folhas de selva': 'folhas de selva',
  'folhas de acácia': 'folhas de acácia', 'folhas escuras': 'folhas escuras', 'folhas de mangue': 'folhas de mangue',
  'folhas de cerejeira': 'folhas de cerejeira',
  'granito polido': 'granitos polidos', 'diorito polido': 'dioritos polidos', 'andesito polido': 'andesitos polidos',
  'pedra lisa': 'pedras lisas', 'ardósia profunda': 'ardósias profundas', 'arenito vermelho': 'arenitos vermelhos',
  'cobre cortado': 'cobres cortados', 'cobre oxidado': 'cobres oxidados', 'pilar de quartzo': 'pilares de quartzo',
  'tijolos de pedra': 'tijolos de pedra', 'tijolos de pedra musgosos': 'tijolos de pedra musgosos',
  'tijolos de pedra rachados': 'tijolos de pedra rachados', 'tijolos de ardósia': 'tijolos de ardósia',
  'tijolos do submundo': 'tijolos do submundo', 'tijolos vermelhos do submundo': 'tijolos vermelhos do submundo',
  'tijolos do fim': 'tijolos do fim',
  'minério de lápis-lazúli': 'minérios de lápis-lazúli', 'minério de cobre': 'minérios de cobre',
  'bloco de bambu': 'blocos de bambu', 'bloco de espeleotema': 'blocos de espeleotema', 'bloco de ametista': 'blocos de ametista',
  'bloco de musgo': 'blocos de musgo', 'bloco de carvão': 'blocos de carvão', 'bloco de ferro': 'blocos de ferro',
  'bloco de ouro': 'blocos de ouro', 'bloco de diamante': 'blocos de diamante', 'bloco de esmeralda': 'blocos de esmeralda',
  'bloco de lápis-lazúli': 'blocos de lápis-lazúli', 'bloco de pó vermelho': 'blocos de pó vermelho',
  'bloco de quartzo': 'blocos de quartzo', 'bloco de cobre': 'blocos de cobre', 'bloco de neve': 'blocos de neve',
  'bloco de melancia': 'blocos de melancia', 'bloco explosivo': 'blocos explosivos', 'bloco de magma': 'blocos de magma',
  'vidro vermelho': 'vidros vermelhos', 'vidro azul': 'vidros azuis', 'vidro verde': 'vidros verdes',
  'vidro amarelo': 'vidros amarelos', 'vidro rosa': 'vidros rosa', 'vidro roxo': 'vidros roxos',
  'vidro laranja': 'vidros laranja', 'vidro ciano': 'vidros cianos',
  'lã branca': 'lãs brancas', 'lã vermelha': 'lãs vermelhas', 'lã azul': 'lãs azuis', 'lã verde': 'lãs verdes',
  'lã amarela': 'lãs amarelas', 'lã rosa': 'lãs rosa', 'lã roxa': 'lãs roxas', 'lã preta': 'lãs pretas',
  'terracota vermelha': 'terracotas vermelhas', 'terracota azul': 'terracotas azuis', 'terracota verde': 'terracotas verdes',
  'terracota amarela': 'terracotas amarelas', 'terracota branca': 'terracotas brancas',
  'concreto branco': 'concretos brancos', 'concreto vermelho': 'concretos vermelhos', 'concreto azul': 'concretos azuis',
  'concreto verde': 'concretos verdes', 'concreto amarelo': 'concretos amarelos', 'concreto rosa': 'concretos rosa',
  'concreto cinza': 'concretos cinza', 'concreto preto': 'concretos pretos',
  'gelo compacto': 'gelos compactos', 'areia vermelha': 'areias vermelhas', 'terra arada': 'terras aradas',
  'caminho de terra': 'caminhos de terra', 'terra grossa': 'terras grossas', 'terra com raízes': 'terras com raízes',
  'grama alta': 'gramas altas', 'cogumelo vermelho': 'cogumelos vermelhos', 'cogumelo marrom': 'cogumelos marrons',
  'pedra luminosa': 'pedras luminosas', 'pedra do submundo': 'pedras do submundo', 'areia das almas': 'areias das almas',
  'pedra do fim': 'pedras do fim', 'lanterna do mar': 'lanternas do mar', 'pedra negra': 'pedras negras',
};

// The display name of n units of an item kind. A name of several words
// missing from PLURAL_NAMES stays as it is rather than get a wrong plural.
export function itemName(type, n) {
  const label = ITEM_LABEL[type] || type;
  if (!(n > 1)) return label;
  if (Object.hasOwn(PLURAL_NAMES, label)) return PLURAL_NAMES[label];
  if (NO_PLURAL[type] || /[\s-]/.test(label)) return label;
  return label + 's';
}
