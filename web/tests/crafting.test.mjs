// The craft panel, the backpack and the house chest, through real clicks on
// the panels and, for the rules, the page's state. The recipe table itself
// is in crafting.rules.test.mjs.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame } from './harness.mjs';
import { withPlay } from './rules-fixtures.mjs';

const env = useGame(test);

const FAR_FROM_TABLES = 'window.__tramo.setPos(40.5, groundHeight(40, 60), 60.5)';

test('crafting: the table-nearby rule, missing parts, owned-tool blocking, and creative still pays', async () => {
  await withPlay(env, async (page) => {
    await page.evaluate(FAR_FROM_TABLES);
    await page.evaluate(() => { inv.plank = 1; inv.stick = 2; });
    await page.click('#menuBtn');
    await page.click('#craftBtn');
    const card = (i) => page.evaluate((i) => {
      const b = document.querySelector('[data-craft="' + i + '"]');
      const c = b.closest('.recipe');
      return { why: c.querySelector('.why').textContent, disabled: b.disabled, miss: [...c.querySelectorAll('.miss')].map((e) => e.textContent) };
    }, i);
    assert.equal(await page.evaluate(() => $('craftStatus').textContent), '🛠 Receitas com mesa precisam da mesa da casinha (chegue perto dela).');
    // The table comes before what is missing in the reason line.
    assert.deepEqual(await card(4), { why: '🛠 Precisa estar perto da mesa de craft', disabled: true, miss: ['🟫 3 tábuas (tem 1)'] });
    assert.deepEqual(await card(0), { why: 'Falta: troncos', disabled: true, miss: ['🪵 1 tronco (tem 0)'] });
    await page.evaluate(() => { inv.plank = 3; renderCraft(); });
    assert.deepEqual((await card(4)).miss, []);
    // Any table within two cells counts, not only the house's.
    await page.evaluate(() => { const x = Math.floor(player.x) + 2, z = Math.floor(player.z); setBlockRaw(x, Math.floor(player.y), z, 'table'); renderCraft(); });
    assert.equal(await page.evaluate(() => $('craftStatus').textContent), '🛠 Você está perto da mesa de craft: pode fazer tudo!');
    assert.deepEqual(await card(4), { why: 'Quebra pedra e carvão bem mais rápido.', disabled: false, miss: [] });
    await page.click('[data-craft="4"]');
    let s = await page.evaluate(() => [tools.pick, toolDur.pick, inv.pick, inv.plank, inv.stick, stats.tools, stats.crafted, $('toast').textContent]);
    assert.deepEqual(s, [1, 80, 1, 0, 0, 1, 1, '🎉 Você fez: Picareta de madeira!']);
    await page.evaluate(() => { inv.stone = 3; inv.stick = 2; doCraft(6); inv.plank = 3; inv.stick = 2; inv.iron = 3; inv.stone = 3; renderCraft(); });
    assert.deepEqual(await page.evaluate(() => [tools.pick, toolDur.pick]), [2, 120]);
    assert.equal((await card(4)).why, '✅ Você já tem essa ferramenta!');
    assert.equal((await card(6)).why, '✅ Você já tem essa ferramenta!');
    assert.equal((await card(37)).why, '✅ Você já tem essa ferramenta!');
    assert.deepEqual(await card(41), { why: 'Ferramenta nível 3: mais rápida e dura mais!', disabled: false, miss: [] });
    // A button that should not be pressed changes nothing when the call still comes.
    s = await page.evaluate(() => { const before = JSON.stringify(inv); doCraft(4); doCraft(999); return before === JSON.stringify(inv); });
    assert.equal(s, true);
    s = await page.evaluate(() => {
      setGameMode('creative');
      inv.wood = 1; inv.glowstone = 1;
      const crafted = stats.crafted;
      doCraft(0);
      doCraft(66);
      return [inv.wood, inv.plank, inv.glowstone, stats.crafted - crafted, $('craftStatus').textContent];
    });
    assert.deepEqual(s, [0, 7, 1, 2, '🎨 No Criativo você já tem tudo infinito!']);
  });
});

