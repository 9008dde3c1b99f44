let hp = 1;
function toast(msg) { return msg; }
