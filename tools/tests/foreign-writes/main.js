import './user.js';
