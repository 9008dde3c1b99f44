// The page document: its element contract (ids, initial texts, labels, data
// attributes), the theme, and the layout classes with updateCompact and
// toggleRotate.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { useGame, openGame } from './harness.mjs';

const env = useGame(test);

// [id, tag, initial text (whitespace collapsed; null = not checked), aria-label, other attributes]
const ELEMENTS = [
  // Header
  ['clockDay', 'span', 'DIA 1'],
  ['clockHour', 'small', '08:00'],
  ['modeBadge', 'div', '❤️ Sobrevivência', 'Modo de jogo atual'],
  ['modChips', 'div', '', 'Mods ligados', { style: 'display: none' }],
  ['hearts', 'div', '', 'Vida'],
  ['barHunger', 'span', '', null, { class: 'bar hunger' }],
  ['barThirst', 'span', '', null, { class: 'bar thirst' }],
  ['barEnergy', 'span', '', null, { class: 'bar energy' }],
  // Stage and on-screen controls
  ['stage', 'main', null],
  ['game', 'canvas', '', 'Mundo 3D do jogo: arraste para olhar em volta, ande, quebre blocos, construa, coma, beba água e durma'],
  ['underwater', 'div', ''],
  ['nameTags', 'div', ''],
  ['crosshair', 'div', '+', null, { 'aria-hidden': 'true' }],
  ['chunkTag', 'div', '🧩 Chunk 0,1 · 9 chunks', 'Chunk carregada'],
  ['quest', 'div', '⭐ 0 · Missão: pegue o instrumento musical 🎵'],
  ['toast', 'div', '', null, { role: 'status' }],
  ['oxygen', 'div', '🫧 Ar●●●●●●●●●●', 'Ar para respirar embaixo da água'],
  ['oxygenBubbles', 'span', '●●●●●●●●●●'],
  ['btnDive', 'button', '⬇MERGULHAR', 'Segurar para mergulhar'],
  ['menuBtn', 'button', '☰ MENU', 'Abrir o menu: craft, mochila, modo, mods, sala e mais', { 'aria-haspopup': 'dialog' }],
  ['tocarBtn', 'button', '🎵 TOCAR', 'Abrir a ocarina para tocar nos furos'],
  ['contextBtn', 'button', '💧 Beber água'],
  ['hotbar', 'div', '', 'Blocos das teclas 1 a 7'],
  ['touch', 'div', null, 'Botões de toque'],
  ['joyBase', 'div', '🕹️', 'Joystick para andar'],
  ['joyKnob', 'div', '🕹️'],
  ['modeMine', 'button', '⛏ Quebrar', null, { class: 'sel' }],
  ['modePlace', 'button', '🧱 Colocar'],
  ['btnEat', 'button', '🍎COMER ×2', 'Comer uma maçã para matar a fome'],
  ['eatLabel', 'small', 'COMER ×2'],
  ['btnAction', 'button', '⛏QUEBRAR', 'Quebrar ou colocar o bloco mirado (não come)'],
  ['actionLabel', 'small', 'QUEBRAR'],
  ['btnJump', 'button', '⬆PULAR', 'Pular'],
  ['flyPad', 'div', null, 'Botões de voar'],
  ['btnFlyUp', 'button', '⬆VOAR', 'Voar para cima'],
  ['btnFlyDown', 'button', '⬇DESCER', 'Descer voando'],
  ['fade', 'div', '💤 Dormindo…'],
  ['errBox', 'div', '', null, { role: 'alert' }],
  // Menu
  ['menuPanel', 'div', null, 'Menu do jogo', { class: 'modal-panel hidden', role: 'dialog' }],
  ['menuClose', 'button', '✖ FECHAR', 'Fechar o menu e voltar ao jogo'],
  ['menuStatus', 'p', ''],
  ['saveNote', 'p', '', null, { class: 'hidden', role: 'status' }],
  ['craftBtn', 'button', '🛠 CRAFT', 'Abrir a mesa de craft'],
  ['invBtn', 'button', '🎒 MOCHILA', 'Abrir a mochila (inventário)'],
  ['modeBtn', 'button', '🎮 MODO', 'Trocar o modo de jogo'],
  ['modsBtn', 'button', '🧩 MODS', 'Abrir os mods: super pulo, chuva de maçãs e mais'],
  ['mpBtn', 'button', '🌐 SALA', 'Jogar online com amigos: criar ou entrar numa sala'],
  ['rotateBtn', 'button', '⛶ Deitar', 'Deitar a tela: tela cheia em paisagem'],
  ['menuQualityBtn', 'button', '✨ Visual: Bonito', 'Trocar o visual entre bonito e leve', { class: 'quality-btn', 'data-quality-btn': '' }],
  ['voxelBtn', 'button', '🧊 DESMANCHAR', 'Desmanchar o corpo em bloquinhos ou juntar de novo', { 'aria-pressed': 'false' }],
  ['camBtn', 'button', '👁 Primeira pessoa', 'Trocar entre primeira e terceira pessoa'],
  ['linkBtn', 'button', '↩ Voltar ao normal', 'Voltar ao personagem normal ou virar o Link de novo'],
  ['soundBtn', 'button', '🔊 Som ligado', 'Ligar ou desligar o som'],
  ['settingsBtn', 'button', '⚙️ Ajustes', 'Abrir os ajustes: olhar, campo de visão, volume, mouse e letras'],
  ['pauseBtn', 'button', '⏸ Pausar', 'Pausar ou continuar'],
  ['helpBtn', 'button', '❓ Como jogar', 'Como jogar'],
  ['saveGameBtn', 'button', '💾 Salvar jogo em arquivo', 'Salvar o jogo todo num arquivo .tramontilia'],
  ['openGameBtn', 'button', '📂 Abrir jogo de arquivo', 'Abrir um jogo salvo num arquivo .tramontilia'],
  ['homeBtn', 'button', '🏠 Voltar ao meu mundo', 'Voltar ao seu mundo guardado antes de entrar na sala', { class: 'hidden' }],
  ['takeGameBtn', 'button', '🗂️ Jogar nesta aba', 'Trazer o jogo aberto em outra aba para esta aba, que passa a salvar', { class: 'hidden' }],
  ['gameFile', 'input', '', 'Escolher um jogo salvo .tramontilia', { type: 'file', hidden: '', accept: '.tramontilia' }],
  ['invWood', 'span', '×0'],
  ['invPlank', 'span', '×0'],
  ['invStone', 'span', '×0'],
  ['invDirt', 'span', '×0'],
  ['appleBtn', 'button', 'Maçã ×2', 'Comer uma maçã', { class: 'slot' }],
  ['invApple', 'span', '×2'],
  // Craft, backpack, mode, chest
  ['craftPanel', 'div', null, 'Mesa de craft', { class: 'hidden', role: 'dialog' }],
  ['craftClose', 'button', '✕', 'Fechar o craft'],
  ['craftStatus', 'p', ''],
  ['craftRecipes', 'div', '', null, { class: 'recipes' }],
  ['craftInv', 'div', '', null, { class: 'chips' }],
  ['craftPlace', 'div', '', null, { class: 'chips' }],
  ['invPanel', 'div', null, 'Mochila (inventário)', { class: 'modal-panel hidden', role: 'dialog' }],
  ['invClose', 'button', '✖ FECHAR', 'Fechar a mochila'],
  ['invStatus', 'p', ''],
  ['invGrid', 'div', '', null, { class: 'inv-grid' }],
  ['modePanel', 'div', null, 'Modo de jogo', { class: 'modal-panel hidden', role: 'dialog' }],
  ['modeClose', 'button', '✖ FECHAR', 'Fechar os modos'],
  ['modeGrid', 'div', null, null, { class: 'mode-grid' }],
  ['chestPanel', 'div', null, 'Baú da casinha', { class: 'modal-panel hidden', role: 'dialog' }],
  ['chestClose', 'button', '✖ FECHAR', 'Fechar o baú'],
  ['chestStatus', 'p', ''],
  ['chestList', 'div', '', null, { class: 'chest-list' }],
  ['chestAll', 'button', '🎒 Pegar tudo'],
  // Mods
  ['modsPanel', 'div', null, 'Mods do jogo', { class: 'modal-panel hidden', role: 'dialog' }],
  ['modsClose', 'button', '✖ FECHAR', 'Fechar os mods'],
  ['modsStatus', 'p', '', null, { class: 'craft-sub' }],
  ['modsRoomNote', 'p', ''],
  ['modsMsg', 'p', '', null, { role: 'status' }],
  ['modsGrid', 'div', '', null, { class: 'mods-grid' }],
  ['modsOffAll', 'button', '🧩 Desligar todos os mods'],
  ['modName', 'input', '', null, { type: 'text', maxlength: '28', autocomplete: 'off', placeholder: 'Ex.: Mod do Vurelio' }],
  ['modEmojiPick', 'div', '', null, { class: 'emoji-pick' }],
  ['modJump', 'input', '', null, { type: 'range', min: '50', max: '400', step: '10', value: '100' }],
  ['modJumpVal', 'output', '×1.0'],
  ['modSpeed', 'input', '', null, { type: 'range', min: '50', max: '300', step: '10', value: '100' }],
  ['modSpeedVal', 'output', '×1.0'],
  ['modGravity', 'input', '', null, { type: 'range', min: '20', max: '200', step: '10', value: '100' }],
  ['modGravityVal', 'output', '×1.0'],
  ['modSize', 'input', '', null, { type: 'range', min: '40', max: '250', step: '5', value: '100' }],
  ['modSizeVal', 'output', '×1.0'],
  ['modSkyPick', 'div', '', null, { class: 'seg' }],
  ['modOptApples', 'button', '🍎 Chuva de maçãs: não'],
  ['modOptFast', 'button', '⛏️ Quebra rápido: não'],
  ['modOptVoxel', 'button', '🧊 Corpo de bloquinhos: não'],
  ['modSave', 'button', '💾 Salvar meu mod e ligar'],
  ['modFileBtn', 'button', '📥 Instalar mod do arquivo'],
  ['modFile', 'input', '', 'Escolher arquivo de mod .mcpack, .mcaddon ou .jar', { type: 'file', hidden: '', accept: '.mcpack,.mcaddon,.jar' }],
  ['modExportLabel', 'p', null],
  ['modBundleBtn', 'button', '📦 Baixar meus mods juntos (.mcaddon)'],
  ['modCodeLabel', 'label', 'Código do mod', null, { for: 'modCodeOut' }],
  ['modCodeOut', 'textarea', '', null, { readonly: '', placeholder: 'O código do mod aparece aqui…' }],
  ['modCopy', 'button', '📋 COPIAR CÓDIGO'],
  ['modImport', 'input', '', null, { type: 'text', autocomplete: 'off', placeholder: 'TRAMO1:…' }],
  ['modImportBtn', 'button', '⬇️ Instalar mod do código'],
  // Ocarina
  ['ocarinaPanel', 'div', null, 'Ocarina do Link: toque nos furos para tocar as notas', { class: 'modal-panel hidden', role: 'dialog' }],
  ['ocarinaClose', 'button', '✖ FECHAR', 'Fechar a ocarina e voltar ao jogo'],
  ['ocaBanner', 'div', '', null, { role: 'status' }],
  ['ocaWrap', 'div', null, null, { class: 'oca-wrap' }],
  ['ocaGrad', 'radialGradient', '', null, { cx: '38%', cy: '30%', r: '85%' }],
  ['ocaFinger', 'div', '👆', null, { 'aria-hidden': 'true' }],
  ['ocaStaff', 'div', '🎶 Toque nos furos da ocarina…', 'Notas que você tocou'],
  ['ocaDemoBtn', 'button', '▶ Ouvir a canção da Saria completa', 'Ouvir a canção da Saria completa'],
  // Confirmation
  ['confirmPanel', 'div', null, 'Confirmar', { class: 'modal-panel hidden', role: 'alertdialog' }],
  ['confirmText', 'p', ''],
  ['confirmYes', 'button', '✅ Sim'],
  ['confirmExtra', 'button', '', null, { class: 'hidden' }],
  ['confirmNo', 'button', '✖ Cancelar'],
  // Settings
  ['settingsPanel', 'div', null, 'Ajustes do jogo', { class: 'modal-panel hidden', role: 'dialog' }],
  ['settingsClose', 'button', '✖ FECHAR', 'Fechar os ajustes e voltar ao jogo'],
  ['settingsStatus', 'p', '', null, { role: 'status' }],
  ['setLookMouse', 'input', '', null, { type: 'range', 'data-setting': 'lookMouse', min: '0.2', max: '3', step: '0.1' }],
  ['setLookMouseVal', 'output', '×1.0'],
  ['setLookTouch', 'input', '', null, { type: 'range', 'data-setting': 'lookTouch', min: '0.2', max: '3', step: '0.1' }],
  ['setLookTouchVal', 'output', '×1.0'],
  ['setLookPad', 'input', '', null, { type: 'range', 'data-setting': 'lookPad', min: '0.2', max: '3', step: '0.1' }],
  ['setLookPadVal', 'output', '×1.0'],
  ['setInvertY', 'input', '', null, { type: 'checkbox', 'data-setting': 'invertY' }],
  ['setFov', 'input', '', null, { type: 'range', 'data-setting': 'fov', min: '50', max: '100', step: '1' }],
  ['setFovVal', 'output', '66°'],
  ['setMouseLock', 'input', '', null, { type: 'checkbox', 'data-setting': 'mouseLock' }],
  ['setEffectsVolume', 'input', '', null, { type: 'range', 'data-setting': 'effectsVolume', min: '0', max: '100', step: '5' }],
  ['setEffectsVolumeVal', 'output', '100%'],
  ['setMusicVolume', 'input', '', null, { type: 'range', 'data-setting': 'musicVolume', min: '0', max: '100', step: '5' }],
  ['setMusicVolumeVal', 'output', '100%'],
  ['setBigText', 'input', '', null, { type: 'checkbox', 'data-setting': 'bigText' }],
  ['settingsReset', 'button', '↺ Voltar aos ajustes de fábrica'],
  // Start screen
  ['overlay', 'div', null],
  ['playBtn', 'button', '▶ JOGAR'],
  ['rotateBtn2', 'button', '⛶ Deitar o celular / tela cheia'],
  ['modsBtnStart', 'button', '🧩 MODS — super pulo, chuva de maçãs e mais!'],
  ['mpBox', 'section', null, 'Jogar online com amigos'],
  ['mpName', 'input', '', null, { type: 'text', maxlength: '14', value: 'Vurelio', autocomplete: 'off', placeholder: 'Seu nome (ex.: Vurelio)' }],
  ['mpCreate', 'button', '🌐 Criar sala'],
  ['mpCode', 'input', '', 'Código da sala do amigo', { type: 'text', maxlength: '6', autocomplete: 'off', autocapitalize: 'characters', placeholder: 'CÓDIGO' }],
  ['mpJoin', 'button', '▶ Entrar na sala'],
  ['mpRoom', 'div', null, null, { class: 'hidden' }],
  ['mpCodeBig', 'span', '------'],
  ['mpCopy', 'button', '📋 Copiar código'],
  ['mpServer', 'p', '', null, { class: 'hidden' }],
  ['mpStatus', 'p', '', null, { role: 'status' }],
  ['mpPlayers', 'p', ''],
  ['mpLeave', 'button', '🚪 Sair da sala', null, { class: 'hidden' }],
  ['padStatus', 'p', 'Controle: nenhum conectado (conecte e aperte um botão)'],
  ['restartBtn', 'button', '↻ Começar um mundo novo'],
  ['peerjsTag', 'script', '', null, { crossorigin: 'anonymous' }],
];

