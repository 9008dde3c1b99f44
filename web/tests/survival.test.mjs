// Eating, items, needs, the clock, sleeping, drinking, quests and the
// context button, driven through the page's state and its buttons.
import test from 'node:test';
import assert from 'node:assert/strict';
import { useGame } from './harness.mjs';
import { withPlay } from './rules-fixtures.mjs';

const env = useGame(test);

test('eating picks the food in hand, then apples, then the first held food; creative keeps counts; spectator refuses', async () => {
  await withPlay(env, async (page) => {
    const r = await page.evaluate(() => {
      const eat = (hand, held, mode = 'survival') => {
        setGameMode(mode);
        for (const k of Object.keys(FOOD)) inv[k] = 0;
        Object.assign(inv, held);
        selected = hand;
        needs.hunger = 10;
        needs.health = 5;
        toast('');
        const before = { ...inv };
        eatApple();
        const used = Object.keys(FOOD).filter((k) => inv[k] !== before[k]).map((k) => k + (inv[k] - before[k]));
        return [used.join(','), needs.hunger, needs.health, $('toast').textContent];
      };
      return [
        eat('apple', { apple: 0, bread: 1, melon: 1 }),
        eat('cake', { cake: 1, apple: 2 }),
        eat('wood', { apple: 1, bread: 1 }),
        eat('wood', { potato: 1, melon: 2 }),
        eat('wood', {}),
        eat('melon', {}, 'creative'),
        eat('wood', {}, 'creative'),
        eat('wood', { apple: 3 }, 'spectator'),
        [stats.ate],
      ];
    });
    assert.deepEqual(r[0], ['bread-1', 65, 6, '🍞 Nhac! pão gostoso!']);
    assert.deepEqual(r[1], ['cake-1', 90, 8, '🍰 Nhac! bolo gostoso!']);
    assert.deepEqual(r[2].slice(0, 2), ['apple-1', 52]);
    assert.deepEqual(r[3].slice(0, 1), ['potato-1']);
    assert.deepEqual(r[4], ['', 10, 5, '🍎 Sem comida! Quebre folhas, pegue no baú ou crafte pão.']);
    assert.deepEqual(r[5].slice(0, 3), ['', 48, 6]);
    assert.deepEqual(r[6].slice(0, 2), ['', 52]);
    assert.deepEqual(r[7], ['', 10, 5, '👻 Espectador não come!']);
    assert.deepEqual(r[8], [6]);
  });
});

test('items: armour, potion, buckets, bow, map, compass and clock', async () => {
  await withPlay(env, async (page) => {
    const r = await page.evaluate(() => {
      const use = (k) => { toast(''); useItem(k); return $('toast').textContent; };
      const out = {};
      inv.helmet = 0;
      out.noHelmet = use('helmet');
      inv.helmet = 1;
      out.wear = [use('helmet'), equipped.helmet, use('helmet'), equipped.helmet];
      inv.potion = 1; needs.health = 2; needs.hunger = 90;
      out.potion = [use('potion'), needs.health, needs.hunger, inv.potion, use('potion')];
      inv.bucket = 1; inv.waterbucket = 0;
      out.dryBucket = [use('bucket'), inv.bucket];
      player.inWater = true;
      out.fill = [use('bucket'), inv.bucket, inv.waterbucket];
      player.inWater = false;
      needs.thirst = 5;
      out.drinkBucket = [use('waterbucket'), inv.bucket, inv.waterbucket, needs.thirst, stats.drank];
      inv.arrow = 0;
      out.noArrow = use('bow');
      inv.arrow = 2;
      animals = [{ kind: 'chicken', x: player.x + Math.sin(camYaw) * 5, y: player.y, z: player.z + Math.cos(camYaw) * 5 }];
      drops = [];
      out.hit = [use('bow'), drops.map((d) => d.kind).join(), inv.arrow];
      animals = [{ kind: 'pig', x: player.x - Math.sin(camYaw) * 5, y: player.y, z: player.z - Math.cos(camYaw) * 5 }];
      out.miss = [use('bow'), inv.arrow];
      out.map = use('map');
      window.__tramo.setPos(12.5, 10, 30.5);
      out.north = use('compass');
      window.__tramo.setPos(30.5, 10, 18.5);
      out.west = use('compass');
      hour = 13.75; day = 4;
      out.clock = use('clock');
      out.other = use('stick');
      setGameMode('creative');
      inv.potion = 0; inv.bucket = 0;
      out.creative = [use('potion'), inv.potion];
      return out;
    });
    assert.equal(r.noHelmet, '🎒 Você não tem capacete!');
    assert.deepEqual(r.wear, ['🛡️ Vestiu: capacete', true, '🎒 Tirou: capacete', false]);
    assert.deepEqual(r.potion, ['🧪 Poção de vida: coração cheio! ❤️', 10, 100, 0, '🧪 Sem poção! Faça no craft.']);
    assert.deepEqual(r.dryBucket, ['🪣 Chegue perto do lago pra encher o balde.', 1]);
    assert.deepEqual(r.fill, ['💧 Balde cheio de água!', 0, 1]);
    assert.deepEqual(r.drinkBucket, ['💧 Bebeu a água do balde!', 1, 0, 100, 0]);
    assert.equal(r.noArrow, '➶ Sem flechas! Faça no craft.');
    assert.deepEqual(r.hit, ['🏹 Acertou! Caiu um item 🎁', 'feather', 1]);
    assert.deepEqual(r.miss, ['🏹 Flecha voou longe!', 0]);
    assert.equal(r.map, '🗺️ Você está na chunk 0,1 · casinha na chunk 0,0');
    assert.equal(r.north, '🧭 A casinha fica para o sul!');
    assert.equal(r.west, '🧭 A casinha fica para o oeste!');
    assert.equal(r.clock, '🕐 Agora são 13h no jogo · Dia 4');
    assert.equal(r.other, '🥢 graveto: use no craft 🛠');
    assert.deepEqual(r.creative, ['🧪 Poção de vida: coração cheio! ❤️', 0]);
  });
});

