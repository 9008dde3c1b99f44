// The recipe table in node, from the module itself.
import test from 'node:test';
import assert from 'node:assert/strict';
import { ITEM_LABEL } from '../world/catalogue.js';
import { RECIPES } from '../play/recipes.js';

test('the recipe table holds 73 recipes in order, with the generated tools and wood variants', () => {
  assert.equal(RECIPES.length, 73);
  assert.deepEqual([0, 4, 36, 37, 41, 52, 53, 59, 60, 66, 72].map((i) => RECIPES[i].name), ['Tábuas ×4', 'Picareta de madeira',
    'Bloco de grama', 'Picareta de pedra', 'Picareta de ferro', 'Espada de diamante', 'Tábuas de pinheiro ×4',
    'Tábuas de cerejeira ×4', 'Tábuas de bambu ×2', 'Pedra luminosa', 'Abóbora']);
  assert.deepEqual(RECIPES[37], { name: 'Picareta de pedra', icon: '⛏', cost: { stick: 2, stone: 3 }, tool: 'pick', level: 2,
    table: true, desc: 'Ferramenta nível 2: mais rápida e dura mais!' });
  assert.deepEqual(RECIPES[53], { name: 'Tábuas de pinheiro ×4', icon: '🟫', cost: { sprucelog: 1 }, give: { spruceplanks: 4 },
    table: false, desc: 'Madeira nova pra construir!' });
  assert.equal(RECIPES.filter((x) => x.tool).length, 23);
  assert.deepEqual(RECIPES.flatMap((x) => [...Object.keys(x.cost), ...Object.keys(x.give || {})]).filter((k) => !ITEM_LABEL[k]), []);
});
