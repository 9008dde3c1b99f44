export let player = {};
