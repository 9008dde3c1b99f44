export function ok() { return 1; }
