// The mods panel with real clicks and typing: the builder, saving, installing
// codes, copying, deleting, all off, the block body button, mods whose texts
// are markup, and a switched-on mod changing the game.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, withGame, eachEngine } from './harness.mjs';
import { flatArena, near } from './body-fixtures.mjs';
import { setTimeout as sleep } from 'node:timers/promises';

const env = useGame(test);
const SLIDERS = ['modJump', 'modSpeed', 'modGravity', 'modSize'];

// Seeds storage once per tab (a reload keeps what the page wrote since).
function seedStorage(items) {
  return `(() => {
    if (location.protocol !== 'http:' || sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    const items = ${JSON.stringify(items)};
    for (const k of Object.keys(items)) localStorage.setItem(k, items[k]);
  })()`;
}

// A started game in the light 2D mode with the mods panel opened by its key
// (or, with `play: false`, by the start screen's button).
function withPanel(fn, { initScript, play = true, clipboard } = {}) {
  const options = { viewport: { width: 800, height: 600 }, initScripts: initScript ? [initScript] : [], play, clipboard };
  return withGame(env, options, async (page) => {
    if (play) await page.keyboard.press('KeyN');
    else await page.click('#modsBtnStart');
    await page.waitForFunction(() => modsOpen);
    await fn(page);
  });
}

const text = (page, id) => page.evaluate((id) => document.getElementById(id).textContent, id);
const customs = (page) => page.evaluate(() => customMods.map((m) => ({ ...m })));
const active = (page) => page.evaluate(() => activeModIds.slice());

// Marks the first mod card whose text holds `has` (the last card when it is
// empty) and returns a function that turns a selector into one inside it.
// Cards are drawn anew on every change: mark again after one.
async function card(page, has) {
  await page.evaluate((has) => {
    const cards = [...document.querySelectorAll('#modsGrid .mod-card')];
    for (const c of cards) delete c.dataset.testCard;
    const c = has ? cards.find((e) => e.textContent.includes(has)) : cards[cards.length - 1];
    if (c) c.dataset.testCard = '';
  }, has);
  return (selector) => '[data-test-card] ' + selector;
}

function codeOf(record) {
  return 'TRAMO1:' + Buffer.from(JSON.stringify(record), 'utf8').toString('base64');
}

