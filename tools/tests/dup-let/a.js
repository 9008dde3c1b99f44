export let player = null;
