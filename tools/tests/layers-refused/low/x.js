import { y } from '../high/y.js';

export function x() { return y(); }
