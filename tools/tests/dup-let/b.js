let player = {};
