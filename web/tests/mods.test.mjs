// The mod model on the page: the built-in mods on their cards, the merge of
// switched-on mods into the shared effects, and what storage holds and
// gives back (first load, caps, damaged data). Validation and share codes
// are in mods.rules.test.mjs.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, openGame } from './harness.mjs';

const env = useGame(test);

// A page with its mods as stored (nothing stored: the first load's).
const modsPage = ({ initScript } = {}) => openGame(env, { initScripts: initScript ? [initScript] : [] });

async function clearMods(page) {
  await page.evaluate(() => {
    clearActiveMods();
    customMods = [];
    hostWorldMods = null;
    mp.role = null;
    applyModEffects(true);
  });
}

// The fourteen built-in mods as the game describes them; every field not
// listed has its default.
const BUILTINS = [
  ['superpulo', 'Super Pulo', '🦘', 'Tramontília', 'Pula bem alto, igual a um canguru!', { jump: 2.2 }],
  ['corremuito', 'Corre Muito', '🏃', 'Tramontília', 'Corre rapidinho pelo mundo todo!', { speed: 2 }],
  ['lua', 'Gravidade da Lua', '🌙', 'Tramontília', 'Flutua devagarzinho, igual astronauta.', { gravity: 0.35 }],
  ['chuva', 'Chuva de Maçãs', '🍎', 'Tramontília', 'Maçãs caem do céu perto de você!', { apples: true }],
  ['diaeterno', 'Dia Eterno', '☀️', 'Tramontília', 'O sol nunca vai embora.', { daylock: 'day' }],
  ['noiteeterna', 'Noite Eterna', '🌌', 'Tramontília', 'Noite com estrelas para sempre.', { daylock: 'night' }],
  ['arcoiris', 'Blocos Arco-Íris', '🌈', 'Tramontília', 'Os blocos mudam de cor sem parar!', { blocks: 'rainbow' }],
  ['formiguinha', 'Formiguinha', '🐜', 'Tramontília', 'Você fica bem pequenininho.', { size: 0.45 }],
  ['gigante', 'Gigante', '🦖', 'Tramontília', 'Você fica gigante, maior que a casinha!', { size: 2 }],
  ['quebratudo', 'Quebra Tudo Rápido', '⛏️', 'Tramontília', 'Quebra qualquer bloco num toque só.', { fastbreak: true }],
  ['doces', 'Mundo de Doces', '🍬', 'Tramontília', 'Céu rosinha e blocos de bala e chiclete.', { sky: '#ffd6ec', blocks: 'candy' }],
  ['frutinhas', 'Mod das Frutinhas', '🍓', 'Tavu', 'Pulo de morango, mundo de doces e chuva de maçãs!',
    { jump: 1.6, speed: 1.2, gravity: 0.8, size: 0.85, sky: '#ffb7d5', blocks: 'candy', apples: true }],
  ['corpobloquinhos', 'Mod Corpo de Bloquinhos', '🧊', 'Tavu',
    'Seu corpo vira bloquinhos: espirra na queda, desmancha, e na água vira barco!', { voxelBody: true }],
  ['testesuperrealista', 'Teste Super Realista', '✨', 'Vurelio',
    'Deixa tudo super realista: sombras do sol, brilho na água, cores vivas e folhas balançando!', { realistic: true }],
];
const MOD_DEFAULTS = { jump: 1, speed: 1, gravity: 1, size: 1, sky: null, blocks: null, apples: false, daylock: null,
  fastbreak: false, voxelBody: false, realistic: false };

