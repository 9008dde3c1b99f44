// The header, the one-panel rule, the start screen, game modes and quality,
// checked on the served page with real clicks where a player would click.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame, eachEngine, WEBGL, VIEW_3D } from './harness.mjs';
import { withPlay } from './rules-fixtures.mjs';

const env = useGame(test);
const withGame = (fn, options) => withPlay(env, fn, options);

const visiblePanels = (page) => page.evaluate(() =>
  PANEL_IDS.filter((id) => !$(id).classList.contains('hidden')));

eachEngine(test, 'the header shows hearts, low bars, the clock, counts, the eat button and the quest line', async (engine) => {
  await withGame(async (page) => {
    const got = await page.evaluate(() => {
      const shot = (setup) => {
        setup();
        updateHUD();
        return {
          hearts: $('hearts').innerHTML,
          low: ['barHunger', 'barThirst', 'barEnergy'].map((id) => $(id).classList.contains('low')),
          width: $('barHunger').querySelector('i').style.width,
          clock: $('clockDay').textContent + ' ' + $('clockHour').textContent,
          eat: $('eatLabel').textContent,
          eatClass: ['empty', 'hungry'].filter((c) => $('btnEat').classList.contains(c)),
          quest: $('quest').textContent,
          wood: $('invWood').textContent,
        };
      };
      return [
        shot(() => { needs.health = 7; needs.hunger = 25; needs.thirst = 25.5; needs.energy = 130; hour = 13.999; }),
        shot(() => { needs.health = 0; needs.hunger = -4; hour = 18.0; day = 3; inv.apple = 0; inv.bread = 0; }),
        shot(() => { needs.health = 1; needs.hunger = 30; hour = 5.5; inv.cake = 2; inv.wood = 4; stats.wood = 5; questIndex = 1; stars = 1; }),
        shot(() => { questIndex = 9; stars = 9; setGameMode('creative'); }),
      ];
    });
    assert.deepEqual(got[0].hearts, '❤️❤️❤️💔<span class="off">🖤</span>');
    assert.deepEqual(got[0].low, [true, false, false]);
    assert.equal(got[0].width, '25%');
    assert.equal(got[0].clock, 'DIA 1 13:59 ☀️');
    assert.equal(got[0].eat, 'COMER ×3');
    assert.deepEqual(got[0].eatClass, ['hungry']);
    assert.equal(got[1].hearts, '<span class="off">🖤</span>'.repeat(5));
    assert.equal(got[1].width, '0%');
    assert.equal(got[1].clock, 'DIA 3 18:00 🌙');
    assert.equal(got[1].eat, 'COMER ×0');
    assert.deepEqual(got[1].eatClass, ['empty']);
    assert.equal(got[2].hearts, '💔' + '<span class="off">🖤</span>'.repeat(4));
    assert.equal(got[2].clock, 'DIA 3 05:30 🌙');
    assert.deepEqual(got[2].eatClass, ['hungry']);
    assert.equal(got[2].quest, '⭐ 1 · Missão: pegue 3 troncos das árvores (3/3)');
    assert.equal(got[2].wood, '×4');
    assert.equal(got[3].quest, '⭐ 9 · Você cumpriu todas as missões! 🎉');
    assert.equal(got[3].eat, 'COMER ∞');
    assert.equal(got[3].wood, '∞');
  }, { engine });
});

test('the play button starts the game; a new toast replaces the shown one', async () => {
  await withGame(async (page) => {
    assert.equal(await page.evaluate(() => started), false);
    // Every toast with the page's time, to see the start hint have its time:
    // 600 ms here rather than its several seconds, which the birds would wait out.
    await page.evaluate(() => {
      const plain = toast;
      window.toasts = [];
      window.toast = (msg, ms) => {
        const shown = msg.startsWith('👁') ? 600 : ms;
        window.toasts.push([performance.now(), msg, shown]);
        plain(msg, shown);
      };
    });
    await page.click('#playBtn');
    const s = await page.evaluate(() => ({
      started, playing: document.body.classList.contains('playing'),
      overlay: $('overlay').classList.contains('hidden'), toast: $('toast').textContent,
    }));
    assert.deepEqual(s, { started: true, playing: true, overlay: true,
      toast: '👁 Primeira pessoa! Arraste para olhar. 🎵 Missão: pegue o instrumento musical no pedestal, perto da casinha!' });
    // By day the flock's first-sight toast comes only once the start hint is gone.
    await page.waitForFunction(() => birdsToastShown);
    const [[t0, hint, ms], [t1, birds]] = await page.evaluate(() => window.toasts);
    assert.match(hint, /^👁 Primeira pessoa!/);
    assert.equal(birds, '🐦 Olha as aves! Papagaios e pombinhas voando — olhe pra cima!');
    assert.ok(t1 - t0 >= ms, `the birds came ${t1 - t0} ms after the ${ms} ms start hint`);
    // Read by the page's own timer: under load a round trip alone can outlast the toast.
    const shown = await page.evaluate(() => new Promise((resolve) => {
      toast('um', 300);
      toast('dois', 900);
      setTimeout(() => resolve([$('toast').textContent, $('toast').classList.contains('show')]), 500);
    }));
    assert.deepEqual(shown, ['dois', true]);
    await page.waitForFunction(() => !$('toast').classList.contains('show'));
    await page.click('#menuBtn');
    await page.click('#helpBtn');
    assert.deepEqual(await visiblePanels(page), []);
    assert.equal(await page.evaluate(() => $('overlay').classList.contains('hidden')), false);
  }, { play: false });
});

