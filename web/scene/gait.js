// How fast a figure goes over the ground (`horizontalSpeed`) and from what
// speed on it walks (`WALKING_SPEED`): the head bob, the figures' legs and
// the hand's swing go by it, here and in rooms.

export const WALKING_SPEED = 0.6;

export function horizontalSpeed(p) { return Math.hypot(p.vx || 0, p.vz || 0); }