// The document as served, parsed without running its script, so that what
// the game writes into it later does not hide what the markup says.
async function servedDocument(page, fn, arg) {
  return page.evaluate(async ([fnSrc, a]) => {
    const html = await (await fetch('/')).text();
    const doc = new DOMParser().parseFromString(html, 'text/html');
    return (0, eval)(fnSrc)(doc, a);
  }, [fn.toString(), arg]);
}

const freshPage = (options = {}) => openGame(env, options);

test('every element of the contract is in the served page with its tag, initial text, label and attributes', async () => {
  const page = await freshPage();
  const problems = await servedDocument(page, (doc, rows) => {
    const out = [];
    const norm = (s) => s.replace(/\s+/g, ' ').trim();
    for (const [id, tag, text, label, attrs] of rows) {
      const el = doc.getElementById(id);
      if (!el) { out.push(`${id}: missing`); continue; }
      if (el.tagName.toLowerCase() !== tag.toLowerCase()) out.push(`${id}: <${el.tagName}> is not <${tag}>`);
      if (text !== null && norm(el.textContent) !== text) out.push(`${id}: text ${JSON.stringify(norm(el.textContent))}`);
      if ((label || null) !== el.getAttribute('aria-label')) out.push(`${id}: aria-label ${JSON.stringify(el.getAttribute('aria-label'))}`);
      for (const [name, want] of Object.entries(attrs || {})) {
        if (name === 'class') {
          for (const c of want.split(' ')) if (!el.classList.contains(c)) out.push(`${id}: no class ${c}`);
        } else if (name === 'style') {
          if (el.style.display !== 'none') out.push(`${id}: not hidden inline`);
        } else if (el.getAttribute(name) !== want) {
          out.push(`${id}: ${name}=${JSON.stringify(el.getAttribute(name))}`);
        }
      }
    }
    const known = new Set(rows.map((r) => r[0]));
    for (const el of doc.querySelectorAll('[id]')) if (!known.has(el.id)) out.push(`${el.id}: not in the contract`);
    return out;
  }, ELEMENTS);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the head, the group labels and the data attributes match what the script relies on', async () => {
  const page = await freshPage();
  const got = await servedDocument(page, (doc) => {
    const values = (attr) => [...doc.querySelectorAll(`[${attr}]`)].map((e) => e.getAttribute(attr));
    const text = (e) => e.textContent.replace(/\s+/g, ' ').trim();
    return {
      lang: doc.documentElement.lang,
      charset: doc.querySelector('meta[charset]')?.getAttribute('charset'),
      viewport: doc.querySelector('meta[name=viewport]')?.content,
      scheme: doc.querySelector('meta[name=color-scheme]')?.content,
      icon: doc.querySelector('link[rel=icon]')?.getAttribute('href'),
      title: doc.title,
      manifest: doc.querySelectorAll('link[rel=manifest]').length,
      styleBlocks: doc.querySelectorAll('style').length,
      stylesheets: doc.querySelectorAll('link[rel=stylesheet]').length,
      headerLabel: doc.querySelector('body > header')?.getAttribute('aria-label'),
      headerFirst: doc.body.firstElementChild.tagName,
      touchGroup: doc.querySelector('[role=group]')?.getAttribute('aria-label'),
      touchGroupHolds: [...doc.querySelectorAll('[role=group] button')].map((b) => b.id),
      handRow: doc.querySelector('nav')?.getAttribute('aria-label'),
      select: values('data-select'),
      selectLabels: [...doc.querySelectorAll('[data-select]')].map((e) => e.getAttribute('aria-label')),
      selectedAtStart: [...doc.querySelectorAll('[data-select].sel')].map((e) => e.dataset.select),
      modeCards: [...doc.querySelectorAll('[data-mode-card]')].map((e) => [e.dataset.modeCard, text(e)]),
      startModes: [...doc.querySelectorAll('[data-start-mode]')].map((e) => [e.dataset.startMode, text(e)]),
      qualityButtons: [...doc.querySelectorAll('[data-quality-btn]')].map(text),
      blocks: [...doc.querySelectorAll('[data-mod-blocks]')].map((e) => [e.dataset.modBlocks, text(e)]),
      daylock: [...doc.querySelectorAll('[data-mod-daylock]')].map((e) => [e.dataset.modDaylock, text(e)]),
      exportFormats: [...doc.querySelectorAll('[data-mod-export-format]')].map((e) => [e.dataset.modExportFormat, text(e)]),
      helpCards: [...doc.querySelectorAll('.how h3')].map(text),
      title1: text(doc.querySelector('h1')),
      firstTextOfAction: doc.getElementById('btnAction').firstChild.nodeType === 3 ? doc.getElementById('btnAction').firstChild.data : null,
    };
  });
  assert.deepEqual(got, {
    lang: 'pt-BR',
    charset: 'utf-8',
    viewport: 'width=device-width, initial-scale=1, viewport-fit=cover',
    scheme: 'light dark',
    icon: 'data:,',
    title: 'Tramontília: Vale dos Ventos',
    manifest: 0,
    styleBlocks: 1,
    stylesheets: 0,
    headerLabel: 'Estado do jogador',
    headerFirst: 'HEADER',
    touchGroup: 'Modo de toque nos blocos',
    touchGroupHolds: ['modeMine', 'modePlace'],
    handRow: 'Bloco selecionado',
    select: ['wood', 'plank', 'stone', 'dirt'],
    selectLabels: ['Selecionar tronco para construir', 'Selecionar tábuas para construir',
      'Selecionar pedra para construir', 'Selecionar terra para construir'],
    selectedAtStart: ['wood'],
    modeCards: [
      ['survival', '❤️ SobrevivênciaQuebre, construa, coma, beba e durma. Fome, sede e sono tiram vida.'],
      ['creative', '🎨 CriativoBlocos infinitos ∞, quebra na hora e voa com ⬆ VOAR / ⬇ DESCER. Sem fome!'],
      ['adventure', '🗺️ AventuraNão quebra nem coloca bloco. Explore, coma, beba, durma e crafte.'],
      ['spectator', '👻 EspectadorVoa atravessando os blocos igual fantasma. Não quebra, não coloca, não come.'],
    ],
    startModes: [['survival', '❤️Sobrevivência'], ['creative', '🎨Criativo ∞ voar'], ['adventure', '🗺️Aventura'], ['spectator', '👻Espectador']],
    qualityButtons: ['✨ Visual: Bonito', '✨ Visual: Bonito', '✨ Visual: Bonito'],
    blocks: [['', 'Normal'], ['rainbow', '🌈 Arco-Íris'], ['candy', '🍬 Doces']],
    daylock: [['', 'Normal'], ['day', '☀️ Sempre dia'], ['night', '🌌 Sempre noite']],
    exportFormats: [['mcpack', '📤 .mcpack'], ['mcaddon', '📤 .mcaddon'], ['jar', '📤 .jar']],
    helpCards: ['💻 Computador', '📱 Celular e tablet', '🎮 Controle / console'],
    title1: 'Tramontília:Vale dos Ventos',
    firstTextOfAction: '⛏',
  });
  await page.close();
});

