export function step(dt) {}
