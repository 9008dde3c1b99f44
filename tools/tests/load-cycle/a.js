import { B } from './b.js';

export const A = B + 1;