eachEngine(test, 'at most one panel is ever visible; close buttons and backdrops close it', async (engine) => {
  await withGame(async (page) => {
    await page.click('#menuBtn');
    assert.deepEqual(await visiblePanels(page), ['menuPanel']);
    assert.match(await page.evaluate(() => $('menuStatus').textContent), /^❤️ Sobrevivência · ⭐ 0 · Dia 1 · 🧩 Chunk 0,1 · 9 chunks \(3×3\)$/);
    await page.click('#craftBtn');
    assert.deepEqual(await visiblePanels(page), ['craftPanel']);
    await page.evaluate(() => openInventory());
    assert.deepEqual(await visiblePanels(page), ['invPanel']);
    assert.deepEqual(await page.evaluate(() => [craftOpen, invOpen, anyPanelOpen()]), [false, true, true]);
    await page.click('#invClose');
    assert.deepEqual(await visiblePanels(page), []);
    await page.click('#menuBtn');
    await page.click('#modeBtn');
    assert.deepEqual(await visiblePanels(page), ['modePanel']);
    await page.mouse.click(3, 300); // the dimmed backdrop beside the box
    assert.deepEqual(await visiblePanels(page), []);
    assert.equal(await page.evaluate(() => anyPanelOpen()), false);
    await page.click('#menuBtn');
    await page.click('#menuBtn', { force: true });
    assert.deepEqual(await visiblePanels(page), []);
  }, { engine });
});

test('every panel opens at its top; the menu status follows DESMANCHAR without reopening', async () => {
  await withGame(async (page) => {
    const panels = { craftPanel: 'KeyC', invPanel: 'KeyI', modePanel: 'KeyM', modsPanel: 'KeyN' };
    for (const [id, key] of Object.entries(panels)) {
      await page.keyboard.press(key);
      const scrolled = await page.evaluate((id) => {
        const box = $(id).querySelector('.craft-box');
        box.scrollTop = box.scrollHeight;
        return box.scrollTop;
      }, id);
      assert.ok(scrolled > 0, `${id} scrolls in this view`);
      await page.keyboard.press('Escape');
      await page.keyboard.press(key);
      assert.equal(await page.evaluate((id) => $(id).querySelector('.craft-box').scrollTop, id), 0, `${id} reopens at its top`);
      await page.keyboard.press('Escape');
    }
    await page.evaluate(() => window.__tramo.setVoxelMod(true));
    await page.waitForFunction(() => player.onGround && voxelSplat === 0 && formNow === 'normal');
    await page.click('#menuBtn');
    await page.click('#voxelBtn');
    assert.match(await page.evaluate(() => $('menuStatus').textContent), / · 🧊 Corpo de bloquinhos desmanchado!$/);
    await page.click('#voxelBtn');
    assert.doesNotMatch(await page.evaluate(() => $('menuStatus').textContent), /desmanchado/);
  }, { viewport: { width: 640, height: 360 } });
});

