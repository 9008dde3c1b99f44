import { open } from './a.js';
import { secret, nothing } from './a.js';

export const sum = open + secret + nothing;