test('the builder: sliders at both ends, choices, and saving twice with one name makes two mods', async () => {
  await withPanel(async (page) => {
    assert.equal(await page.count('#modsGrid .mod-card'), 14);
    assert.equal(await page.count('#modsGrid .mod-del'), 0, 'built-ins cannot be deleted');
    const fruits = await card(page, 'Mod das Frutinhas');
    assert.equal(await page.text(fruits('.mod-fx')),
      '🦘 pulo ×1.6 · 🏃 velocidade ×1.2 · 🌙 gravidade ×0.8 · 📏 tamanho ×0.85 · 🎨 céu colorido · 🍬 blocos de doces · 🍎 chuva de maçãs');
    assert.equal(await text(page, 'modsStatus'), 'Ligados agora: 🧊 Mod Corpo de Bloquinhos');

    await page.click('#modSave');
    assert.equal(await text(page, 'modsMsg'), '✏️ Dá um nome para o seu mod primeiro!');
    assert.equal((await customs(page)).length, 0);

    await page.fill('#modName', '  Meu Foguete  ');
    for (const id of SLIDERS) { await page.focus('#' + id); await page.keyboard.press('End'); }
    assert.deepEqual(await Promise.all(SLIDERS.map((id) => text(page, id + 'Val'))), ['×4.0', '×3.0', '×2.0', '×2.5']);
    for (const sel of ['[data-mod-emoji="🚀"]', '[data-mod-sky="#d9c8ff"]', '[data-mod-blocks="candy"]',
      '[data-mod-daylock="night"]', '#modOptApples', '#modOptFast', '#modOptVoxel']) await page.click(sel);
    const chosen = await page.evaluate(() => ({
      sel: [...document.querySelectorAll('#modsPanel .sel')].map((el) => el.textContent),
      skyColor: document.querySelector('[data-mod-sky="#d9c8ff"]').style.background,
    }));
    assert.deepEqual(chosen.sel, ['🚀', 'Roxo', '🍬 Doces', '🌌 Sempre noite',
      '🍎 Chuva de maçãs: SIM ✅', '⛏️ Quebra rápido: SIM ✅', '🧊 Corpo de bloquinhos: SIM ✅']);
    assert.equal(chosen.skyColor, 'rgb(217, 200, 255)');
    // The mod's apple rain starts at once and a picked apple has its own
    // toast: the one saving shows is the first one after the click.
    await page.evaluate(() => {
      window.toasts = [];
      const real = toast;
      window.toast = (m, ms) => { window.toasts.push(m); real(m, ms); };
    });
    await page.click('#modSave');
    const [first] = await customs(page);
    const { id: firstId, ...firstRest } = first;
    assert.match(firstId, /^custom-[0-9a-z]+$/);
    assert.deepEqual(firstRest, { name: 'Meu Foguete', emoji: '🚀', author: 'Vurelio', desc: 'Mod criado no Tramontília!',
      jump: 4, speed: 3, gravity: 2, size: 2.5, sky: '#d9c8ff', blocks: 'candy', apples: true, daylock: 'night',
      fastbreak: true, voxelBody: true, realistic: false, custom: true });
    assert.equal(await text(page, 'modsMsg'), '🎉 Mod 🚀 Meu Foguete criado e LIGADO! Compartilhe pelo 📋 Código ou 📤 Arquivo.');
    assert.equal(await page.evaluate(() => window.toasts[0]), '🎉 Seu mod Meu Foguete está ligado!');

    // Same name again, sliders at their lower ends, the choices kept but two flipped back.
    await page.fill('#modName', 'Meu Foguete');
    for (const id of SLIDERS) { await page.focus('#' + id); await page.keyboard.press('Home'); }
    assert.deepEqual(await Promise.all(SLIDERS.map((id) => text(page, id + 'Val'))), ['×0.5', '×0.5', '×0.2', '×0.4']);
    await page.click('#modOptVoxel');
    await page.click('[data-mod-sky=""]');
    await page.click('#modSave');
    const mods = await customs(page);
    assert.equal(mods.length, 2);
    assert.notEqual(mods[1].id, mods[0].id);
    assert.deepEqual([mods[1].jump, mods[1].speed, mods[1].gravity, mods[1].size, mods[1].sky, mods[1].voxelBody, mods[1].emoji],
      [0.5, 0.5, 0.2, 0.4, null, false, '🚀']);
    assert.deepEqual(await active(page), ['corpobloquinhos', mods[0].id, mods[1].id]);
    assert.equal(await page.count('#modsGrid .mod-card'), 16);
    const last = await card(page, '');
    assert.equal(await page.text(last('.mod-fx')),
      '🦘 pulo ×0.5 · 🏃 velocidade ×0.5 · 🌙 gravidade ×0.2 · 📏 tamanho ×0.4 · 🍬 blocos de doces · 🍎 chuva de maçãs · 🌌 sempre noite · ⛏️ quebra rápido');
    assert.equal(await page.text(last('.mod-author')), 'por Vurelio');
    const eff = await page.evaluate(() => effMods);
    near(eff.jump, 2, 1e-9, 'jump 4 × 0.5');
    near(eff.size, 1, 1e-9, 'size 2.5 × 0.4');
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('tramontilia-mods-v1')));
    assert.deepEqual(stored.custom.map((m) => m.id), mods.map((m) => m.id));
  });
});

test('a 31st custom mod pushes out and switches off the oldest', async () => {
  const custom = Array.from({ length: 30 }, (_, i) => ({ id: 'custom-old' + i, name: 'Velho ' + i, custom: true }));
  const seed = seedStorage({
    'tramontilia-corpo-v26': '1',
    'tramontilia-mods-v1': JSON.stringify({ active: ['custom-old0', 'custom-old1'], custom }),
  });
  await withPanel(async (page) => {
    await page.fill('#modName', 'Novinho');
    await page.click('#modSave');
    const mods = await customs(page);
    assert.equal(mods.length, 30);
    assert.equal(mods[0].id, 'custom-old1');
    assert.equal(mods[29].name, 'Novinho');
    assert.deepEqual(await active(page), ['custom-old1', mods[29].id]);
    assert.equal(await page.evaluate(() => [...document.querySelectorAll('.mod-card')].filter((c) => c.textContent.includes('Velho 0')).length), 0);
  }, { initScript: seed });
});