test('sleeping: refused by day and away from the bed, allowed at 18.5 near it, and the wake-up a moment later', async () => {
  await withPlay(env, async (page) => {
    const r = await page.evaluate(() => {
      // The flock's first-sight toast would replace the morning greeting.
      birdsToastShown = true;
      const sleep = (h) => { hour = h; toast(''); sleeping = 0; trySleep(); return [$('toast').textContent, sleeping]; };
      const out = {};
      out.far = sleep(22);
      window.__tramo.setPos(bedPos.x + 0.5, bedPos.y, bedPos.z + 1.5);
      out.day = sleep(18.4);
      out.morning = sleep(6.6);
      effMods.daylock = 'night';
      out.locked = sleep(12)[1];
      effMods.daylock = null;
      out.evening = sleep(18.5);
      out.fade = $('fade').style.opacity;
      needs.health = 4; needs.energy = 3;
      return out;
    });
    assert.deepEqual(r.far, ['🛏 Chegue perto da cama da casinha para dormir!', 0]);
    assert.deepEqual(r.day, ['☀️ Ainda é dia! Durma quando anoitecer.', 0]);
    assert.deepEqual(r.morning[1], 0);
    assert.equal(r.locked, 2.2);
    assert.deepEqual(r.evening, ['', 2.2]);
    assert.equal(r.fade, '1');
    await page.waitForFunction(() => stats.slept === 2);
    const s = await page.evaluate(() => [day, hour < 7.1, needs.energy, needs.health, $('fade').style.opacity, $('toast').textContent]);
    // Two nights slept (the locked one too), three health points each.
    assert.deepEqual(s, [3, true, 100, 10, '0', '🌅 Bom dia! Dia 3 no Tramontília!']);
  });
});

test('needs run down and hurt only in survival: at most once per 4 s, with the first empty need\'s message', async () => {
  await withPlay(env, async (page) => {
    const r = await page.evaluate(() => {
      window.updateWeather = () => {};
      const out = {};
      // Fifty seconds standing still by day, then moving at night.
      needs.hunger = needs.thirst = needs.energy = 100;
      hour = 10;
      for (let i = 0; i < 1000; i++) stepNeeds(0.05);
      out.still = [needs.hunger, needs.thirst, needs.energy].map((v) => +v.toFixed(2));
      player.vx = 2; hour = 20;
      needs.hunger = needs.thirst = needs.energy = 100;
      for (let i = 0; i < 1000; i++) stepNeeds(0.05);
      out.moving = [needs.hunger, needs.thirst, needs.energy].map((v) => +v.toFixed(2));
      player.vx = 0;
      // All empty: damage with the hunger message, then not again within 4 s.
      needs.hunger = needs.thirst = needs.energy = 0;
      needs.health = 10;
      player.hurtAt = timeNow - 5;
      toast('');
      stepNeeds(0.01);
      out.hurt = [needs.health, $('toast').textContent];
      timeNow += 3.9;
      stepNeeds(0.01);
      out.within = needs.health;
      timeNow += 0.2;
      needs.hunger = 50;
      stepNeeds(0.01);
      out.after = [needs.health, $('toast').textContent];
      for (const mode of ['adventure', 'creative', 'spectator']) {
        setGameMode(mode);
        needs.health = 10; needs.hunger = needs.thirst = 0; needs.energy = 50;
        timeNow += 10;
        stepNeeds(1);
        out[mode] = [needs.health, +needs.energy.toFixed(2)];
      }
      return out;
    });
    assert.deepEqual(r.still, [85, 80, 84]);
    assert.deepEqual(r.moving, [72.5, 65, 57.5]);
    assert.deepEqual(r.hurt, [9, '🍗 Você está com muita fome! Coma uma maçã!']);
    assert.equal(r.within, 9);
    assert.deepEqual(r.after, [8, '💧 Você está com muita sede! Beba água no lago!']);
    assert.deepEqual(r.adventure, [10, 49.15]);
    assert.deepEqual(r.creative, [10, 50]);
    assert.deepEqual(r.spectator, [10, 50]);
  });
});

