// The header and the one status line: toast, clock, hearts, need bars, quick
// counts, eat button, quest line, menu dot; the item in hand (`selected`).

const LOW_NEED = 25;
const HUNGRY_AT = 35;
const HEART_POINTS = 2;
const QUICK_COUNTS = [['invWood', 'wood'], ['invPlank', 'plank'], ['invStone', 'stone'], ['invDirt', 'dirt'], ['invApple', 'apple']];

const START_HAND = 'wood';

let selected = START_HAND;
let toastTimer = null;

// One line: a new toast replaces the one shown and keeps its own duration.
function toast(msg, ms) {
  const el = $('toast');
  if (!el) return;
  el.textContent = msg;
  el.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.remove('show'), ms || 2800);
}

// A toast is on screen and has not had its time yet.
function toastShowing() {
  const el = $('toast');
  return !!el && el.classList.contains('show');
}

function setBar(id, value) {
  const el = $(id);
  if (!el) return;
  const fill = el.querySelector('i');
  if (fill) fill.style.width = clamp(value, 0, 100) + '%';
  el.classList.toggle('low', value <= LOW_NEED);
}

function fmtQty(kind) {
  return gameMode === 'creative' ? '∞' : '×' + (inv[kind] || 0);
}

function updateHUD() {
  if (!inv || !needs) return;
  $('clockDay').textContent = 'DIA ' + day;
  $('clockHour').textContent = clockText(hour);
  $('hearts').innerHTML = heartsMarkup(needs.health);
  setBar('barHunger', needs.hunger);
  setBar('barThirst', needs.thirst);
  setBar('barEnergy', needs.energy);
  for (const [id, kind] of QUICK_COUNTS) $(id).textContent = fmtQty(kind);
  updateEatButton();
  $('quest').textContent = questLine();
  $('menuBtn').classList.toggle('can', canCraftSomething());
  updateSelectionUI();
}

// "HH:MM" with the sun by day and the moon by night.
function clockText(h) {
  const hours = Math.floor(h);
  const minutes = Math.floor((h - hours) * 60);
  const two = (n) => String(n).padStart(2, '0');
  const night = h >= NIGHT_HOURS.clock.from || h < NIGHT_HOURS.clock.until;
  return two(hours) + ':' + two(minutes) + (night ? ' 🌙' : ' ☀️');
}

// Two health points to a heart.
function heartsMarkup(health) {
  let html = '';
  for (let i = 0; i < FULL_HEALTH / HEART_POINTS; i++) {
    const v = health - HEART_POINTS * i;
    html += v >= HEART_POINTS ? '❤️' : v === 1 ? '💔' : '<span class="off">🖤</span>';
  }
  return html;
}

function foodTotal() {
  let total = 0;
  for (const kind of Object.keys(FOOD)) total += inv[kind] || 0;
  return total;
}

function updateEatButton() {
  const total = foodTotal();
  const creative = gameMode === 'creative';
  $('eatLabel').textContent = 'COMER ' + (creative ? '∞' : '×' + total);
  const b = $('btnEat');
  b.classList.toggle('empty', !creative && total === 0);
  b.classList.toggle('hungry', needs.hunger <= HUNGRY_AT && total > 0);
}

function questLine() {
  const q = QUESTS[questIndex];
  if (!q) return '⭐ ' + stars + ' · Você cumpriu todas as missões! 🎉';
  return '⭐ ' + stars + ' · Missão: ' + q.text + ' (' + Math.min(q.get(), q.goal) + '/' + q.goal + ')';
}

function canCraftSomething() {
  if (flyingMode()) return false;
  const table = nearTable();
  return RECIPES.some((r) => recipeState(r, table).ok);
}

function updateSelectionUI() {
  for (const el of document.querySelectorAll('[data-select]')) {
    el.classList.toggle('sel', el.getAttribute('data-select') === selected);
  }
}

// The item in hand, highlighted in the header.
function holdItem(kind) {
  selected = kind;
  updateSelectionUI();
}

function selectBlock(kind) {
  holdItem(kind);
  if (invOpen) renderInventory();
  if (craftOpen) renderCraft();
}