test('codes: show, copy, install a built-in\'s code, install one code twice, refuse a bad code', async () => {
  await withPanel(async (page) => {
    await page.click('#modCopy');
    assert.equal(await text(page, 'modsMsg'), '📋 Toque em 📋 Código num mod primeiro!');

    await page.click('[data-mod-code="superpulo"]');
    const code = await page.inputValue('#modCodeOut');
    assert.equal(code, await page.evaluate(() => encodeModCode(findMod('superpulo'))));
    assert.equal(await text(page, 'modCodeLabel'), 'Código do mod 🦘 Super Pulo');
    assert.equal(await text(page, 'modsMsg'), '📋 Código do mod 🦘 Super Pulo gerado aqui embaixo. Aperte COPIAR CÓDIGO!');
    await page.click('#modCopy');
    await page.waitForFunction(() => $('modsMsg').textContent.startsWith('📋 Código copiado!'));
    assert.equal(await text(page, 'modsMsg'), '📋 Código copiado! Mande para os amigos colarem em Importar mod.');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), code);

    await page.fill('#modImport', code);
    await page.click('#modImportBtn');
    assert.deepEqual(await active(page), ['corpobloquinhos', 'superpulo']);
    assert.equal((await customs(page)).length, 0, 'a built-in\'s code adds no copy');
    assert.equal(await text(page, 'modsMsg'), '🎉 Mod instalado: 🦘 Super Pulo — já está LIGADO!');
    assert.equal(await page.inputValue('#modImport'), '');

    const friend = { name: 'Mod da Ana', emoji: '🐙', author: 'Ana', desc: 'Polvo!', jump: 1.5, speed: 1, gravity: 1, size: 1,
      sky: '#c8f2c0', blocks: null, apples: false, daylock: null, fastbreak: false, voxelBody: false, realistic: false };
    const friendCode = codeOf(friend);
    await page.fill('#modImport', friendCode);
    await page.click('#modImportBtn');
    const [ana] = await customs(page);
    assert.equal(ana.name, 'Mod da Ana');
    assert.equal(await text(page, 'toast'), '🎉 Mod instalado: Mod da Ana');
    await page.click(`[data-mod-toggle="${ana.id}"]`);
    assert.equal(await text(page, 'toast'), '🐙 Mod Mod da Ana desligado.');
    await page.fill('#modImport', '  ' + friendCode.replace(/(.{30})/g, '$1 ') + '  ');
    await page.focus('#modImport');
    await page.keyboard.press('Enter');
    assert.equal((await customs(page)).length, 1, 'the same code twice adds one mod');
    assert.deepEqual(await active(page), ['corpobloquinhos', 'superpulo', ana.id]);

    const before = await page.evaluate(() => JSON.stringify([activeModIds, customMods]));
    for (const bad of ['tramo1:' + friendCode.slice(7), 'TRAMO1:@@@', 'TRAMO1:' + 'A'.repeat(4001)]) {
      await page.fill('#modImport', bad);
      await page.click('#modImportBtn');
      assert.equal(await text(page, 'modsMsg'),
        '😅 Esse código não deu certo. Ele precisa começar com TRAMO1: — confira se copiou inteirinho!');
    }
    assert.equal(await page.evaluate(() => JSON.stringify([activeModIds, customMods])), before);
  }, { clipboard: true });
});

test('the message line and the code box come into view from a button far down the panel', async () => {
  await withPanel(async (page) => {
    // Whether the element shows inside the panel's scrolling box.
    const inView = (id) => page.evaluate((id) => {
      const el = $(id), box = el.closest('.craft-box').getBoundingClientRect(), r = el.getBoundingClientRect();
      return r.top >= box.top && r.bottom <= box.bottom;
    }, id);
    const last = await card(page, '');
    await page.click(last('[data-mod-code]'));
    assert.ok(await inView('modCodeOut'), 'the code box after 📋 Código on the last card');
    // A bad code at the bottom of the panel: the message line at its top shows.
    await page.fill('#modImport', 'TRAMO1:@@@');
    await page.click('#modImportBtn');
    assert.equal(await text(page, 'modsMsg'), '😅 Esse código não deu certo. Ele precisa começar com TRAMO1: — confira se copiou inteirinho!');
    assert.ok(await inView('modsMsg'), 'the message line after a bad code');
    await page.fill('#modImport', codeOf({ name: 'Lá de baixo', jump: 2 }));
    await page.click('#modImportBtn');
    assert.ok(await inView('modsMsg'), 'the message line after installing');
  });
});

