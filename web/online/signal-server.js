// Which PeerJS signalling server the rooms meet on: the one the address
// names with `sinal=HOST:PORT[/PATH]` (https:// or wss:// in front for a
// secure one), else the library's public service. Owns the choice
// (`signalChoice`), the Peer made for it (newRoomPeer), the room box's line
// that names it and what a player should try when it cannot be reached.

import { $ } from '../base/base.js';

const SIGNAL_QUERY = 'sinal';
const VALUE_MAX = 300;       // longer is no address anyone typed
const HOST_MAX = 253;
const PATH_MAX = 200;
const SHOWN_MAX = 60;        // of a refused value, in the room box
const PORT_MAX = 65535;
const SCHEMES = { 'https://': 443, 'wss://': 443, 'http://': 80, 'ws://': 80 };
const SECURE_SCHEMES = ['https://', 'wss://'];
const LABEL_RE = /^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$/;
const PATH_RE = /^\/[A-Za-z0-9._~/-]*$/;
// Names that only mean something inside one network.
const LOCAL_SUFFIXES = ['.local', '.lan', '.home', '.internal', '.localdomain', '.home.arpa', '.localhost'];
// The PeerJS errors that say the server itself did not answer.
const SERVER_ERRORS = ['network', 'server-error', 'socket-error', 'socket-closed', 'ssl-unavailable'];

const REFUSED = {
  empty: 'está vazio',
  tooLong: 'é comprido demais',
  scheme: 'na frente só vale https:// ou wss:// (ou http:// e ws://)',
  host: 'o endereço do computador não vale',
  noPort: 'falta a porta, depois de dois-pontos',
  port: 'a porta é um número de 1 a 65535',
  path: 'o caminho depois da porta só leva letras, números e . _ ~ - /',
};

// What the address asks for, read once: { server, refused }. `server` is
// null for the public service; `refused` holds a bad value as it was typed.
export const signalChoice = readSignalChoice(typeof location !== 'undefined' ? location.search : '');

export function readSignalChoice(search) {
  const params = new URLSearchParams(search);
  if (!params.has(SIGNAL_QUERY)) return { server: null, refused: null };
  const value = params.get(SIGNAL_QUERY);
  const parsed = parseSignalServer(value);
  return parsed.server ? { server: parsed.server, refused: null } : { server: null, refused: { value, why: parsed.why } };
}

// "HOST:PORT", "HOST:PORT/PATH", with an optional scheme in front:
// { server: { host, port, path, secure, local, label } } or { why }.
// Nothing but a host name or address, a port and a plain path gets
// through, so the value cannot reach any other part of the server's address.
export function parseSignalServer(value) {
  let rest = String(value == null ? '' : value).trim();
  if (!rest) return { why: REFUSED.empty };
  if (rest.length > VALUE_MAX) return { why: REFUSED.tooLong };
  let scheme = '';
  const schemeMatch = /^[a-z][a-z0-9+.-]*:\/\//i.exec(rest);
  if (schemeMatch) {
    scheme = schemeMatch[0].toLowerCase();
    if (!(scheme in SCHEMES)) return { why: REFUSED.scheme };
    rest = rest.slice(scheme.length);
  }
  const slash = rest.indexOf('/');
  const hostPort = slash < 0 ? rest : rest.slice(0, slash);
  const path = slash < 0 ? '/' : rest.slice(slash);
  const split = splitHostPort(hostPort);
  if (!split) return { why: REFUSED.host };
  const host = checkHost(split.host);
  if (!host) return { why: REFUSED.host };
  let port = scheme ? SCHEMES[scheme] : 0;
  if (split.port !== null) {
    if (!/^\d{1,5}$/.test(split.port) || +split.port < 1 || +split.port > PORT_MAX) return { why: REFUSED.port };
    port = +split.port;
  }
  if (!port) return { why: REFUSED.noPort };
  if (path.length > PATH_MAX || !PATH_RE.test(path)) return { why: REFUSED.path };
  const secure = SECURE_SCHEMES.includes(scheme);
  const label = (secure ? 'https://' : '') + host + ':' + port + (path === '/' ? '' : path);
  return { server: { host, port, path, secure, local: isLocalHost(host), label } };
}

// "[v6]:port", "name:port", "name" (port null); null when malformed.
function splitHostPort(text) {
  if (text.startsWith('[')) {
    const end = text.indexOf(']');
    if (end < 0) return null;
    const after = text.slice(end + 1);
    if (after && !after.startsWith(':')) return null;
    return { host: text.slice(0, end + 1), port: after ? after.slice(1) : null };
  }
  const colon = text.indexOf(':');
  if (colon < 0) return { host: text, port: null };
  return { host: text.slice(0, colon), port: text.slice(colon + 1) };
}

