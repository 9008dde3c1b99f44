// Local names that hide the owner's, and text that only looks like a write.
import { inv, hp, LIMITS, heal } from './owner.js';

function fromParameter(inv, [hp, { n: LIMITS }] = []) { inv.apple = 1; hp++; return LIMITS; }
function fromLocals() {
  let inv = {};
  inv.apple = 2;
  const { hp, ...rest } = LIMITS;
  var count = 0;
  for (let hp = 0; hp < 3; hp++) count += hp;
  return [inv, hp, rest, count];
}
const fromArrow = (hp) => { hp -= 1; return hp; };
const fromBareArrow = inv => inv.apple++;
const fromExpression = function hp() { hp.calls = 1; };
function fromInnerFunction() {
  function inv() {}
  inv.cache = 1;
  class hp {}
  hp.count = 0;
}
function fromCatch() {
  try { heal(1); } catch (hp) { hp.message = ''; }
}
function fromVarHoisting() {
  if (true) { var hp = 2; }
  hp += 1;
}
const words = {
  hp: 'hp = 1',
  inv(x) { return x; },
  get bag() { return inv.apple; },
};
// hp = 0; inv.apple = 0;
/* hp = 0; inv.apple = 0; */
const text = "hp = 0" + 'inv.apple = 0' + `hp = ${hp / 2 / 1} inv.apple = 0`;
const pattern = /hp = 1|inv\.apple = 0/g.test(text) ? hp / 2 : inv.apple;
const obj = { inv: 1 };
obj.inv = 2;
LIMITS.hp = 12;
heal(hp ? 1 : LIMITS.hp);
