// Where the PeerJS library comes from: the page's tag asks the CDN; when
// that fails (no internet, a blocked CDN, bytes that miss the tag's hash)
// or has not arrived after a few seconds, the same file is asked of the
// game's own host, at the same path and under the same hash. Answers
// whether the library is there (peerJSLoaded).

import { ON_PAGE } from '../base/base.js';

const PEERJS_TAG = 'peerjsTag';
// A CDN that never answers (a network that drops its packets) would keep
// rooms waiting for minutes; a slow one that still arrives only loads the
// same library twice, which leaves the first one's peers working.
const CDN_WAIT_MS = 5000;

let fromHost = false;   // the host's copy has been asked for

// Runs as the page script is read, while the deferred tag is still on its
// way: its failure is only reported after the document has been parsed.
if (ON_PAGE) watchPeerJSTag();

export function peerJSLoaded() { return typeof window.Peer === 'function'; }

function watchPeerJSTag() {
  const tag = document.getElementById(PEERJS_TAG);
  if (!tag) return;
  const timer = setTimeout(() => { if (!peerJSLoaded()) loadFromHost(tag); }, CDN_WAIT_MS);
  tag.addEventListener('load', () => clearTimeout(timer));
  tag.addEventListener('error', () => { clearTimeout(timer); loadFromHost(tag); });
}

function loadFromHost(tag) {
  if (fromHost) return;
  fromHost = true;
  const script = document.createElement('script');
  script.src = new URL(tag.src).pathname;
  script.integrity = tag.integrity;
  script.crossOrigin = 'anonymous';
  document.body.appendChild(script);
}