// Layout checks run on the live page; each sets the body classes it needs.
async function displays(page, ids) {
  return page.evaluate((list) => Object.fromEntries(list.map((id) => [id, getComputedStyle(document.getElementById(id)).display])), ids);
}

async function setBodyClasses(page, classes) {
  await page.evaluate((on) => {
    for (const c of ['coarse', 'playing', 'in-water', 'rotated', 'compact']) document.body.classList.toggle(c, on.includes(c));
  }, classes);
}

test('under the dark colour scheme the panels turn dark green with light text and the strong colours stay', async () => {
  const colours = async (scheme) => {
    const page = await freshPage({ colorScheme: scheme });
    const got = await page.evaluate(() => {
      document.getElementById('menuPanel').classList.remove('hidden');
      const box = document.querySelector('#menuPanel .craft-box');
      const css = (el, p) => getComputedStyle(el)[p];
      return {
        panel: css(box, 'backgroundColor'),
        ink: css(box, 'color'),
        heading: css(box.querySelector('h2'), 'color'),
        border: css(box, 'borderTopColor'),
        close: css(document.getElementById('menuClose'), 'backgroundColor'),
        header: css(document.querySelector('body > header'), 'backgroundColor'),
      };
    });
    await page.close();
    return got;
  };
  const light = await colours('light');
  const dark = await colours('dark');
  assert.deepEqual(light, {
    panel: 'rgb(255, 248, 232)', ink: 'rgb(43, 33, 24)', heading: 'rgb(44, 116, 56)',
    border: 'rgb(101, 64, 31)', close: 'rgb(230, 57, 70)', header: 'rgb(244, 234, 211)',
  });
  assert.deepEqual(dark, {
    panel: 'rgb(34, 48, 31)', ink: 'rgb(242, 236, 217)', heading: 'rgb(143, 227, 136)',
    border: 'rgb(101, 64, 31)', close: 'rgb(230, 57, 70)', header: 'rgb(26, 42, 30)',
  });
});

