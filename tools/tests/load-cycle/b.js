import { A } from './a.js';

export const B = 1;
export const twice = A * 2;
export function later() { return A; }
