// The house chest panel: its contents (`chest`, filled by a new game) taken
// one kind at a time or all at once.

let chest = {};

function chestCount(k) {
  return chest[k] || 0;
}

function renderChest() {
  const kinds = CHEST_ORDER.filter((k) => chestCount(k) > 0);
  $('chestStatus').textContent = kinds.length
    ? 'Itens para começar a aventura. Toque para pegar!'
    : 'O baú está vazio. Você já pegou tudo! 🎉';
  $('chestList').innerHTML = kinds.map((k) => {
    const n = chestCount(k);
    return '<button class="chest-item" data-chest-item="' + escHtml(k) + '">' + escHtml(ITEM_ICON[k]) + ' ' +
      escHtml(itemName(k, n) + ' ×' + n) + ' <span class="take">PEGAR</span></button>';
  }).join('');
  $('chestAll').disabled = kinds.length === 0;
}

function openChest() {
  openPanel('chestPanel');
  chestOpen = true;
  renderChest();
}

// A tool comes at level 1 at least and keeps its wear; the rest adds up.
function takeFromChest(item) {
  const kinds = item === 'all' ? CHEST_ORDER : [item];
  const parts = [];
  for (const k of kinds) {
    const n = chestCount(k);
    if (!(n > 0)) continue;
    chest[k] = 0;
    if (TOOL_KINDS.includes(k)) {
      tools[k] = Math.max(tools[k] || 0, 1);
      inv[k] = 1;
    } else {
      inv[k] = (inv[k] || 0) + n;
    }
    parts.push(ITEM_ICON[k] + ' ' + itemName(k, n) + ' ×' + n);
  }
  if (parts.length) {
    sfx('quest');
    toast('🧰 Pegou do baú: ' + parts.join(' · '), 3800);
  }
  renderChest();
  updateHUD();
}

function wireChestPanel() {
  $('chestPanel').addEventListener('click', (ev) => {
    const item = ev.target.closest('[data-chest-item]');
    if (item) takeFromChest(item.getAttribute('data-chest-item'));
  });
  $('chestAll').addEventListener('click', () => takeFromChest('all'));
}
