let player = null;