test('the backpack: select a block, eat, wear, use; tools show their level and wear', async () => {
  await withPlay(env, async (page) => {
    await page.evaluate(() => { inv.plank = 2; inv.helmet = 1; inv.bread = 1; inv.apple = 0; tools.axe = 2; toolDur.axe = 99; inv.axe = 1; });
    await page.click('#menuBtn');
    await page.click('#invBtn');
    const entry = (k) => page.evaluate((k) => {
      const e = document.querySelector('[data-inv-item="' + k + '"]');
      return [e.className, e.textContent];
    }, k);
    assert.deepEqual(await entry('axe'), ['inv-item', '🪓machado nível 2 (99)×1']);
    assert.deepEqual(await entry('stone'), ['inv-item zero', '🪨pedra×0']);
    await page.click('[data-inv-item="plank"]');
    assert.deepEqual(await page.evaluate(() => [selected, $('toast').textContent]), ['plank', '🧱 tábua na mão! Mire e aperte COLOCAR.']);
    assert.equal((await entry('plank'))[0], 'inv-item sel');
    await page.click('[data-inv-item="helmet"]');
    assert.deepEqual(await entry('helmet'), ['inv-item', '⛑️capacete ✓ vestida×1']);
    // Hunger runs down with the game's clock: set it as the click arrives,
    // before the game's own handler, so no frame runs in between.
    await page.evaluate(() => window.addEventListener('click', () => { needs.hunger = 20; }, { capture: true, once: true }));
    await page.click('[data-inv-item="bread"]');
    assert.deepEqual(await page.evaluate(() => [inv.bread, Math.round(needs.hunger), selected]), [0, 75, 'bread']);
    assert.equal(await page.evaluate(() => document.querySelector('[data-inv-item="ocarina"]')), null);
    await page.evaluate(() => { hasOcarina = true; setGameMode('creative'); renderInventory(); });
    assert.deepEqual(await entry('ocarina'), ['inv-item sel', '🎵instrumento musicaldo Link!']);
    assert.deepEqual(await entry('stone'), ['inv-item', '🪨pedra∞']);
  });
});

test('"Pegar tudo" on the full chest gives the tools at level 1 and adds everything else, with one toast', async () => {
  await withPlay(env, async (page) => {
    await page.evaluate(() => { tools.axe = 3; inv.apple = 2; inv.stone = 1; });
    await page.evaluate(() => openChest());
    const first = await page.evaluate(() => [$('chestStatus').textContent, document.querySelectorAll('#chestList .chest-item').length,
      document.querySelector('#chestList .chest-item').textContent]);
    assert.deepEqual(first.slice(0, 2), ['Itens para começar a aventura. Toque para pegar!', 42]);
    assert.match(first[2], /^💎 .+ ×1 PEGAR$/);
    await page.click('[data-chest-item="glowstone"]');
    assert.deepEqual(await page.evaluate(() => [inv.glowstone, chestCount('glowstone'), document.querySelectorAll('#chestList .chest-item').length]), [2, 0, 41]);
    await page.click('#chestAll');
    const s = await page.evaluate(() => ({
      tools: { ...tools }, counts: [inv.apple, inv.stone, inv.pick, inv.axe, inv.torch],
      toast: $('toast').textContent, status: $('chestStatus').textContent, all: $('chestAll').disabled,
      left: CHEST_ORDER.filter((k) => chestCount(k) > 0),
    }));
    assert.deepEqual(s.tools, { pick: 1, axe: 3, shovel: 1, sword: 1 });
    assert.deepEqual(s.counts, [6, 9, 1, 1, 6]);
    assert.ok(s.toast.startsWith('🧰 Pegou do baú: 💎 ') && s.toast.includes(' ×1 · 🎃 '), s.toast);
    assert.ok(s.toast.endsWith(' · ⛏ picareta ×1 · 🪓 machado ×1 · 🥄 pá ×1 · 🗡️ espada ×1'), s.toast);
    assert.ok(!s.toast.includes('luminosa'), 'the kind already taken is not in the toast');
    assert.deepEqual([s.status, s.all, s.left], ['O baú está vazio. Você já pegou tudo! 🎉', true, []]);
    await page.evaluate(() => { toast(''); takeFromChest('all'); takeFromChest('apple'); });
    assert.equal(await page.evaluate(() => $('toast').textContent), '');
    await page.mouse.click(3, 300);
    assert.equal(await page.evaluate(() => chestOpen || !$('chestPanel').classList.contains('hidden')), false);
  });
});
