// Mod files: .mcpack, .jar and .mcaddon written by the page and checked by a
// standard ZIP reader; archives made by a standard tool installed through
// the file picker; every read limit and error; the crafted archive that
// would inflate without end; the script bridges.
import test from 'node:test';
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { useGame, openGame, eachEngine } from './harness.mjs';
import { toolZip, toolRead, toolMcpack, rawZip, modJson, nestedBomb } from './zip-fixtures.mjs';

const env = useGame(test);

const MSG = {
  notMod: '😅 Esse arquivo não é um mod do Tramontília. Escolha um arquivo .mcpack, .mcaddon ou .jar baixado do site!',
  tooBig: '😅 Esse arquivo é grande demais para ser um mod do Tramontília!',
  foreignJar: 'Esse .jar é de outro jogo 😅 Para o Tramontília, o arquivo precisa ter o mod dentro (tramontilia_mod.json). Baixe os mods no site do Tramontília!',
  noMod: '😅 Não achei nenhum mod do Tramontília dentro desse arquivo. Baixe os mods no site do Tramontília e tente de novo!',
  noDeflate: '😢 Este aparelho não conseguiu abrir o arquivo do mod. Tente instalar pelo código TRAMO1: aqui embaixo!',
  broken: '😢 Esse arquivo não deu certo — parece que ele está quebrado ou não é um mod. Baixe de novo no site do Tramontília e tente outra vez!',
};
const UUID4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

// A game with the mods panel open; __b64 turns Base64 back into bytes.
async function modsPage({ initScript, engine } = {}) {
  const page = await openGame(env, { engine, initScripts: initScript ? [initScript] : [] });
  await page.evaluate(() => {
    openMods();
    window.__b64 = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
  });
  return page;
}

// Chooses the file in the panel's file picker and waits for the outcome.
async function install(page, name, buffer) {
  await page.evaluate(() => { $('modsMsg').textContent = ''; });
  await page.chooseFile('#modFile', { name, bytes: buffer });
  await page.waitForFunction(() => { const t = $('modsMsg').textContent; return t && !t.startsWith('📥 Abrindo'); });
  return page.evaluate(() => ({
    msg: $('modsMsg').textContent,
    toast: $('toast').textContent,
    custom: customMods.map((m) => m.name),
    on: activeMods().map((m) => m.name),
  }));
}

// Mods found in the bytes, or the error code that stopped the reading.
function collect(page, buffer) {
  return page.evaluate(async (b64) => {
    try {
      return { mods: (await collectModsFromZip(window.__b64(b64), 0)).map((m) => m.name) };
    } catch (err) {
      return { code: err.code || String(err), fatal: !!err.fatal };
    }
  }, Buffer.from(buffer).toString('base64'));
}

