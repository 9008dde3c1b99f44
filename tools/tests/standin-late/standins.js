function toast() {}
