// The ocarina's tables: its six holes (`OCA_NOTES`), the melody pitches (`F`)
// and the three songs (`OCA_SONGS`), each opening six holes that trigger it.

// x, y: where the hole sits on the drawing, in percent of its box.
export const OCA_NOTES = [
  { label: 'Ré', freq: 293.66, key: '1', x: 24, y: 62 },
  { label: 'Mi', freq: 329.63, key: '2', x: 37, y: 50 },
  { label: 'Fá', freq: 349.23, key: '3', x: 50, y: 62 },
  { label: 'Lá', freq: 440.00, key: '4', x: 63, y: 50 },
  { label: 'Si', freq: 493.88, key: '5', x: 76, y: 62 },
  { label: 'Ré↑', freq: 587.33, key: '6', x: 88, y: 48 },
];

// The eight natural notes from D4 to D5; G and C have no hole of their own.
const F = { D: 293.66, E: 329.63, F: 349.23, G: 392.00, A: 440.00, B: 493.88, C: 523.25, D2: 587.33 };

// Each melody starts with its opening as played on the holes; the hints in
// the ocarina panel spell these openings out, so change both together.
export const OCA_SONGS = [
  {
    name: 'Canção da Saria', icon: '🌿', seq: [2, 3, 4, 2, 3, 4],
    melody: [
      [F.F, 0.34], [F.A, 0.34], [F.B, 0.68], [F.F, 0.34], [F.A, 0.34], [F.B, 0.68],
      [F.A, 0.34], [F.G, 0.34], [F.E, 0.68], [F.D, 0.34], [F.E, 0.34], [F.F, 0.68],
      [F.G, 0.34], [F.A, 0.34], [F.D2, 0.68], [F.C, 0.34], [F.A, 1.2],
    ],
  },
  {
    name: 'Canção de Ninar', icon: '🌙', seq: [4, 5, 3, 4, 5, 3],
    melody: [
      [F.B, 0.8], [F.D2, 0.4], [F.A, 1.2], [F.B, 0.8], [F.D2, 0.4], [F.A, 1.2],
      [F.C, 0.4], [F.B, 0.4], [F.G, 0.8], [F.E, 0.4], [F.F, 0.4], [F.D, 1.6],
    ],
  },
  {
    name: 'Canção da Epona', icon: '🐴', seq: [5, 4, 3, 5, 4, 3],
    melody: [
      [F.D2, 0.4], [F.B, 0.4], [F.A, 1.0], [F.D2, 0.4], [F.B, 0.4], [F.A, 1.0],
      [F.E, 0.4], [F.F, 0.4], [F.G, 0.6], [F.A, 0.4], [F.G, 0.4], [F.E, 1.0], [F.D, 1.4],
    ],
  },
];

// The hole whose pitch is closest on a log scale; the lower hole wins a tie.
export function nearestHole(freq) {
  let best = 0, bestDist = Infinity;
  OCA_NOTES.forEach((n, i) => {
    const d = Math.abs(Math.log(freq / n.freq));
    if (d < bestDist) { best = i; bestDist = d; }
  });
  return best;
}