test('switching, deleting, all off, and the block body button with the V key', async () => {
  await withPanel(async (page) => {
    await page.click('[data-mod-toggle="superpulo"]');
    assert.equal(await text(page, 'toast'), '🦘 Mod Super Pulo LIGADO!');
    assert.equal(await page.text('[data-mod-toggle="superpulo"]'), '✅ LIGADO');
    assert.equal(await page.count('.mod-card.on'), 2);
    assert.equal(await page.evaluate(() => $('modChips').textContent), '🧊 🦘');

    await page.fill('#modImport', codeOf({ name: 'Apagável', jump: 2 }));
    await page.click('#modImportBtn');
    const [mine] = await customs(page);
    assert.equal(await page.count('#modsGrid .mod-del'), 1);
    await page.click(`[data-mod-del="${mine.id}"]`);
    assert.equal(await text(page, 'modsMsg'), '🗑 Mod apagado.');
    assert.equal((await customs(page)).length, 0);
    assert.deepEqual(await active(page), ['corpobloquinhos', 'superpulo']);
    near(await page.evaluate(() => effMods.jump), 2.2, 1e-9, 'jump without the deleted mod');

    // Scatter with the key, then switch the block body off: gathered, no boat.
    // A hard landing at the start scatters the body for a moment, and its
    // end is announced: wait until the body stands whole on the ground.
    await page.click('#modsClose');
    await page.waitForFunction(() => player.onGround && voxelSplat === 0 && formNow === 'normal');
    await page.keyboard.press('KeyV');
    const scattered = await page.evaluate(() => ({
      on: voxelScattered, label: $('voxelBtn').textContent, cls: $('voxelBtn').className,
      pressed: $('voxelBtn').getAttribute('aria-pressed'), toast: $('toast').textContent,
    }));
    assert.deepEqual(scattered, { on: true, label: '🧊 JUNTAR', cls: 'show scattered', pressed: 'true',
      toast: '🧊 Desmanchou em bloquinhos! Na água: embaixo vira barco ⛵, no tronco vira pedacinhos!' });
    // The next step of the running game may announce the gathered body
    // again: the toast the key itself shows is the first one after it.
    await page.evaluate(() => {
      window.toasts = [];
      const real = toast;
      window.toast = (m, ms) => { window.toasts.push(m); real(m, ms); };
    });
    await page.keyboard.press('KeyV');
    assert.deepEqual(await page.evaluate(() => [voxelScattered, $('voxelBtn').textContent, window.toasts[0]]),
      [false, '🧊 DESMANCHAR', '🧍 Juntou tudo de novo!']);
    await page.keyboard.press('KeyV');
    await page.evaluate(() => { boatMode = true; });
    await page.keyboard.press('KeyN');
    await page.click('[data-mod-toggle="corpobloquinhos"]');
    assert.deepEqual(await page.evaluate(() => [voxelScattered, boatMode, $('voxelBtn').classList.contains('show')]),
      [false, false, false]);
    await page.keyboard.press('KeyV');
    assert.equal(await page.evaluate(() => voxelScattered), false, 'no scatter without the block body');

    // The day lock reaches the clock through the running game.
    await page.click('[data-mod-toggle="noiteeterna"]');
    await page.click('[data-mod-toggle="doces"]');
    await page.click('#modsClose');
    await page.waitForFunction(() => hour === 22);
    await page.keyboard.press('KeyN');
    await page.click('#modsOffAll');
    const off = await page.evaluate(() => ({
      active: activeModIds, eff: effMods, chips: $('modChips').style.display, status: $('modsStatus').textContent,
      msg: $('modsMsg').textContent, toast: $('toast').textContent, size: player.size,
    }));
    assert.deepEqual(off, {
      active: [],
      eff: { jump: 1, speed: 1, gravity: 1, size: 1, sky: null, blocks: null, daylock: null,
        apples: false, fastbreak: false, voxelBody: false, realistic: false },
      chips: 'none', status: 'Nenhum mod ligado. Toque em LIGAR num mod para brincar!',
      msg: '🧩 Todos os mods desligados. Pulo, velocidade, tamanho e cores voltaram ao normal!',
      toast: '🧩 Todos os mods desligados!', size: 1,
    });
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('tramontilia-mods-v1'))).active, []);
  });
});

