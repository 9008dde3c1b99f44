function toast(msg) { return msg; }