test('compact is on exactly for short landscape windows, and a turned page swaps the sides', async () => {
  const page = await freshPage();
  const cases = [
    // [width, height, rotated, compact]
    [900, 499, false, true],
    [900, 500, false, false],
    [520, 499, false, true],
    [400, 450, false, false], // portrait, however short
    [499, 499, false, false], // square is not landscape
    [390, 844, true, true], // a portrait phone with the page turned
    [390, 844, false, false],
    [844, 390, true, false], // turned while already landscape: now portrait
  ];
  for (const [w, h, rotated, want] of cases) {
    await page.setViewport(w, h);
    await setBodyClasses(page, rotated ? ['rotated'] : []);
    const got = await page.evaluate(() => { updateCompact(); return document.body.classList.contains('compact'); });
    assert.equal(got, want, `${w}×${h}${rotated ? ' turned' : ''}`);
  }
  await page.close();
});

test('a resize alone updates compact and the compact rules take effect', async () => {
  const page = await freshPage();
  await setBodyClasses(page, ['coarse', 'playing']);
  await page.setViewport(900, 499);
  await page.waitForFunction(() => document.body.classList.contains('compact'));
  const joyCompact = await page.evaluate(() => getComputedStyle(document.getElementById('joyBase')).width);
  await page.setViewport(900, 500);
  await page.waitForFunction(() => !document.body.classList.contains('compact'));
  const joyNormal = await page.evaluate(() => getComputedStyle(document.getElementById('joyBase')).width);
  assert.deepEqual([joyCompact, joyNormal], ['108px', '124px']);
  await page.close();
});