test('the built-in mods keep their whole texts and effects, on the card and through their code', async () => {
  const page = await modsPage();
  const got = await page.evaluate(() => BUILTIN_MODS.map((m) => ({ ...m })));
  assert.deepEqual(got, BUILTINS.map(([id, name, emoji, author, desc, effects]) =>
    ({ id, name, emoji, author, desc, ...MOD_DEFAULTS, ...effects })));
  // The longest description (91 characters) keeps its "!" everywhere.
  const long = BUILTINS.at(-1)[4];
  assert.equal(long.length, 91);
  const r = await page.evaluate(() => {
    openMods();
    const card = [...document.querySelectorAll('#modsGrid .mod-card')].find((c) => c.textContent.includes('Teste Super Realista'));
    const code = encodeModCode(findMod('testesuperrealista'));
    const count = customMods.length;
    installModsFromData([decodeModCode(code)]);
    return { card: card.textContent, exported: modExportData(findMod('testesuperrealista')).desc, copies: customMods.length - count };
  });
  assert.ok(r.card.includes(long), 'the card');
  assert.equal(r.exported, long, 'the code and the files');
  assert.equal(r.copies, 0, 'its code, installed, is the built-in itself');
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

test('switched-on mods merge in switch-on order, a host sets a guest\'s world, and the products are clamped', async () => {
  const page = await modsPage();
  await clearMods(page);
  const cases = [
    ['jumps multiply', ['superpulo', 'frutinhas'], [], null, { jump: 3.52, apples: true }],
    ['a big size is clamped', ['gigante', 'big'], [{ id: 'big', name: 'Grandão', size: 2.5 }], null, { size: 2.6 }],
    ['small sizes and gravities are clamped', ['formiguinha', 'lua', 'tiny'], [{ id: 'tiny', name: 'Mini', size: 0.4, gravity: 0.2 }],
      null, { size: 0.35, gravity: 0.15 }],
    ['the sky switched on last wins', ['frutinhas', 'doces'], [], null, { sky: '#ffd6ec', blocks: 'candy' }],
    ['in the other order', ['doces', 'frutinhas'], [], null, { sky: '#ffb7d5' }],
    ['an unknown id changes nothing', ['sumiu'], [], null, { jump: 1, sky: null, voxelBody: false }],
    ['a guest takes the host\'s world but keeps its own body', ['doces', 'superpulo', 'quebratudo', 'corpobloquinhos'], [],
      { sky: null, blocks: null, daylock: 'night', apples: true, realistic: true },
      { sky: null, blocks: null, daylock: 'night', apples: true, realistic: true, jump: 2.2, fastbreak: true, voxelBody: true }],
  ];
  for (const [what, ids, customs, host, expected] of cases) {
    const eff = await page.evaluate(({ ids, customs, host }) => {
      clearActiveMods();
      customMods = customs.map((c) => Object.assign({ id: c.id }, normalizeModData(c), { custom: true }));
      for (const id of ids) setModActive(id, true);
      mp.role = host ? 'guest' : null;
      setHostWorldEffects(host);
      return { eff: effMods, size: player.size };
    }, { ids, customs, host });
    for (const [k, v] of Object.entries(expected)) {
      if (typeof v === 'number') assert.ok(Math.abs(eff.eff[k] - v) < 1e-9, `${what}: ${k} ${eff.eff[k]} ≠ ${v}`);
      else assert.deepEqual(eff.eff[k], v, `${what}: ${k}`);
    }
    assert.equal(eff.size, eff.eff.size, `${what}: the player takes the merged size`);
  }
  // Host effects count only while the page is a guest, and are validated.
  const outside = await page.evaluate(() => {
    clearActiveMods();
    setModActive('doces', true);
    mp.role = null;
    setHostWorldEffects({ sky: '#000000' });
    const notGuest = effMods.sky;
    mp.role = 'guest';
    setHostWorldEffects({ sky: 'url(x)', blocks: 'lava', daylock: 1, apples: 'true', realistic: 1 });
    const bad = { ...effMods };
    setHostWorldEffects('nada');
    return { notGuest, bad, none: effMods.sky };
  });
  assert.equal(outside.notGuest, '#ffd6ec');
  assert.deepEqual([outside.bad.sky, outside.bad.blocks, outside.bad.daylock, outside.bad.apples, outside.bad.realistic],
    [null, null, null, false, false]);
  assert.equal(outside.none, '#ffd6ec', 'no host record: the own effects');
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

test('the first load switches the block body on once; switching it off survives a reload', async () => {
  const page = await modsPage();
  const first = await page.evaluate(() => ({
    auto: localStorage.getItem('tramontilia-corpo-v26'), active: activeModIds.slice(), voxel: effMods.voxelBody,
    stored: JSON.parse(localStorage.getItem('tramontilia-mods-v1')), button: $('voxelBtn').classList.contains('show'),
    chips: $('modChips').textContent, chipsShown: $('modChips').style.display !== 'none', chipsTitle: $('modChips').title,
  }));
  assert.deepEqual(first, { auto: '1', active: ['corpobloquinhos'], voxel: true,
    stored: { active: ['corpobloquinhos'], custom: [] }, button: true, chips: '🧊', chipsShown: true, chipsTitle: 'Mod Corpo de Bloquinhos' });
  await page.click('#modsBtnStart');
  await page.click('[data-mod-toggle="corpobloquinhos"]');
  assert.equal(await page.evaluate(() => effMods.voxelBody), false);
  await page.reload();
  const after = await page.evaluate(() => ({
    active: activeModIds.slice(), voxel: effMods.voxelBody, button: $('voxelBtn').classList.contains('show'),
    chipsShown: $('modChips').style.display !== 'none',
  }));
  assert.deepEqual(after, { active: [], voxel: false, button: false, chipsShown: false });
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

// Seeds storage once per tab (a reload keeps what the page wrote since).
function seedStorage(items) {
  return `(() => {
    if (location.protocol !== 'http:' || sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    const items = ${JSON.stringify(items)};
    for (const k of Object.keys(items)) localStorage.setItem(k, items[k]);
  })()`;
}

test('stored data with 35 custom mods loads the first 30 and keeps only known switched-on ids', async () => {
  const custom = Array.from({ length: 35 }, (_, i) => ({ id: 'custom-' + i, name: 'Mod ' + i, jump: 1 + i / 100, custom: true }));
  const active = ['custom-0', 'custom-33', 'superpulo', 'sumiu', 'custom-29', 'superpulo'];
  const page = await modsPage({ initScript: seedStorage({
    'tramontilia-corpo-v26': '1',
    'tramontilia-mods-v1': JSON.stringify({ active, custom }),
  }) });
  const got = await page.evaluate(() => ({
    ids: customMods.map((m) => m.id), active: activeModIds.slice(), stored: JSON.parse(localStorage.getItem('tramontilia-mods-v1')),
    cards: null,
  }));
  assert.deepEqual(got.ids, custom.slice(0, 30).map((m) => m.id));
  assert.deepEqual(got.active, ['custom-0', 'superpulo', 'custom-29']);
  assert.deepEqual(got.stored.active, got.active, 'the cleaned state is written back');
  assert.equal(got.stored.custom.length, 30);
  assert.deepEqual(Object.keys(got.stored.custom[0]), ['id', 'name', 'emoji', 'author', 'desc', 'jump', 'speed', 'gravity',
    'size', 'sky', 'blocks', 'apples', 'daylock', 'fastbreak', 'voxelBody', 'realistic', 'custom']);
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

test('damaged stored mods load what they can and never show the error box', async () => {
  const huge = 'x'.repeat(200000);
  // Start-up itself with damaged data.
  for (const stored of ['{"active":["superpulo"', '[1,2,3]']) {
    const page = await modsPage({ initScript: seedStorage({ 'tramontilia-mods-v1': stored }) });
    const got = await page.evaluate(() => ({ active: activeModIds.slice(), err: $('errBox').style.display === 'block', loaded: !!effMods }));
    assert.deepEqual(got, { active: ['corpobloquinhos'], err: false, loaded: true }, stored);
    assert.deepEqual(page.errors.map(String), []);
    await page.close();
  }
  const page = await modsPage();
  const cases = [
    ['malformed JSON', '{"custom":[{"id":"a","name":"A"}', [], []],
    ['an array', '[{"id":"a","name":"A"}]', [], []],
    ['null', 'null', [], []],
    ['a text', '"superpulo"', [], []],
    ['wrong types for the lists', '{"active":"superpulo","custom":{"id":"a","name":"A"}}', [], []],
    ['entries of wrong types are dropped', JSON.stringify({
      active: [5, null, { id: 'superpulo' }, 'superpulo', 'superpulo', '7'],
      custom: [null, 5, 'x', [], { name: 5, id: 'n' }, { id: 7, name: 'Sete' }, { id: '', name: 'Vazio' }, { name: 'Sem id' },
        { id: 'superpulo', name: 'Falso Pulo', jump: 4 }],
    }), ['superpulo', '7'], ['7', 'superpulo']],
    ['huge strings are cut', JSON.stringify({ active: [huge], custom: [{ id: huge, name: huge, emoji: huge, author: huge, desc: huge, sky: huge }] }),
      [], ['x'.repeat(40)]],
  ];
  for (const [what, stored, active, ids] of cases) {
    const got = await page.evaluate((stored) => {
      clearActiveMods();
      customMods = [];
      localStorage.setItem('tramontilia-mods-v1', stored);
      loadMods();
      return { active: activeModIds.slice(), ids: customMods.map((m) => m.id), mods: customMods,
        found: findMod('superpulo').name, err: $('errBox').style.display === 'block' };
    }, stored);
    assert.deepEqual(got.active, active, what);
    assert.deepEqual(got.ids, ids, what);
    assert.equal(got.found, 'Super Pulo', `${what}: a built-in's id finds the built-in`);
    assert.equal(got.err, false, what);
    for (const m of got.mods) {
      assert.ok(m.name.length <= 28 && m.emoji.length <= 8 && m.author.length <= 20 && m.desc.length <= 90, what);
      assert.equal(m.custom, true);
    }
  }
  // Storage that throws: loading ends silently and saving is ignored.
  const blocked = await page.evaluate(() => {
    const get = Storage.prototype.getItem, set = Storage.prototype.setItem;
    Storage.prototype.getItem = () => { throw new Error('bloqueado'); };
    Storage.prototype.setItem = () => { throw new Error('bloqueado'); };
    try {
      clearActiveMods();
      loadMods();
      setModActive('lua', true);
      saveMods();
      return activeModIds.slice();
    } finally {
      Storage.prototype.getItem = get;
      Storage.prototype.setItem = set;
    }
  });
  assert.deepEqual(blocked, ['lua']);
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});
