// The world effects a room shares: what the host sends (worldModState,
// mpBroadcastMods) and a guest taking the host's over (setHostWorldMods);
// the mod model keeps them and checks them.

import { toast } from '../base/toast.js';
import { computeEffMods, setHostWorldEffects } from '../mods/model.js';
import { mp, mpSendAll } from './rooms.js';

// Sky, block colouring, day lock, apple rain and the realistic look of the
// mods switched on here.
export function worldModState() {
  const eff = computeEffMods();
  return {
    sky: eff.sky || null, blocks: eff.blocks || null, daylock: eff.daylock || null,
    apples: eff.apples === true, realistic: !!eff.realistic,
  };
}

export function setHostWorldMods(data, announce) {
  setHostWorldEffects(data);
  if (announce) toast('🧩 Os mods do mundo da sala foram atualizados!', 2800);
}

export function mpBroadcastMods(mod, turningOn) {
  if (mp.role !== 'host') return;
  mpSendAll({ t: 'mods', world: worldModState() });
  toast('🧩 ' + mod.emoji + ' ' + mod.name + (turningOn ? ' ligado para a sala toda!' : ' desligado para a sala.'), 3000);
}