test('the turned page fills the swapped viewport, fixed and rotated', async () => {
  const page = await freshPage({ viewport: { width: 390, height: 844 } });
  await setBodyClasses(page, ['rotated']);
  const got = await page.evaluate(() => {
    const s = getComputedStyle(document.body);
    const r = document.body.getBoundingClientRect();
    return { position: s.position, width: s.width, height: s.height, pad: s.paddingBottom, box: [Math.round(r.width), Math.round(r.height)] };
  });
  assert.deepEqual(got, { position: 'fixed', width: '844px', height: '390px', pad: '0px', box: [390, 844] });
  await page.close();
});

test('the touch layer and the fly pad never show without coarse', async () => {
  const page = await freshPage();
  await page.evaluate(() => document.getElementById('flyPad').classList.add('show'));
  const cases = [
    // [body classes, touch, flyPad]
    [['playing'], 'none', 'none'],
    [['playing', 'in-water'], 'none', 'none'],
    [[], 'none', 'none'],
    [['coarse'], 'none', 'flex'],
    [['coarse', 'playing'], 'block', 'flex'],
    [['coarse', 'playing', 'compact'], 'block', 'flex'],
  ];
  for (const [classes, touch, flyPad] of cases) {
    await setBodyClasses(page, classes);
    assert.deepEqual(await displays(page, ['touch', 'flyPad']), { touch, flyPad }, classes.join(' ') || 'no classes');
  }
  await page.evaluate(() => document.getElementById('flyPad').classList.remove('show'));
  assert.equal((await displays(page, ['flyPad'])).flyPad, 'none', 'coarse + playing without show');
  await page.close();
});

