// The farm animals' box figures (`drawAnimal`): pig, sheep and chicken,
// drawn from an animal record of the simulation.

import { mirrorRow, placeFigure, figBox, figRows } from './figures.js';

// Per kind: scale, colours (also used as the palette of the rows) and the
// boxes only that kind has.
const ANIMAL_LOOKS = {
  pig: {
    scale: 0.85, body: '#f2a7bb', head: '#f7b8c9', dark: '#e58aa5', leg: 'dark',
    extras: [
      [0, 0.78, 0.88, 0.26, 0.2, 0.1, 'dark'],                     // snout
      ...mirrorRow([0.2, 1.12, 0.55, 0.14, 0.14, 0.08, 'dark']),  // ears
    ],
  },
  sheep: {
    scale: 0.85, body: '#f2f2f2', head: '#8a8a8a', dark: '#6e6e6e', leg: 'dark',
    extras: [[0, 1.02, 0.45, 0.56, 0.3, 0.4, '#ffffff']],           // wool cap
  },
  chicken: {
    scale: 0.55, body: '#ffffff', head: '#ffffff', dark: '#e63946', leg: '#f4842c',
    extras: [
      [0, 1.14, 0.62, 0.12, 0.18, 0.3, '#e63946'],                 // comb
      [0, 0.78, 0.9, 0.16, 0.12, 0.18, '#f4842c'],                 // beak
      [0, 0.85, -0.55, 0.4, 0.4, 0.14, '#e8e8e8', -0.5],           // tail
    ],
  },
};
const ANIMAL_LEGS = [[-0.22, 0.3], [0.22, 0.3], [-0.22, -0.3], [0.22, -0.3]];
const ANIMAL_LEG_SWING = 0.6;
const ANIMAL_BODY = [
  [0, 0.68, 0, 0.66, 0.55, 0.95, 'body'],
  [0, 0.85, 0.62, 0.48, 0.46, 0.42, 'head'],
];
const ANIMAL_EYES = mirrorRow([0.14, 0.92, 0.84, 0.08, 0.1, 0.03, '#222222']);

export function drawAnimal(b, a) {
  const look = ANIMAL_LOOKS[a.kind];
  if (!look) return;
  const swing = a.moving ? ANIMAL_LEG_SWING * Math.sin(a.walk) : 0;
  placeFigure(b, a.x, a.y, a.z, a.yaw, look.scale, 0, 1, look);
  // The legs of one side swing against the other side's, each about its own centre.
  ANIMAL_LEGS.forEach(([lx, lz], i) => figBox(lx, 0.22, lz, 0.16, 0.44, 0.16, look.leg, i % 2 ? swing : -swing));
  figRows(ANIMAL_BODY);
  figRows(look.extras);
  figRows(ANIMAL_EYES);
}
