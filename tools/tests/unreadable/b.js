import { ok } from './a.js';
const greeting = `olá ${ok()}`;
const broken = `never closed;
