import { z } from './z.js';

export function y() { return z; }
