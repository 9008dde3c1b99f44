// The room record `mp` and the texts of a room's life: a fresh record put
// in place (resetRoom), the identity a welcome gives a guest, and the host's
// book of its guests' connections (one per peer id).

import { shutConnection } from './channel.js';

export const ROOM_TEXT = {
  noPeerJS: '😢 A sala online precisa de internet e não carregou agora. Tente de novo daqui a pouco!',
  creating: '🌐 Criando a sala…',
  createFailed: '😢 Não consegui criar a sala agora. Confira a internet e tente de novo!',
  typeCode: '✏️ Escreva o código da sala do seu amigo!',
  joinFailed: '😢 Não consegui entrar na sala. Confira o código e a internet!',
  notFound: '😢 Não achei essa sala. Confira o código e se o seu amigo criou a sala!',
  full: '🚪 A sala está cheia! Espere alguém sair e tente de novo.',
  receiving: '⏳ Conectado! Recebendo o mundo da sala…',
  closed: '😢 A sala fechou (o dono saiu). Crie outra sala!',
  lost: '📡 A conexão com a sala caiu. Toque em ▶ Entrar na sala para voltar!',
  lostToast: '📡 A conexão com a sala caiu. Para voltar: ☰ MENU → 🌐 SALA → ▶ Entrar na sala.',
  serverLost: '📡 Sem contato com o servidor das salas: quem já está na sala continua jogando, mas ninguém novo consegue entrar agora. Tentando de novo…',
  left: '🚪 Você saiu da sala.',
};

export let mp = freshRoom();

// role, peer, code, conns, hostConn, myId, myColor, connecting, leaving,
// joinTimer and createTries as the room's texts name them; besides them the
// connections welcomed and the room's tick.
function freshRoom() {
  return {
    role: null, peer: null, code: '', conns: Object.create(null), hostConn: null, myId: '', myColor: 0,
    connecting: false, leaving: false, joinTimer: 0, createTries: 0, welcomed: new WeakSet(), tick: 0,
  };
}

// A fresh record in place; the old one is handed back to be taken apart.
export function resetRoom() {
  const old = mp;
  mp = freshRoom();
  return old;
}

export function setPeer(peer) { mp.peer = peer; }

// A creation (counted: a taken id allows a few) or a join under way.
export function startAttempt(creating) {
  mp.connecting = true;
  if (creating) mp.createTries++;
}

export function endAttempt() { mp.connecting = false; }

export function openAsHost(code) {
  mp.role = 'host';
  mp.code = code;
  mp.connecting = false;
  mp.myColor = 0;
}

export function joinAsGuest(conn, code) {
  mp.hostConn = conn;
  mp.role = 'guest';
  mp.code = code;
}

export function setJoinTimer(timer) { mp.joinTimer = timer; }

export function markLeaving() { mp.leaving = true; }

export function setRoomTick(timer) {
  clearInterval(mp.tick);
  mp.tick = timer;
}

// The welcome tells a guest who it is in the room.
export function mpTakeIdentity(id, color) {
  mp.myId = id;
  mp.myColor = color;
  clearTimeout(mp.joinTimer);
  mp.joinTimer = 0;
}

export function keepGuest(id, conn) { mp.conns[id] = conn; }

export function forgetGuest(id) { delete mp.conns[id]; }

// A connection gets one welcome: true the first time a guest's connection asks.
export function claimWelcome(id) {
  const conn = mp.conns[id];
  if (!conn || mp.welcomed.has(conn)) return false;
  mp.welcomed.add(conn);
  return true;
}

export function isWelcomed(conn) { return mp.welcomed.has(conn); }

// A guest the room cannot take after all: its page hears the close.
export function dropGuest(id) {
  const conn = mp.conns[id];
  forgetGuest(id);
  if (conn) shutConnection(conn);
}