test('the clock: a day lasts 7 minutes, midnight starts the next day, the mods can lock it; drinking needs the lake', async () => {
  await withPlay(env, async (page) => {
    const r = await page.evaluate(() => {
      window.updateWeather = () => {};
      const out = {};
      hour = 8;
      for (let i = 0; i < 100; i++) stepClock(0.05);
      out.fiveSeconds = +(hour - 8).toFixed(4);
      hour = 23.999;
      stepClock(0.05);
      out.midnight = [day, +hour.toFixed(4), $('toast').textContent];
      effMods.daylock = 'night';
      stepClock(0.05);
      out.night = [hour, day];
      effMods.daylock = null;
      out.dayFactor = [dayFactor() < 0.5];
      toast('');
      drinkWater();
      out.dry = [$('toast').textContent, stats.drank];
      needs.thirst = 10;
      window.__tramo.setPos(LAKE.x + 0.5, WATER_TOP - 2, LAKE.z + 0.5);
      out.near = nearWater();
      drinkWater();
      out.lake = [$('toast').textContent, needs.thirst, stats.drank, questIndex];
      return out;
    });
    assert.equal(r.fiveSeconds, 0.2857);
    assert.deepEqual(r.midnight, [2, 0.0019, '🌅 Dia 2 no Tramontília!']);
    assert.deepEqual(r.night, [22, 2]);
    assert.deepEqual(r.dry, ['💧 Chegue perto do lago para beber água!', 0]);
    assert.equal(r.near, true);
    assert.deepEqual(r.lake, ['💧 Glup glup! Sede matada!', 100, 1, 0]);
  });
});

test('quests complete in order: three logs before the instrument give two stars at once when it is taken', async () => {
  await withPlay(env, async (page) => {
    const r = await page.evaluate(() => {
      window.sfxLog = [];
      const realSfx = sfx;
      window.sfx = (n) => { window.sfxLog.push(n); realSfx(n); };
      window.toasts = [];
      const realToast = toast;
      window.toast = (m, ms) => { window.toasts.push(m); realToast(m, ms); };
      stats.wood = 3;
      checkQuests();
      const before = [questIndex, stars, $('quest').textContent];
      window.__tramo.setPos(ocarinaPos.x, ocarinaPos.y - 2.55, ocarinaPos.z + 1);
      updateContext();
      const ctx = [contextState, $('contextBtn').textContent, $('contextBtn').classList.contains('show')];
      doContext();
      return {
        before, ctx,
        after: [questIndex, stars, hasOcarina, isLink, $('quest').textContent, $('toast').textContent],
        quests: window.sfxLog.filter((n) => n === 'quest').length,
        starToasts: window.toasts.filter((t) => t.startsWith('⭐')),
        buttons: [$('tocarBtn').classList.contains('show'), $('linkBtn').classList.contains('show'), $('linkBtn').textContent],
      };
    });
    assert.deepEqual(r.before, [0, 0, '⭐ 0 · Missão: pegue o instrumento musical 🎵 (perto da casinha) (0/1)']);
    assert.deepEqual(r.ctx, ['ocarina', '🎵 PEGAR O INSTRUMENTO', true]);
    assert.deepEqual(r.after, [2, 2, true, true, '⭐ 2 · Missão: aperte CRAFT e faça tábuas e gravetos (0/2)',
      '⭐ Missão cumprida! Você tem 2 estrelas!']);
    assert.equal(r.quests, 2);
    assert.deepEqual(r.starToasts, ['⭐ Missão cumprida! Você tem 1 estrela!', '⭐ Missão cumprida! Você tem 2 estrelas!']);
    assert.deepEqual(r.buttons, [true, true, '↩ Voltar ao normal']);
  });
});