test('exported .mcpack, .jar and .mcaddon files pass a standard ZIP check and read back as the exported mod', async () => {
  const page = await modsPage();
  const expected = await page.evaluate(() => JSON.stringify(modExportData(findMod('frutinhas')), null, 2));
  const desc = await page.evaluate(() => findMod('frutinhas').desc);

  // With no mod chosen yet the built-in Mod das Frutinhas goes out.
  const pack = await page.download('[data-mod-export-format="mcpack"]');
  assert.equal(pack.name, 'ModDasFrutinhas.mcpack');
  assert.deepEqual(await page.evaluate(() => [$('modsMsg').textContent, $('toast').textContent]), [
    '📤 Arquivo ModDasFrutinhas.mcpack baixado! Mande para os amigos (ou poste no site): eles instalam em MODS → 📥 Instalar mod do arquivo.',
    '📤 ModDasFrutinhas.mcpack baixado!',
  ]);
  const z = toolRead(pack.bytes);
  assert.equal(z.bad, null, 'every CRC matches');
  assert.deepEqual(z.entries.map((e) => e.name), ['manifest.json', 'tramontilia_mod.json']);
  for (const e of z.entries) {
    assert.deepEqual([e.method, e.flags, e.date, e.made, e.needs], [0, 0x800, [1980, 1, 1, 0, 0, 0], 20, 20], e.name);
  }
  assert.equal(z.entries[1].text, expected);
  const manifest = JSON.parse(z.entries[0].text);
  assert.equal(z.entries[0].text, JSON.stringify(manifest, null, 2));
  assert.deepEqual({ ...manifest, header: { ...manifest.header, uuid: 'u' }, modules: [{ ...manifest.modules[0], uuid: 'u' }] }, {
    format_version: 2,
    header: { name: 'Mod das Frutinhas', description: desc, uuid: 'u', version: [1, 0, 0] },
    modules: [{ type: 'data', uuid: 'u', version: [1, 0, 0] }],
  });
  assert.match(manifest.header.uuid, UUID4);
  assert.match(manifest.modules[0].uuid, UUID4);
  assert.notEqual(manifest.header.uuid, manifest.modules[0].uuid);
  assert.deepEqual(await collect(page, pack.bytes), { mods: ['Mod das Frutinhas'] });
  const back = await page.evaluate(async (b64) => JSON.stringify((await collectModsFromZip(window.__b64(b64), 0))[0], null, 2),
    pack.bytes.toString('base64'));
  assert.equal(back, expected, 'read back field for field');

  // A chosen mod, as .jar and .mcaddon.
  await page.evaluate(() => installModsFromData([{ name: 'Árvore Mágica!', emoji: '🌳', jump: 2 }]));
  await page.click('[data-mod-file^="custom-"]');
  assert.equal(await page.text('#modExportLabel'), '📤 Exportar 🌳 Árvore Mágica! em arquivo — escolha o formato:');
  const jar = await page.download('[data-mod-export-format="jar"]');
  assert.equal(jar.name, 'ArvoreMagica.jar');
  const j = toolRead(jar.bytes);
  assert.equal(j.bad, null);
  assert.deepEqual(j.entries.map((e) => e.name), ['META-INF/MANIFEST.MF', 'manifest.json', 'tramontilia_mod.json']);
  assert.equal(j.entries[0].text, 'Manifest-Version: 1.0\nCreated-By: Tramontília\n');
  assert.equal(JSON.parse(j.entries[1].text).header.description, 'Mod do Tramontília', 'an empty description');
  assert.notEqual(JSON.parse(j.entries[1].text).header.uuid, manifest.header.uuid, 'fresh UUIDs on every export');
  const addon = await page.download('[data-mod-export-format="mcaddon"]');
  assert.equal(addon.name, 'ArvoreMagica.mcaddon');
  const a = toolRead(addon.bytes);
  assert.deepEqual([a.bad, a.entries.map((e) => e.name)], [null, ['ArvoreMagica.mcpack']]);
  assert.deepEqual(await collect(page, addon.bytes), { mods: ['Árvore Mágica!'] });
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

test('the bundle holds the custom mods, else the switched-on ones, else nothing is made', async () => {
  const page = await modsPage();
  // A first visit switches the block body mod on.
  const one = await page.download('#modBundleBtn');
  assert.equal(one.name, 'ModsDoTramontilia.mcaddon');
  assert.deepEqual(toolRead(one.bytes).entries.map((e) => e.name), ['ModCorpoDeBloquinhos.mcpack']);
  assert.equal(await page.text('#modsMsg'),
    '📦 ModsDoTramontilia.mcaddon baixado com 1 mod dentro! Quem instalar pega todos de uma vez.');
  await page.click('#modsOffAll');
  await page.click('#modBundleBtn');
  assert.equal(await page.text('#modsMsg'), '📦 Crie um mod seu (ou ligue algum mod) primeiro, aí eu junto tudo num .mcaddon!');
  await page.evaluate(() => installModsFromData([{ name: 'Pulo Alto', jump: 3 }, { name: 'Nanico', size: 0.5 }]));
  const two = await page.download('#modBundleBtn');
  const z = toolRead(two.bytes);
  assert.deepEqual([z.bad, z.entries.map((e) => e.name)], [null, ['PuloAlto.mcpack', 'Nanico.mcpack']]);
  assert.match(await page.text('#modsMsg'), /com 2 mods dentro!/);
  assert.equal(await page.text('#toast'), '📦 .mcaddon baixado!');
  assert.deepEqual(await collect(page, two.bytes), { mods: ['Pulo Alto', 'Nanico'] });
  await page.close();
});

test('file base names drop accents and symbols and join the words', async () => {
  const page = await modsPage();
  const cases = [
    ['Mod das Frutinhas', 'ModDasFrutinhas'],
    ['Árvore Mágica!', 'ArvoreMagica'],
    ['!!! ✨ ???', 'ModTramontilia'],
    ['', 'Mod'],                       // no name at all reads as "Mod"
    ['meu mod 2 do JOÃO', 'MeuMod2DoJOAO'],
    ['ação_rápida-já', 'AcaoRapidaJa'],
    ['a'.repeat(28) + ' ' + 'b'.repeat(20), 'A' + 'a'.repeat(27) + 'B' + 'b'.repeat(11)],
  ];
  const got = await page.evaluate((names) => names.map((n) => modFileBaseName({ name: n })), cases.map((c) => c[0]));
  assert.deepEqual(got, cases.map((c) => c[1]));
  await page.close();
});

eachEngine(test, 'archives from a standard tool install: deflated entries, a comment, folders, __MACOSX and mods folders', async (engine) => {
  const page = await modsPage({ engine });
  const zip = toolZip([
    { name: 'pack/' },
    { name: 'pack/deep/tramontilia_mod.json', data: modJson('Mod Fundo'), deflate: true },
    { name: '__MACOSX/pack/deep/tramontilia_mod.json', data: modJson('Mod Mac') },
    { name: 'pack/mods/Meu.json', data: modJson('Mod Pasta'), deflate: true },
    { name: 'pack/MODS/Outro.JSON', data: modJson('Mod Maiusculo') },
    { name: 'pack\\mods\\Win.json', data: modJson('Mod Windows') },
    { name: 'pack/mods/manifest.json', data: modJson('Mod Manifesto') },
    { name: 'pack/mods/sub/x.json', data: modJson('Mod Fundo Demais') },
    { name: 'pack/mods/quebrado.json', data: '{"name": "Mod Quebrado", ' },
    { name: 'pack/mods/sem-nome.json', data: '{"jump": 2}' },
    { name: 'pack/mods/Repetido.json', data: modJson('Mod Pasta') },
    { name: 'README.txt', data: 'leia-me' },
  ], 'x'.repeat(100));
  const r = await install(page, 'pacote.mcpack', zip);
  const names = ['Mod Fundo', 'Mod Pasta', 'Mod Maiusculo', 'Mod Windows'];
  assert.equal(r.msg, '🎉 4 mods instalados: ' + names.map((n) => '🧩 ' + n).join(' · ') + ' 🎉 — já estão LIGADOS!');
  assert.equal(r.toast, '🎉 Mod instalado: 🧩 Mod Fundo e mais 3 🎉');
  assert.deepEqual(r.custom, names);
  for (const n of names) assert.ok(r.on.includes(n), n + ' is on');
  // The same file again adds nothing new.
  const again = await install(page, 'pacote.mcpack', zip);
  assert.deepEqual(again.custom, names);
  // One mod: the single-mod message.
  const single = await install(page, 'Um.MCPACK', toolMcpack('Mod Sozinho'));
  assert.equal(single.msg, '🎉 Mod instalado: 🧩 Mod Sozinho 🎉 — já está LIGADO!');
  assert.equal(single.toast, '🎉 Mod instalado: 🧩 Mod Sozinho 🎉');
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

test('a .mcaddon opens .mcpack files nested three deep, not four, and installs equal mods once', async () => {
  const page = await modsPage();
  const four = toolZip([{ name: 'x.mcpack', data: toolMcpack('Mod Quatro'), deflate: true }]);
  const two = toolZip([
    { name: 'three.mcpack', data: toolMcpack('Mod Tres'), deflate: true },
    { name: 'four.mcaddon', data: four },
  ]);
  const one = toolZip([{ name: 'two.mcaddon', data: two, deflate: true }]);
  const outer = toolZip([
    { name: 'one.mcaddon', data: one },
    { name: 'a.mcpack', data: toolMcpack('Mod Igual') },
    { name: 'b.mcpack', data: toolMcpack('Mod Igual', {}, { deflate: false }) },
    { name: 'nested.jar', data: toolMcpack('Mod Jar') },
  ]);
  const r = await install(page, 'tudo.mcaddon', outer);
  assert.deepEqual(r.custom, ['Mod Tres', 'Mod Igual', 'Mod Jar']);
  await page.close();
});

test('each read limit and fault stops with its code', async () => {
  const page = await modsPage();
  const mod = { name: 'tramontilia_mod.json', data: modJson('Mod Ok') };
  const small = (i) => ({ name: `f${i}.txt`, data: 'x' });
  const zeros3 = deflateRawSync(Buffer.alloc(3 * 1024 * 1024));
  const good = rawZip([mod]);
  // The one entry's data starts after its local header and name; withSize
  // gives a copy whose directory says the data is n bytes long.
  const dataStart = 30 + mod.name.length;
  const withSize = (zip, n) => {
    const b = Buffer.from(zip);
    b.writeUInt32LE(n, zip.indexOf(Buffer.from([0x50, 0x4b, 1, 2])) + 20);
    return b;
  };
  const cases = [
    ['21 bytes', Buffer.alloc(21), 'zip-pequeno'],
    ['a 100-byte comment', rawZip([mod], { comment: 'c'.repeat(100) }), ['Mod Ok']],
    ['a comment length that misses the end', rawZip([mod], { comment: 'c'.repeat(100), commentLength: 99 }), 'nao-e-zip'],
    ['no end record', good.subarray(0, good.length - 1), 'nao-e-zip'],
    ['100 entries', rawZip([mod, ...Array.from({ length: 99 }, (_, i) => small(i))]), ['Mod Ok']],
    ['101 entries', rawZip([mod, ...Array.from({ length: 100 }, (_, i) => small(i))]), 'zip-estranho'],
    ['a directory offset outside the file', (() => { const b = Buffer.from(good); b.writeUInt32LE(b.length + 5, b.length - 6); return b; })(), 'zip-estranho'],
    ['a broken directory header', (() => { const b = Buffer.from(good); b[good.indexOf(Buffer.from([0x50, 0x4b, 1, 2]))] = 0; return b; })(), 'zip-quebrado'],
    ['a local header outside the file', (() => {
      const b = Buffer.from(good); b.writeUInt32LE(b.length, good.indexOf(Buffer.from([0x50, 0x4b, 1, 2])) + 42); return b;
    })(), 'zip-quebrado'],
    ['data running one byte past the end', withSize(good, good.length - dataStart + 1), 'zip-quebrado'],
    ['an entry declaring 3 MiB', rawZip([{ name: 'tramontilia_mod.json', data: zeros3, method: 8, declared: 3 * 1024 * 1024 }]), 'zip-grande'],
    ['9 MiB declared in all', rawZip(Array.from({ length: 9 }, (_, i) => ({ name: `m${i}`, data: 'x', declared: 1024 * 1024 }))), 'zip-grande'],
    // Faults inside one entry only skip it.
    ['an entry inflating past 2 MiB', rawZip([{ name: 'tramontilia_mod.json', data: zeros3, method: 8, declared: 100 }]), []],
    ['an unknown method', rawZip([{ ...mod, method: 12 }]), []],
    ['bad deflate data', rawZip([{ ...mod, method: 8 }]), []],
    ['data reaching just to the end (the directory read as its text)', withSize(good, good.length - dataStart), []],
  ];
  for (const [what, bytes, want] of cases) {
    const got = await collect(page, bytes);
    assert.deepEqual(got, Array.isArray(want) ? { mods: want } : { code: want, fatal: false }, what);
  }
  const entryCodes = await page.evaluate(async ([a, b]) => {
    const code = async (b64) => { try { await entryBytes(zipEntries(window.__b64(b64))[0]); return 'ok'; } catch (e) { return e.code; } };
    return [await code(a), await code(b)];
  }, [cases[12][1].toString('base64'), cases[13][1].toString('base64')]);
  assert.deepEqual(entryCodes, ['zip-grande', 'zip-metodo']);
  await page.close();
});

test('files are refused by extension, size and content with their messages, and nothing is installed', async () => {
  const page = await modsPage();
  const before = await page.evaluate(() => [customMods.length, activeModIds.slice()]);
  const cases = [
    ['mod.zip', toolMcpack('Mod Zip'), MSG.notMod],
    ['semextensao', toolMcpack('Mod Zip'), MSG.notMod],
    ['grande.mcpack', Buffer.alloc(8 * 1024 * 1024 + 1), MSG.tooBig],
    ['lixo.mcpack', Buffer.from('isto não é um zip de verdade, só texto'), MSG.broken],
    ['outro.jar', toolZip([{ name: 'META-INF/MANIFEST.MF', data: 'Manifest-Version: 1.0\n' }, { name: 'a/B.class', data: 'x' }]), MSG.foreignJar],
    ['vazio.mcaddon', toolZip([{ name: 'manifest.json', data: '{}' }]), MSG.noMod],
  ];
  for (const [name, bytes, msg] of cases) {
    const r = await install(page, name, bytes);
    assert.equal(r.msg, msg, name);
  }
  assert.deepEqual(await page.evaluate(() => [customMods.length, activeModIds.slice()]), before);
  await page.close();
});

test('an import beyond the room for 30 mods of the player\'s own leaves the rest out, says how many, and pushes none out', async () => {
  const own = Array.from({ length: 5 }, (_, i) => ({ id: 'custom-meu' + i, name: 'Meu ' + i, custom: true }));
  const initScript = (own) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('tramontilia-mods-v1', JSON.stringify({ active: [], custom: own }));
    }
  };
  const page = await modsPage({ initScript: [initScript, own] });
  const many = (n, from) => toolZip(Array.from({ length: n }, (_, i) => ({ name: `m${i}.mcpack`, data: toolMcpack('Novo ' + (from + i)) })));
  // A built-in mod's equal takes no room.
  const superPulo = toolMcpack('Super Pulo', { emoji: '🦘', author: 'Tramontília', desc: 'Pula bem alto, igual a um canguru!', jump: 2.2 });
  const r = await install(page, 'muitos.mcaddon', toolZip([{ name: 'pulo.mcpack', data: superPulo }, { name: 'novos.mcaddon', data: many(40, 0) }]));
  assert.equal(r.custom.length, 30);
  assert.deepEqual(r.custom.slice(0, 5), own.map((m) => m.name), 'the player\'s own mods stay');
  assert.equal(r.custom[29], 'Novo 24');
  assert.ok(r.on.includes('Super Pulo') && r.on.includes('Novo 24') && !r.on.includes('Novo 25'));
  assert.match(r.msg, /^🎉 26 mods instalados: 🦘 Super Pulo · 🧩 Novo 0 · .* 🧩 Novo 24 🎉 — já estão LIGADOS! ⚠️ 15 ficaram de fora: cabem só 30 mods seus\. Apague algum para instalar mais\.$/);
  assert.equal(r.toast, '🎉 26 mods instalados, ⚠️ 15 ficaram de fora 🎉');

  // Full: nothing more gets in, from a file or a code, and the code stays in the field.
  const full = '😅 Não cabe mais nenhum mod seu: o máximo é 30. Apague algum e tente de novo!';
  assert.equal((await install(page, 'mais.mcaddon', many(2, 100))).msg, full);
  const code = await page.evaluate(() => encodeModCode(Object.assign({}, customMods[0], { name: 'Outro' })));
  await page.fill('#modImport', code);
  await page.click('#modImportBtn');
  assert.deepEqual(await page.evaluate(() => [$('modsMsg').textContent, $('modImport').value, customMods.length]), [full, code, 30]);

  // The code field holds no more than a code can be.
  await page.fill('#modImport', 'TRAMO1:' + 'A'.repeat(1024 * 1024));
  assert.equal((await page.inputValue('#modImport')).length, 4007);
  await page.close();
});

test('without raw-deflate support a deflated mod gives the device message while a stored one installs', async () => {
  // An older browser: a decompression stream without the raw format.
  const initScript = () => {
    const Real = window.DecompressionStream;
    window.DecompressionStream = function (format) {
      if (format === 'deflate-raw') throw new TypeError('unsupported');
      return new Real(format);
    };
  };
  const page = await modsPage({ initScript });
  const r = await install(page, 'd.mcpack', toolMcpack('Mod Deflate'));
  assert.equal(r.msg, MSG.noDeflate);
  // Even nested and after a good mod, it ends the import.
  const nested = toolZip([{ name: 'ok.mcpack', data: toolMcpack('Mod Guardado', {}, { deflate: false }) },
    { name: 'd.mcpack', data: toolMcpack('Mod Deflate') }]);
  assert.equal((await install(page, 'n.mcaddon', nested)).msg, MSG.noDeflate);
  const stored = await install(page, 's.mcpack', toolMcpack('Mod Guardado', {}, { deflate: false }));
  assert.deepEqual(stored.custom, ['Mod Guardado']);
  await page.close();
});

test('a crafted file whose entries share data across three levels ends with the broken-file message', async () => {
  const page = await modsPage();
  const bomb = nestedBomb();
  assert.ok(bomb.length < 64 * 1024, `${bomb.length} bytes`);
  // Every archive in it keeps the per-archive limits.
  assert.equal(await page.evaluate((b64) => zipEntries(window.__b64(b64)).length, bomb.toString('base64')), 100);
  assert.deepEqual(await collect(page, bomb), { code: 'zip-grande', fatal: true });
  const r = await install(page, 'bomba.mcaddon', bomb);
  assert.equal(r.msg, MSG.broken);
  assert.deepEqual(r.custom, []);
  // A second bomb beside a good mod: still nothing installed.
  const mixed = toolZip([{ name: 'bom.mcpack', data: toolMcpack('Mod Bom') }, { name: 'bomba.mcaddon', data: bomb }]);
  assert.deepEqual((await install(page, 'misto.mcaddon', mixed)).custom, []);
  await page.close();
});

test('a mod whose name holds markup shows as text after import and export', async () => {
  const page = await modsPage();
  const name = '<img src=x onerror=p=1>';
  const r = await install(page, 'x.mcpack', toolMcpack(name, { emoji: '<b>' }));
  assert.equal(r.msg, `🎉 Mod instalado: 🧩 ${name} 🎉 — já está LIGADO!`);
  await page.click('[data-mod-file^="custom-"]');
  const shown = await page.evaluate(() => ({
    imgs: document.querySelectorAll('#modsPanel img, #toast img').length,
    ran: typeof window.p !== 'undefined',
    card: [...document.querySelectorAll('.mod-name')].map((e) => e.textContent).pop(),
    label: $('modExportLabel').textContent,
  }));
  assert.deepEqual(shown, { imgs: 0, ran: false, card: name, label: `📤 Exportar 🧩 ${name} em arquivo — escolha o formato:` });
  await page.close();
});

test('the script bridges build, install and list mods and report the game state', async () => {
  const page = await modsPage();
  const r = await page.evaluate(async () => {
    const M = window.TramontiliaMods, G = window.TramontiliaGame;
    let invalid;
    try { await M.buildFile({ jump: 2 }); } catch (e) { invalid = e.message; }
    const blob = await M.buildFile({ name: 'Via Ponte', jump: 2 }, 'jar');
    const bundle = await M.buildBundle([{ name: 'Um' }, 'lixo', { name: 'Dois' }]);
    const bundled = (await collectModsFromZip(await blobBytes(bundle), 0)).map((m) => m.name);
    const ok = await M.installFile(new File([blob], 'ponte.jar'));
    const refused = await M.installFile(new File([blob], 'ponte.zip'));
    const listed = M.list().find((m) => m.name === 'Via Ponte');
    G.teleport(40.5, 9, 41.5);
    G.teleport(NaN, 1, 1);
    const s = G.state();
    return { invalid, type: blob.type, bundled, ok, refused, listed: { ...listed, id: typeof listed.id }, s, voxel: Object.keys(M.voxelState()) };
  });
  assert.equal(r.invalid, 'mod-invalido');
  assert.equal(r.type, 'application/octet-stream');
  assert.deepEqual(r.bundled, ['Um', 'Dois']);
  assert.deepEqual([r.ok, r.refused], [true, false]);
  assert.deepEqual(r.listed, { id: 'string', name: 'Via Ponte', on: true, custom: true, voxelBody: false, realistic: false });
  assert.deepEqual([r.s.x, r.s.y, r.s.z, r.s.waterTop, r.s.hasOcarina, r.s.started], [40.5, 9, 41.5, 5, false, false]);
  assert.deepEqual(Object.keys(r.s), ['started', 'mode', 'form', 'isLink', 'hasOcarina', 'x', 'y', 'z', 'inWater', 'headUnder',
    'trunkInWater', 'hour', 'day', 'ocarina', 'waterTop', 'inv']);
  assert.deepEqual(r.voxel, ['on', 'scattered', 'splat', 'form', 'boat', 'inWater', 'headUnder', 'trunkInWater', 'btnVisible', 'btnLabel']);
  await page.evaluate(() => window.TramontiliaGame.pickupOcarina());
  assert.deepEqual(await page.evaluate(() => [window.TramontiliaGame.state().hasOcarina, window.TramontiliaGame.state().isLink]), [true, true]);
  await page.evaluate(() => window.TramontiliaGame.playSong());
  assert.equal(await page.evaluate(() => ocaSongPlaying), true);
  await page.close();
});
