let player = null;
function toast() {}
