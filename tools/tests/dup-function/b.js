function step(dt) {}
