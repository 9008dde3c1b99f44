const greeting = `olá ${ok()}`;
const broken = `never closed;
