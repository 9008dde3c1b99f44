// What the simulation asks of the parts above it: the scene's particles, the
// player's health and the backpack. The start-up sets them; until then they
// do nothing, so the simulation's rules also run on their own.

function nothing() {}

export const simHooks = {
  particles: nothing,     // (x, y, z, count, colors, speed, size, life, spread)
  splash: nothing,        // (x, z, big)
  bubbles: nothing,       // (x, y, z, count)
  hardLanding: nothing,   // (vy, fallVy)
  hurt: nothing,          // (amount, message)
  pickUp: nothing,        // (kind, count, quiet)
};

export function setSimHooks(fns) {
  for (const name of Object.keys(fns)) {
    if (Object.hasOwn(simHooks, name)) simHooks[name] = fns[name];
  }
}
