// Clicks that land while the page is still starting, before its buttons
// are wired: each is kept, its button shown pressed, and clicked again once
// the buttons listen, so no tap during the start is lost.

let heldClicks = null;

export function holdEarlyClicks() {
  heldClicks = [];
  document.addEventListener('click', holdClick, true);
}

function holdClick(ev) {
  if (!heldClicks || !(ev.target instanceof Element)) return;
  ev.preventDefault();
  ev.stopImmediatePropagation();
  heldClicks.push(ev.target);
  const button = ev.target.closest('button');
  if (button) button.classList.add('early-press');
}

export function releaseEarlyClicks() {
  if (!heldClicks) return;
  document.removeEventListener('click', holdClick, true);
  const clicks = heldClicks;
  heldClicks = null;
  for (const el of document.querySelectorAll('.early-press')) el.classList.remove('early-press');
  for (const el of clicks) if (el.isConnected) el.click();
}