test('the dive button shows only while playing in water; crosshair and chunk tag only while playing', async () => {
  const page = await freshPage();
  const cases = [
    [[], 'none', 'none'],
    [['in-water'], 'none', 'none'],
    [['playing'], 'none', 'block'],
    [['playing', 'in-water'], 'flex', 'block'],
    [['coarse', 'playing', 'in-water'], 'flex', 'block'],
  ];
  for (const [classes, dive, playingOnly] of cases) {
    await setBodyClasses(page, classes);
    const got = await displays(page, ['btnDive', 'crosshair', 'chunkTag']);
    assert.deepEqual(got, { btnDive: dive, crosshair: playingOnly, chunkTag: playingOnly }, classes.join(' ') || 'no classes');
  }
  await page.close();
});

test('panels and overlays are shown by their classes and stack in the documented order', async () => {
  const page = await freshPage();
  const got = await page.evaluate(() => {
    const css = (id) => getComputedStyle(document.getElementById(id));
    const ids = ['menuPanel', 'craftPanel', 'invPanel', 'modePanel', 'chestPanel', 'modsPanel', 'ocarinaPanel', 'confirmPanel'];
    const hiddenAtLoad = ids.map((id) => css(id).display);
    for (const id of ids) document.getElementById(id).classList.remove('hidden');
    const shown = ids.map((id) => css(id).display);
    const z = Object.fromEntries(['underwater', 'nameTags', 'crosshair', 'quest', 'chunkTag', 'touch', 'toast', 'contextBtn',
      'tocarBtn', 'flyPad', 'oxygen', 'btnDive', 'menuBtn', 'fade', 'craftPanel', 'invPanel', 'overlay', 'menuPanel',
      'modsPanel', 'ocarinaPanel', 'confirmPanel', 'errBox'].map((id) => [id, Number(css(id).zIndex)]));
    const shows = ['underwater', 'oxygen', 'contextBtn', 'tocarBtn'].map((id) => {
      const before = css(id).display;
      document.getElementById(id).classList.add('show');
      return [before, css(id).display];
    });
    return { hiddenAtLoad, shown, z, overlay: css('overlay').display, errBox: css('errBox').display, shows };
  });
  assert.deepEqual(got.hiddenAtLoad, Array(8).fill('none'));
  assert.deepEqual(got.shown, Array(8).fill('flex'));
  assert.equal(got.overlay, 'flex', 'the start screen is up at load');
  assert.equal(got.errBox, 'none');
  assert.deepEqual(got.shows, [['none', 'block'], ['none', 'block'], ['none', 'block'], ['none', 'block']]);
  assert.deepEqual(got.z, {
    underwater: 2, nameTags: 2, crosshair: 2, quest: 3, chunkTag: 3, touch: 3, toast: 4, contextBtn: 4, tocarBtn: 4,
    flyPad: 4, oxygen: 5, btnDive: 5, menuBtn: 6, fade: 6, craftPanel: 7, invPanel: 7, overlay: 8, menuPanel: 9,
    modsPanel: 9, ocarinaPanel: 10, confirmPanel: 11, errBox: 20,
  });
  await page.close();
});

