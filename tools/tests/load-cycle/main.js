import { A } from './a.js';

export const C = A;
