// The page's entry: everything the page runs hangs from these imports, and
// the call of init is the last statement of the joined script. The atlas
// painter comes first, so its worker starts as early as it can.
import '../render/atlas-worker.js';
import { init } from './init.js';
import './diagnostics.js';
import '../mods/bridge.js';

init();