test('the context and ocarina buttons sit low without coarse (the context button over the hotbar), higher on touch, and at the bottom when compact', async () => {
  const page = await freshPage({ viewport: { width: 900, height: 700 } });
  const bottoms = async (classes) => {
    await setBodyClasses(page, classes);
    return page.evaluate(() => ['contextBtn', 'tocarBtn'].map((id) => getComputedStyle(document.getElementById(id)).bottom));
  };
  assert.deepEqual(await bottoms(['playing']), ['86.4px', '73.6px']);
  assert.deepEqual(await bottoms(['playing', 'compact']), ['86.4px', '73.6px']);
  // The hotbar's top stays below the context button, and "[F]" follows its text.
  const hotbar = await page.evaluate(() => [innerHeight - $('hotbar').getBoundingClientRect().top, getComputedStyle($('contextBtn'), '::after').content]);
  assert.ok(hotbar[0] < 86.4, `the hotbar reaches ${hotbar[0]} px up`);
  assert.equal(hotbar[1], '" [F]"');
  assert.deepEqual(await bottoms(['coarse', 'playing']), ['153.6px', '166.4px']);
  assert.deepEqual(await bottoms(['coarse', 'playing', 'compact']), ['4px', '137.6px']);
  await page.close();
});

// A browser whose full-screen request is missing, refused or granted.
const FULLSCREEN_STUBS = {
  missing: () => {
    delete Element.prototype.requestFullscreen;
    delete Element.prototype.webkitRequestFullscreen;
  },
  refused: () => {
    Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('not allowed'));
  },
  throws: () => {
    Element.prototype.requestFullscreen = () => { throw new Error('no'); };
  },
  granted: () => {
    window.__locks = [];
    Element.prototype.requestFullscreen = () => Promise.resolve();
    Object.defineProperty(screen, 'orientation', {
      value: { lock: (o) => { window.__locks.push(o); return Promise.reject(new Error('refused')); } },
    });
  },
};

