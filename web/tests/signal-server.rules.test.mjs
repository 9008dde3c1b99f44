// The signalling server a page's address chooses with `sinal=`: what is
// taken, what is refused and why, the Peer options and the texts for it.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  parseSignalServer, readSignalChoice, signalPeerOptions, signalServerLine, signalTrouble, signalLinkTrouble,
} from '../online/signal-server.js';

// value -> [host, port, path, secure, local, label]
const TAKEN = [
  ['192.168.0.10:9000', ['192.168.0.10', 9000, '/', false, true, '192.168.0.10:9000']],
  ['  10.0.0.5:9000 ', ['10.0.0.5', 9000, '/', false, true, '10.0.0.5:9000']],
  ['127.0.0.1:9000/myapp', ['127.0.0.1', 9000, '/myapp', false, true, '127.0.0.1:9000/myapp']],
  ['172.20.1.1:9000', ['172.20.1.1', 9000, '/', false, true, '172.20.1.1:9000']],
  ['169.254.3.4:9000', ['169.254.3.4', 9000, '/', false, true, '169.254.3.4:9000']],
  ['172.32.0.1:9000', ['172.32.0.1', 9000, '/', false, false, '172.32.0.1:9000']],
  ['8.8.8.8:9000', ['8.8.8.8', 9000, '/', false, false, '8.8.8.8:9000']],
  ['Meu-PC:9000', ['meu-pc', 9000, '/', false, true, 'meu-pc:9000']],
  ['pc.home.arpa:9000', ['pc.home.arpa', 9000, '/', false, true, 'pc.home.arpa:9000']],
  ['sala.local:9000', ['sala.local', 9000, '/', false, true, 'sala.local:9000']],
  ['localhost:9000', ['localhost', 9000, '/', false, true, 'localhost:9000']],
  ['https://salas.example.org', ['salas.example.org', 443, '/', true, false, 'https://salas.example.org:443']],
  ['WSS://Salas.Example.org:8443/peer/', ['salas.example.org', 8443, '/peer/', true, false, 'https://salas.example.org:8443/peer/']],
  ['http://192.168.0.10:9000', ['192.168.0.10', 9000, '/', false, true, '192.168.0.10:9000']],
  ['ws://sala.lan', ['sala.lan', 80, '/', false, true, 'sala.lan:80']],
  ['[::1]:9000', ['[::1]', 9000, '/', false, true, '[::1]:9000']],
  ['[FD00:0::1]:9000', ['[fd00::1]', 9000, '/', false, true, '[fd00::1]:9000']],
  ['[2001:db8::1]:9000', ['[2001:db8::1]', 9000, '/', false, false, '[2001:db8::1]:9000']],
];

test('a server address is taken as host, port and path, secure with https:// or wss://', () => {
  for (const [value, [host, port, path, secure, local, label]] of TAKEN) {
    assert.deepEqual(parseSignalServer(value), { server: { host, port, path, secure, local, label } }, value);
  }
});

// value -> the reason's first words
const REFUSED = [
  ['', 'está vazio'],
  ['   ', 'está vazio'],
  ['x'.repeat(301), 'é comprido'],
  ['192.168.0.10', 'falta a porta'],
  ['192.168.0.10:', 'a porta'],
  ['192.168.0.10:0', 'a porta'],
  ['192.168.0.10:65536', 'a porta'],
  ['192.168.0.10:+900', 'a porta'],
  ['192.168.0.10:9000?key=x', 'a porta'],
  ['192.168.0.10:9000:9001', 'a porta'],
  ['ftp://192.168.0.10:9000', 'na frente'],
  ['javascript://alert(1)', 'na frente'],
  ['user@192.168.0.10:9000', 'o endereço'],
  ['192.168.0.300:9000', 'o endereço'],
  ['192.168.010.1:9000', 'o endereço'],
  ['1.2.3:9000', 'o endereço'],
  ['0x7f000001:9000', 'o endereço'],
  ['-pc-:9000', 'o endereço'],
  ['a..b:9000', 'o endereço'],
  ['exa_mple.com:9000', 'o endereço'],
  ['sála.com:9000', 'o endereço'],
  [':9000', 'o endereço'],
  ['[::1:9000', 'o endereço'],
  ['[::g]:9000', 'o endereço'],
  ['[::1]x:9000', 'o endereço'],
  ['192.168.0.10:9000/a?b=1', 'o caminho'],
  ['192.168.0.10:9000/a#b', 'o caminho'],
  ['192.168.0.10:9000/a b', 'o caminho'],
  ['192.168.0.10:9000/%2e%2e', 'o caminho'],
  ['192.168.0.10:9000/' + 'p'.repeat(200), 'o caminho'],
];