test('a mod whose texts are markup shows them as text everywhere and runs nothing', async () => {
  const evil = {
    name: '<img src=x onerror=__pwn=1>', emoji: '<img/src=x>', author: '<b id=evilb>x</b>',
    desc: '<script>__pwn=3</script><img src=x onerror=__pwn=4>',
  };
  const storedId = '"><img src=x onerror=__pwn=5>';
  const seed = seedStorage({
    'tramontilia-corpo-v26': '1',
    'tramontilia-mods-v1': JSON.stringify({ active: [storedId], custom: [{ ...evil, id: storedId, custom: true }] }),
  });
  await withPanel(async (page) => {
    await page.fill('#modImport', codeOf({ ...evil, name: '<svg onload=__pwn=6>' }));
    await page.click('#modImportBtn');
    let inCard = await card(page, evil.name);
    assert.equal(await page.text(inCard('.mod-name')), evil.name);
    assert.equal(await page.text(inCard('.mod-emoji')), '🧩');
    assert.equal(await page.text(inCard('.mod-author')), 'por ' + evil.author);
    assert.equal(await page.text(inCard('.mod-desc')), evil.desc);
    await page.click(inCard('[data-mod-code]'));
    assert.equal(await text(page, 'modCodeLabel'), 'Código do mod 🧩 ' + evil.name);
    inCard = await card(page, evil.name);
    await page.click(inCard('.mod-toggle'));
    assert.equal(await text(page, 'toast'), '🧩 Mod ' + evil.name + ' desligado.');
    inCard = await card(page, evil.name);
    await page.click(inCard('.mod-toggle'));
    assert.match(await text(page, 'modsStatus'), /<img src=x onerror=__pwn=1>/);
    assert.equal(await page.evaluate(() => $('modChips').title), '<svg onload=__pwn=6>, ' + evil.name);
    await sleep(300);
    const dom = await page.evaluate(() => ({
      markup: document.querySelectorAll('#modsPanel img, #modsPanel svg, #modsPanel script, #evilb, #modChips *, #toast *').length,
      pwned: typeof window.__pwn,
    }));
    assert.deepEqual(dom, { markup: 0, pwned: 'undefined' });
    inCard = await card(page, evil.name);
    await page.click(inCard('.mod-del'));
    assert.deepEqual(await page.evaluate(() => customMods.map((m) => m.name)), ['<svg onload=__pwn=6>']);
  }, { initScript: seed });
});

eachEngine(test, 'the jump mod switched on in the panel makes the player jump higher', async (engine) => {
  await withGame(env, { engine, query: '?semwebgl=1', viewport: { width: 800, height: 600 } }, async (page) => {
    await flatArena(page);
    const jump = () => page.evaluate(() => {
      window.__tramo.setPos(72.5, 6, 72.5);
      player.onGround = true;
      let top = player.y;
      window.__tramo.step(1 / 60, false, true);
      for (let i = 0; i < 240; i++) { window.__tramo.step(1 / 60); top = Math.max(top, player.y); }
      return top - 6;
    });
    const plain = await jump();
    near(plain, 1.6, 0.02, 'a plain jump');
    await page.click('#modsBtnStart');
    await page.click('[data-mod-toggle="superpulo"]');
    await page.click('#modsClose');
    const high = await jump();
    near(high, (8.9 * 2.2 ** 0.72) ** 2 / 52, 0.15, 'the super jump');
    assert.ok(high > 2.8 * plain, `${high} is not far above ${plain}`);
  });
});
