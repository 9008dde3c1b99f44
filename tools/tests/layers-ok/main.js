import './low/x.js';
import './high/y.js';
