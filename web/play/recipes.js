// The fixed recipe table: `RECIPES`, 73 recipes whose index names them in the
// craft panel. The tool and wood-variant rows are generated from small tables.

const TOOL_MATERIALS = [
  ['pedra', 2, 'stone'], ['ferro', 3, 'iron'], ['ouro', 4, 'gold'], ['diamante', 5, 'diamond'],
];
const TOOL_SHAPES = [['Picareta', '⛏', 'pick', 3], ['Machado', '🪓', 'axe', 3], ['Pá', '🥄', 'shovel', 1], ['Espada', '🗡️', 'sword', 2]];
const WOOD_VARIANTS = [
  ['spruce', 'pinheiro'], ['birch', 'bétula'], ['jungle', 'selva'], ['acacia', 'acácia'],
  ['darkoak', 'escura'], ['mangrove', 'mangue'], ['cherry', 'cerejeira'],
];

function giveRecipe(name, icon, cost, give, table, desc) { return { name, icon, cost, give, table, desc }; }
function toolRecipe(name, icon, cost, tool, level, desc) { return { name, icon, cost, tool, level, table: true, desc }; }

export const RECIPES = [
  giveRecipe('Tábuas ×4', '🟫', { wood: 1 }, { plank: 4 }, false, 'O começo de tudo!'),
  giveRecipe('Gravetos ×4', '🥢', { plank: 2 }, { stick: 4 }, false, 'Para fazer ferramentas e tocha.'),
  giveRecipe('Mesa de craft', '🛠', { plank: 4 }, { table: 1 }, false, 'Coloque no mundo e crafte perto dela.'),
  giveRecipe('Tochas ×4', '🔦', { coal: 1, stick: 1 }, { torch: 4 }, false, 'Coloque no chão para iluminar.'),
  toolRecipe('Picareta de madeira', '⛏', { plank: 3, stick: 2 }, 'pick', 1, 'Quebra pedra e carvão bem mais rápido.'),
  toolRecipe('Machado de madeira', '🪓', { plank: 3, stick: 2 }, 'axe', 1, 'Corta árvores bem mais rápido.'),
  toolRecipe('Picareta de pedra', '⛏', { stone: 3, stick: 2 }, 'pick', 2, 'Pedra, carvão e ouro rapidinho!'),
  toolRecipe('Machado de pedra', '🪓', { stone: 3, stick: 2 }, 'axe', 2, 'Árvore cai num instante.'),
  toolRecipe('Picareta de ouro', '✨⛏', { gold: 3, stick: 2 }, 'pick', 3, 'A mais rápida de todas!'),
  giveRecipe('Cama', '🛏', { plank: 3, leaf: 3 }, { bed: 1 }, true, 'Coloque na sua casa para dormir.'),
  giveRecipe('Baú', '🧰', { plank: 8 }, { chest: 1 }, true, 'Guarde seus tesouros!'),
  giveRecipe('Fornalha', '🔥', { cobble: 8 }, { furnace: 1 }, true, 'Cozinhe e esquente a casinha.'),
  giveRecipe('Vidro ×4', '🪟', { sand: 4 }, { glass: 4 }, true, 'Janela transparente pra casa.'),
  giveRecipe('Tijolos ×4', '🧱', { stone: 4 }, { brick: 4 }, true, 'Parede forte e bonita.'),
  giveRecipe('Porta', '🚪', { plank: 6 }, { door: 1 }, true, 'Pra fechar a casinha.'),
  giveRecipe('Cerca ×3', '🪵', { plank: 2, stick: 2 }, { fence: 3 }, true, 'Cerque o jardim e os bichinhos.'),
  giveRecipe('Laje ×6', '▬', { plank: 3 }, { slab: 6 }, true, 'Meio bloco pra decorar.'),
  giveRecipe('Escada ×4', '🪜', { plank: 6 }, { stairs: 4 }, true, 'Suba sem pular!'),
  giveRecipe('Estante de livros', '📚', { plank: 6, leaf: 3 }, { bookshelf: 1 }, true, 'Livros coloridos pra casinha.'),
  giveRecipe('Lã colorida ×2', '🧶', { string: 4 }, { wool: 2 }, false, 'Macia e colorida.'),
  toolRecipe('Pá de madeira', '🥄', { plank: 1, stick: 2 }, 'shovel', 1, 'Cava terra e areia rapidinho.'),
  toolRecipe('Espada de madeira', '🗡️', { plank: 2, stick: 1 }, 'sword', 1, 'Corta folhas num instante.'),
  giveRecipe('Pão', '🍞', { wheat: 3 }, { bread: 1 }, false, 'Quentinho e gostoso.'),
  giveRecipe('Bolo', '🍰', { wheat: 3, egg: 1, apple: 1 }, { cake: 1 }, true, 'Festa! Enche a barriga.'),
  giveRecipe('Balde', '🪣', { iron: 3 }, { bucket: 1 }, true, 'Pegue água no lago.'),
  giveRecipe('Arco', '🏹', { stick: 3, string: 3 }, { bow: 1 }, true, 'Atira flechas longe!'),
  giveRecipe('Flechas ×4', '➶', { stick: 1, feather: 1, stone: 1 }, { arrow: 4 }, true, 'Pro arco atirar.'),
  giveRecipe('Escudo', '🛡️', { plank: 6, iron: 1 }, { shield: 1 }, true, 'Protege das quedas.'),
  giveRecipe('Capacete de ferro', '⛑️', { iron: 5 }, { helmet: 1 }, true, 'Proteção pra cabeça.'),
  giveRecipe('Peitoral de ferro', '🦺', { iron: 8 }, { chestplate: 1 }, true, 'Proteção forte pro corpo.'),
  giveRecipe('Calça de armadura', '👖', { iron: 7 }, { leggings: 1 }, true, 'Proteção pras pernas.'),
  giveRecipe('Botas de armadura', '🥾', { iron: 4 }, { boots: 1 }, true, 'Proteção pros pés.'),
  giveRecipe('Poção de vida', '🧪', { apple: 1, redstone: 1 }, { potion: 1 }, true, 'Cura na hora!'),
  giveRecipe('Mapa', '🗺️', { leaf: 4, stick: 1 }, { map: 1 }, false, 'Mostra onde você está.'),
  giveRecipe('Bússola', '🧭', { iron: 4, redstone: 1 }, { compass: 1 }, true, 'Aponta pra casinha.'),
  giveRecipe('Relógio', '🕐', { gold: 4, redstone: 1 }, { clock: 1 }, true, 'Mostra as horas do jogo.'),
  giveRecipe('Bloco de grama', '🟩', { dirt: 1, leaf: 1 }, { grass: 1 }, false, 'Terra com graminha.'),
  ...TOOL_MATERIALS.flatMap(([material, level, kind]) => TOOL_SHAPES.map(([tool, icon, key, count]) =>
    toolRecipe(tool + ' de ' + material, icon, { stick: 2, [kind]: count }, key, level, 'Ferramenta nível ' + level + ': mais rápida e dura mais!'))),
  ...WOOD_VARIANTS.map(([wood, word]) =>
    giveRecipe('Tábuas de ' + word + ' ×4', '🟫', { [wood + 'log']: 1 }, { [wood + 'planks']: 4 }, false, 'Madeira nova pra construir!')),
  giveRecipe('Tábuas de bambu ×2', '🎋', { bambooblock: 1 }, { bambooplanks: 2 }, false, 'Levinho e bonito.'),
  giveRecipe('Tijolos de pedra ×4', '🧱', { stone: 4 }, { stonebricks: 4 }, true, 'Parede de castelo!'),
  giveRecipe('Granito polido', '🪨', { granite: 4 }, { polishedgranite: 4 }, true, 'Brilhando de bonito.'),
  giveRecipe('Bloco de diamante', '💎', { diamond: 9 }, { diamondblock: 1 }, true, 'Tesouro brilhante!'),
  giveRecipe('Bloco de ouro', '🟨', { gold: 9 }, { goldblock: 1 }, true, 'Puro ouro!'),
  giveRecipe('Bloco de ferro', '⬜', { iron: 9 }, { ironblock: 1 }, true, 'Forte que só.'),
  giveRecipe('Pedra luminosa', '✨', { glowstone: 1 }, { glowstone: 1 }, false, 'Brilha no escuro.'),
  giveRecipe('Vidro azul ×4', '🟦', { glass: 4, lapis: 1 }, { blueglass: 4 }, true, 'Janela azulzinha.'),
  giveRecipe('Vidro vermelho ×4', '🟥', { glass: 4, redstone: 1 }, { redglass: 4 }, true, 'Janela vermelhinha.'),
  giveRecipe('Lã vermelha ×2', '🧶', { wool: 2, redstone: 1 }, { redwool: 2 }, false, 'Macia e vermelha.'),
  giveRecipe('Concreto branco ×4', '⬜', { sand: 4, gravel: 4 }, { whiteconcrete: 4 }, true, 'Parede lisinha.'),
  giveRecipe('Bloco explosivo', '🧨', { sand: 4, coal: 4 }, { tnt: 1 }, true, 'Cuidado: é decorativo aqui!'),
  giveRecipe('Abóbora', '🎃', { melon: 1, carrot: 2 }, { pumpkin: 1 }, false, 'Cara de Halloween.'),
];