// The host in the form the library puts into its addresses (lower case,
// IPv6 in brackets), or null. A name whose last part is a number is an
// IPv4 address to a browser, so it must be a plain dotted quad.
function checkHost(text) {
  if (text.startsWith('[')) return checkIPv6(text);
  const host = text.toLowerCase();
  if (!host || host.length > HOST_MAX) return null;
  const labels = host.split('.');
  const last = labels[labels.length - 1];
  if (/^\d+$/.test(last) || /^0x[0-9a-f]*$/.test(last)) return isDottedQuad(host) ? host : null;
  return labels.every((l) => LABEL_RE.test(l)) ? host : null;
}

function isDottedQuad(host) {
  const parts = host.split('.');
  return parts.length === 4 && parts.every((p) => /^(?:0|[1-9]\d{0,2})$/.test(p) && +p <= 255);
}

// The browser's own reading of the address, so what it connects to is
// what the room box shows.
function checkIPv6(text) {
  if (!/^\[[0-9a-f:.]+\]$/i.test(text)) return null;
  try {
    return new URL('http://' + text + '/').hostname;
  } catch (e) {
    return null;
  }
}

// A server inside this network (private, loopback or link-local address,
// or a name without a public domain): host candidates are enough there.
export function isLocalHost(host) {
  if (host.startsWith('[')) return host === '[::1]' || /^\[f[cd]/.test(host) || /^\[fe[89ab]/.test(host);
  if (isDottedQuad(host)) {
    const [a, b] = host.split('.').map(Number);
    return a === 10 || a === 127 || (a === 169 && b === 254) || (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168);
  }
  return host === 'localhost' || !host.includes('.') || LOCAL_SUFFIXES.some((s) => host.endsWith(s));
}

// The options for the chosen server, or undefined for the public service.
// On one network no STUN or TURN server is asked for anything; elsewhere
// the library's own list stays.
export function signalPeerOptions(server = signalChoice.server) {
  if (!server) return undefined;
  const options = { host: server.host, port: server.port, path: server.path, secure: server.secure };
  if (server.local) options.config = { iceServers: [] };
  return options;
}

// A Peer on the chosen server; without a choice, made as always, with no options.
export function newRoomPeer(id) {
  const options = signalPeerOptions();
  if (!options) return id === undefined ? new window.Peer() : new window.Peer(id);
  return new window.Peer(id, options);
}

// The room box names the server a room will use, or says why the one in
// the address was refused; with the public service the line stays hidden.
export function showSignalServer() {
  const el = $('mpServer');
  if (!el) return;
  const text = signalServerLine();
  el.textContent = text;
  el.classList.toggle('hidden', !text);
}

export function signalServerLine(choice = signalChoice) {
  if (choice.server) return '🛰️ Servidor: ' + choice.server.label;
  if (!choice.refused) return '';
  const value = String(choice.refused.value);
  const shown = value.length > SHOWN_MAX ? value.slice(0, SHOWN_MAX) + '…' : value;
  return '⚠️ O servidor sinal=' + shown + ' não serve: ' + choice.refused.why +
    '. Escreva como sinal=192.168.0.10:9000. As salas usam o serviço público.';
}

// What to try when a peer error came from the chosen server (it did not
// answer, or it holds no such room); '' with the public service or for
// another error, where the room's own texts say it.
export function signalTrouble(err, server = signalChoice.server) {
  if (!server) return '';
  const type = err && err.type;
  if (SERVER_ERRORS.includes(type)) {
    return '😢 O servidor de salas ' + server.label + ' não respondeu. ' + (server.local
      ? 'Confira se ele está ligado (npx peer --port ' + server.port + ') e se este computador está na mesma rede que ele.'
      : 'Confira o endereço e a internet.');
  }
  if (type === 'peer-unavailable') {
    return '😢 Não achei essa sala no servidor ' + server.label +
      '. Confira o código e se o seu amigo abriu o jogo com ?sinal=' + server.label + ' também.';
  }
  return '';
}

// The server found the room but the pages never got a connection between
// them: what to try, or '' with the public service.
export function signalLinkTrouble(server = signalChoice.server) {
  if (!server) return '';
  return '😢 O servidor achou a sala, mas a conexão com o seu amigo não abriu. ' +
    (server.local ? 'Confira se vocês estão na mesma rede (o mesmo Wi-Fi ou cabo)' : 'Confira a internet de vocês dois') +
    ' e se o firewall deixa o navegador conectar.';
}