async function pressRotate(page) {
  return page.evaluate(async () => {
    toggleRotate();
    await new Promise((r) => setTimeout(r, 200));
    return { rotated: document.body.classList.contains('rotated'), toast: document.getElementById('toast').textContent };
  });
}

test('without full screen the button turns the page and back, toasting each time', async () => {
  for (const kind of ['missing', 'refused', 'throws']) {
    const page = await freshPage({ viewport: { width: 390, height: 844 }, initScripts: [FULLSCREEN_STUBS[kind]] });
    const first = await pressRotate(page);
    assert.deepEqual(first, { rotated: true, toast: '⛶ Jogo deitado! Vire o celular de lado.' }, kind);
    assert.equal(await page.evaluate(() => document.body.classList.contains('compact')), true, `${kind}: turned phone is compact`);
    const second = await pressRotate(page);
    assert.deepEqual(second, { rotated: false, toast: '⛶ Jogo em pé de novo.' }, kind);
    assert.equal(await page.evaluate(() => document.body.classList.contains('compact')), false, kind);
    assert.deepEqual(page.errors.map(String), [], kind);
    await page.close();
  }
});

test('a granted full screen locks landscape, shrugs off a refused lock and announces itself', async () => {
  const page = await freshPage({ initScripts: [FULLSCREEN_STUBS.granted] });
  const got = await pressRotate(page);
  assert.equal(got.rotated, false);
  assert.match(got.toast, /^⛶ Tela cheia!.*de lado/);
  assert.deepEqual(await page.evaluate(() => window.__locks), ['landscape']);
  await sleep(100);
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});

test('pressing the button in full screen leaves it and always removes the turn', async () => {
  const page = await freshPage({ initScripts: [() => {
    window.__exits = 0;
    Object.defineProperty(Document.prototype, 'fullscreenElement', { get: () => document.documentElement, configurable: true });
    Document.prototype.exitFullscreen = () => { window.__exits++; return Promise.resolve(); };
  }] });
  const got = await page.evaluate(() => {
    document.body.classList.add('rotated');
    toggleRotate();
    return { rotated: document.body.classList.contains('rotated'), exits: window.__exits };
  });
  assert.deepEqual(got, { rotated: false, exits: 1 });
  await page.close();
});
