// The page's entry: everything the page runs hangs from these imports, and
// the call of init is the last statement of the joined script.
import { init } from './init.js';
import './diagnostics.js';
import '../mods/bridge.js';

init();