test('the desktop hotbar shows keys 1 to 7 with icons and counts that follow the backpack, the hand marked and empty slots greyed', async () => {
  const bar = (page) => page.evaluate(() => ({
    shown: getComputedStyle($('hotbar')).display,
    slots: [...$('hotbar').children].map((s) => [...s.children].map((c) => c.textContent).join(' ') +
      (s.classList.contains('sel') ? ' in hand' : '') + (s.classList.contains('empty') ? ' empty' : '')),
  }));
  await withGame(async (page) => {
    assert.deepEqual(await bar(page), {
      shown: 'flex',
      slots: ['1 🪵 0 in hand empty', '2 🟫 0 empty', '3 🪨 0 empty', '4 🟤 0 empty', '5 🔦 0 empty', '6 🛠 0 empty', '7 🛏 0 empty'],
    });
    await page.evaluate(() => { giveItem('plank', 12); giveItem('bed', 1); });
    await page.keyboard.press('Digit2');
    assert.deepEqual((await bar(page)).slots.slice(0, 2), ['1 🪵 0 empty', '2 🟫 12 in hand']);
    // Used up, by placing or crafting: the slot empties and the hand stays,
    // so that placing says there are none.
    await page.evaluate(() => takeItem('plank', 12));
    await page.waitForFunction(() => $('hotbar').children[1].classList.contains('empty'));
    assert.deepEqual((await bar(page)).slots.slice(1, 2), ['2 🟫 0 in hand empty']);
    await page.evaluate(() => setGameMode('creative'));
    assert.deepEqual((await bar(page)).slots.map((s) => s.includes('∞') && !s.includes('empty')), Array(7).fill(true));
  });
  // A phone keeps its own buttons.
  await withGame(async (page) => {
    assert.equal((await bar(page)).shown, 'none');
  }, { touch: true });
});

test('modes: the start screen chooses silently, the mode panel announces; unknown names change nothing', async () => {
  await withGame(async (page) => {
    await page.evaluate(() => { $('toast').textContent = ''; });  // the light 2D mode's greeting
    await page.click('[data-start-mode="creative"]');
    let s = await page.evaluate(() => ({
      gameMode, badge: $('modeBadge').textContent, fly: $('flyPad').classList.contains('show'), toast: $('toast').textContent,
      start: [...document.querySelectorAll('[data-start-mode].sel')].map((e) => e.dataset.startMode),
    }));
    assert.deepEqual(s, { gameMode: 'creative', badge: '🎨 Criativo', fly: true, toast: '', start: ['creative'] });
    await page.click('#playBtn');
    await page.click('#menuBtn');
    await page.click('#modeBtn');
    await page.click('[data-mode-card="adventure"]');
    s = await page.evaluate(() => {
      setGameMode('flying');
      setGameMode('toString');
      return {
        gameMode, badge: $('modeBadge').textContent, fly: $('flyPad').classList.contains('show'), toast: $('toast').textContent,
        cards: [...document.querySelectorAll('[data-mode-card].sel')].map((e) => e.dataset.modeCard),
      };
    });
    assert.deepEqual(s, { gameMode: 'adventure', badge: '🗺️ Aventura', fly: false, cards: ['adventure'],
      toast: '🗺️ Modo Aventura: Explore sem quebrar nem colocar blocos. Coma, beba, durma e crafte!' });
  }, { play: false });
});

// In 3D: the light 2D mode draws in "leve" whatever is stored.
test('the quality chosen with the buttons survives a reload; an automatic downgrade is not stored', async () => {
  await withGame(async (page) => {
    const start = await page.evaluate(() => quality);
    const seen = [];
    for (let i = 0; i < 3; i++) {
      await page.click('#overlay [data-quality-btn]');
      seen.push(await page.evaluate(() => [quality, localStorage.getItem('tramoQuality'), $('menuQualityBtn').textContent]));
    }
    const order = ['leve', 'bonito', 'ultra'];
    const first = (order.indexOf(start) + 1) % 3;
    assert.deepEqual(seen.map((s) => s[0]), [0, 1, 2].map((i) => order[(first + i) % 3]));
    assert.deepEqual(seen.map((s) => s[1]), seen.map((s) => s[0]));
    const label = { leve: '🍃 Gráficos: Leve', bonito: '✨ Gráficos: Bonito', ultra: '🌟 Gráficos: ULTRA REALISTA' };
    assert.deepEqual(seen.map((s) => s[2]), seen.map((s) => label[s[0]]));
    // Land on "ultra" as the player's choice, then reload.
    while (await page.evaluate(() => quality) !== 'ultra') await page.click('#overlay [data-quality-btn]');
    await page.reload();
    assert.equal(await page.evaluate(() => quality), 'ultra');
    // The watchdog's downgrade applies now but is forgotten at the next load.
    await page.evaluate(() => setQuality('leve', false, false));
    assert.deepEqual(await page.evaluate(() => [quality, localStorage.getItem('tramoQuality')]), ['leve', 'ultra']);
    await page.reload();
    assert.equal(await page.evaluate(() => quality), 'ultra');
  }, { play: false, query: WEBGL, viewport: VIEW_3D });
});