test('a bad server address is refused with its reason', () => {
  for (const [value, why] of REFUSED) {
    const parsed = parseSignalServer(value);
    assert.equal(parsed.server, undefined, value);
    assert.ok(parsed.why.startsWith(why), `${value}: ${parsed.why}`);
  }
});

test('the address query chooses the server, the public service without it', () => {
  const none = { server: null, refused: null };
  assert.deepEqual(readSignalChoice(''), none);
  assert.deepEqual(readSignalChoice('?leve2d=1'), none);
  assert.equal(readSignalChoice('?leve2d=1&sinal=127.0.0.1%3A9000').server.label, '127.0.0.1:9000');
  assert.deepEqual(readSignalChoice('?sinal=').refused, { value: '', why: 'está vazio' });
  assert.equal(readSignalChoice('?sinal=a+b:9000').server, null);
});

test('the Peer options name the server, and on one network no STUN or TURN server', () => {
  const { server: lan } = parseSignalServer('192.168.0.10:9000/myapp');
  const { server: far } = parseSignalServer('wss://salas.example.org');
  assert.deepEqual(signalPeerOptions(lan), { host: '192.168.0.10', port: 9000, path: '/myapp', secure: false, config: { iceServers: [] } });
  // No config key at all: the library spreads the options over its defaults.
  assert.deepEqual(signalPeerOptions(far), { host: 'salas.example.org', port: 443, path: '/', secure: true });
  assert.equal(signalPeerOptions(null), undefined);
});

test('the room box line names the chosen server, or says why the address was refused', () => {
  assert.equal(signalServerLine(readSignalChoice('?sinal=192.168.0.10:9000')), '🛰️ Servidor: 192.168.0.10:9000');
  assert.equal(signalServerLine(readSignalChoice('')), '');
  assert.equal(signalServerLine(readSignalChoice('?sinal=192.168.0.10')),
    '⚠️ O servidor sinal=192.168.0.10 não serve: falta a porta, depois de dois-pontos. ' +
    'Escreva como sinal=192.168.0.10:9000. As salas usam o serviço público.');
  const long = signalServerLine(readSignalChoice('?sinal=' + 'x'.repeat(400)));
  assert.ok(long.includes('sinal=' + 'x'.repeat(60) + '… não serve: é comprido demais'), long);
});

test('a failure on the chosen server says what to try; the public service keeps the room texts', () => {
  const { server: lan } = parseSignalServer('192.168.0.10:9000');
  const { server: far } = parseSignalServer('https://salas.example.org');
  const cases = [
    [{ type: 'server-error' }, lan, '😢 O servidor de salas 192.168.0.10:9000 não respondeu. Confira se ele está ligado (npx peer --port 9000) e se este computador está na mesma rede que ele.'],
    [{ type: 'network' }, far, '😢 O servidor de salas https://salas.example.org:443 não respondeu. Confira o endereço e a internet.'],
    [{ type: 'socket-closed' }, lan, /^😢 O servidor de salas 192\.168\.0\.10:9000 não respondeu/],
    [{ type: 'peer-unavailable' }, lan, '😢 Não achei essa sala no servidor 192.168.0.10:9000. Confira o código e se o seu amigo abriu o jogo com ?sinal=192.168.0.10:9000 também.'],
    [{ type: 'webrtc' }, lan, ''],
    [{ type: 'unavailable-id' }, lan, ''],
    [undefined, lan, ''],
    [{ type: 'server-error' }, null, ''],
  ];
  for (const [err, server, expected] of cases) {
    const text = signalTrouble(err, server);
    if (expected instanceof RegExp) assert.match(text, expected);
    else assert.equal(text, expected, JSON.stringify(err));
  }
  assert.match(signalLinkTrouble(lan), /mesma rede .* firewall/);
  assert.match(signalLinkTrouble(far), /internet de vocês dois .* firewall/);
  assert.equal(signalLinkTrouble(null), '');
});
