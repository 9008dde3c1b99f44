// For the tests of stored worlds: filling the world with edits, what local
// storage holds, and the page's word for a refused save.

export const SAVE_TROUBLE = '💾 O navegador não deixou salvar o jogo (o armazenamento está cheio ou bloqueado)! Para não perder nada: ☰ MENU → 💾 Salvar jogo em arquivo.';

// In the page: the first n cells of the world edited, layer by layer from
// the bottom, with five kinds in turn (air among them), starting `turn`
// kinds on (another world of as many edits): `size` is n or [n, turn].
export function fillWorld(size) {
  const [count, turn = 0] = [].concat(size);
  const kinds = ['stone', 'glass', 'sand', 'brick', ''];
  let i = turn;
  const n = count + turn;
  for (let y = 0; y < H && i < n; y++) {
    for (let z = 0; z < D && i < n; z++) {
      for (let x = 0; x < W && i < n; x++) setBlock(x, y, z, kinds[i++ % kinds.length]);
    }
  }
}

// In the page: the characters local storage holds for the game's origin.
export function storedChars() {
  let n = 0;
  for (let i = 0; i < localStorage.length; i++) {
    const k = localStorage.key(i);
    n += k.length + localStorage.getItem(k).length;
  }
  return n;
}

// In the page: what the game's storage holds, read as a test sees it: the
// database's pointer, each slot's edits (its records merged), and the
// local edits.
export async function storedWorlds() {
  const db = await new Promise((resolve, reject) => {
    const r = indexedDB.open('tramontilia');
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const read = (what) => new Promise((resolve, reject) => {
    const q = db.transaction('registros').objectStore('registros')[what]();
    q.onsuccess = () => resolve(q.result);
    q.onerror = () => reject(q.error);
  });
  const keys = db.objectStoreNames.contains('registros') ? await read('getAllKeys') : [];
  const values = keys.length ? await read('getAll') : [];
  db.close();
  const out = { pointer: null, slots: {}, local: JSON.parse(localStorage.getItem('tramontilia-edits-v1') || 'null') };
  keys.forEach((k, i) => {
    if (k === 'jogo') out.pointer = values[i];
    else Object.assign(out.slots[k[1]] ||= {}, JSON.parse(values[i]));
  });
  return out;
}
