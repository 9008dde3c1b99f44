// Every way another file can write through the owner's state; assigning
// an import is ESLint's to refuse.
import { inv, hp, LIMITS, giveItem } from './owner.js';

hp = 2;
hp -= 1;
hp++;
--hp;
inv.apple = 1;
inv['bread'] += 2;
inv.list.length++;
delete inv[name];
inv.list.push(1);
Object.assign(inv, { egg: 1 });
[hp] = [3];
({ hp } = LIMITS);
for (hp of [1, 2]) giveItem('apple');
const shown = `${(inv.seen = true)}`;
giveItem = null;
function noop() { return hp + inv.apple; }
