// A substitute SwitchBot cloud API v1.1 for tests and benchmarks. Node's
// standard library only. Serves HTTPS on 127.0.0.1 with a certificate from a
// test authority it makes at start-up, checks every request's signature with
// its own HMAC code, answers from a device set, and is steered through a
// plain-HTTP control API on 127.0.0.1. Prints one JSON line on stdout:
//   {"port", "controlPort", "caFile", "token", "secret"}
// and exits when its standard input closes or its parent process dies, so
// give it a pipe as standard input and keep the pipe open while you use it
// (with stdin at end of file, as from /dev/null, it exits at once).
//
// Control API (JSON in and out):
//   GET  /state        {requests: [{method, path, headers: [[name, value]...], body}],
//                       tlsConnections, headRequests}
//   POST /reset        forget requests, counts, behaviours and used nonces; default devices,
//                      credentials and options; close every open client connection
//   PUT  /devices      {deviceList, infraredRemoteList, scenes, statuses: {id: {...}}}
//   PUT  /credentials  {token, secret}
//   PUT  /options      {checkSignatures: bool, headStatus: number}
//   POST /behaviours   one behaviour or a list; each applies to one later non-HEAD request, in order
//                      (to one for its path alone when it names a path: {..., path: "/v1.1/..."}):
//     {type: "envelope", status, envelope}      any JSON value as the body
//     {type: "raw", status, bodyBase64}         exact bytes (non-JSON, invalid UTF-8)
//     {type: "stall-head"}                      never answer
//     {type: "stall-body", status, envelope?}   send the head and half the body, then stall
//     {type: "drop"}                            close the connection without an answer
//     {type: "drop-used"}                       the same, but only on a connection that served an earlier
//                                               request; a request on a new connection passes it by
//     {type: "long-body", status, bytes}        a well-formed envelope of exactly that many bytes, with
//                                               its length given
//     {type: "endless-body", status}            an envelope's start, then filler in chunks until the
//                                               client hangs up (30 s at most)
//   DELETE /behaviours  forget the behaviours not yet used

import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';

const defaultDevices = () => ({
  deviceList: [
    { deviceId: 'C0FFEE000001', deviceName: 'Desk Lamp', deviceType: 'Color Bulb', hubDeviceId: 'HUB000000001', enableCloudService: true },
    { deviceId: 'C0FFEE000002', deviceName: 'Living Room Curtain', deviceType: 'Curtain', hubDeviceId: 'HUB000000001', enableCloudService: true },
    { deviceId: 'C0FFEE000003', deviceName: 'Front Door', deviceType: 'Smart Lock', hubDeviceId: 'HUB000000001', enableCloudService: true },
    { deviceId: 'C0FFEE000004', deviceName: 'Bedroom Meter', deviceType: 'Meter', hubDeviceId: 'HUB000000001', enableCloudService: true },
    { deviceId: 'HUB000000001', deviceName: 'Hub Mini', deviceType: 'Hub Mini', hubDeviceId: '000000000000', enableCloudService: false },
  ],
  infraredRemoteList: [
    { deviceId: '01-202401010000-00000001', deviceName: 'Living Room TV', remoteType: 'TV', hubDeviceId: 'HUB000000001' },
    { deviceId: '01-202401010000-00000002', deviceName: 'Bedroom Aircon', remoteType: 'Air Conditioner', hubDeviceId: 'HUB000000001' },
    { deviceId: '01-202401010000-00000003', deviceName: 'Soundbar', remoteType: 'DIY Speaker', hubDeviceId: 'HUB000000001', customButtons: ['Mute', 'Netflix'] },
  ],
  scenes: [
    { sceneId: 'SCENE-0001', sceneName: 'Good Morning' },
    { sceneId: 'SCENE-0002', sceneName: 'Movie Night' },
  ],
  statuses: {
    C0FFEE000001: { deviceId: 'C0FFEE000001', deviceType: 'Color Bulb', hubDeviceId: 'HUB000000001', power: 'off', brightness: 80, color: '255:255:255', colorTemperature: 4000 },
    C0FFEE000002: { deviceId: 'C0FFEE000002', deviceType: 'Curtain', hubDeviceId: 'HUB000000001', calibrate: true, group: false, moving: false, slidePosition: 0 },
    C0FFEE000003: { deviceId: 'C0FFEE000003', deviceType: 'Smart Lock', hubDeviceId: 'HUB000000001', lockState: 'locked', doorState: 'closed', calibrate: true },
    C0FFEE000004: { deviceId: 'C0FFEE000004', deviceType: 'Meter', hubDeviceId: 'HUB000000001', temperature: 21.5, humidity: 48, battery: 90 },
    HUB000000001: { deviceId: 'HUB000000001', deviceType: 'Hub Mini', hubDeviceId: '000000000000' },
  },
});
const defaultCredentials = () => ({ token: 'test-token', secret: 'test-secret' });
const defaultOptions = () => ({ checkSignatures: true, headStatus: 404 });

let devices = defaultDevices();
let credentials = defaultCredentials();
let options = defaultOptions();
let behaviours = [];
let requests = [];
let usedNonces = new Set();
let tlsConnections = 0;
let headRequests = 0;
const openSockets = new Set();
const stallTimers = new Set();
// Requests each connection has served, for "drop-used".
const servedOn = new WeakMap();

function makeCertificate() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tovik-cloud-'));
  const file = (name) => path.join(dir, name);
  const openssl = (...args) => execFileSync('openssl', args, { stdio: ['ignore', 'ignore', 'pipe'] });
  // The authority signs with RSA: Wine's certificate check misreads an ECDSA
  // signature whose r or s is shorter than the curve's size (about one
  // certificate in sixty), which failed every request of that test program.
  openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
    '-subj', '/CN=Tovik Test Authority', '-keyout', file('ca.key'), '-out', file('ca.pem'),
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
  openssl('req', '-new', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes',
    '-subj', '/CN=127.0.0.1', '-keyout', file('server.key'), '-out', file('server.csr'));
  // The address also as a DNS name: Wine's WinHTTP matches the host against
  // the DNS names alone, where every other client reads the IP entry.
  fs.writeFileSync(file('ext.cnf'),
    'subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  openssl('x509', '-req', '-in', file('server.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'),
    '-CAcreateserial', '-days', '2', '-extfile', file('ext.cnf'), '-out', file('server.pem'));
  return { dir, caFile: file('ca.pem'), key: fs.readFileSync(file('server.key')), cert: fs.readFileSync(file('server.pem')) };
}

const envelope = (statusCode, message, body) => (body === undefined ? { statusCode, message } : { statusCode, message, body });

function send(res, status, value) {
  const text = JSON.stringify(value);
  res.writeHead(status, { 'content-type': 'application/json', 'content-length': Buffer.byteLength(text) });
  res.end(text);
}

// The service's own check, written apart from the client's code.
function signatureProblem(headers) {
  if (!options.checkSignatures) return null;
  const { authorization, sign, t, nonce } = headers;
  if (authorization !== credentials.token) return 'unknown token';
  if (typeof t !== 'string' || !/^[0-9]+$/.test(t)) return 'bad t';
  if (Math.abs(Date.now() - Number(t)) > 5 * 60 * 1000) return 'stale t';
  if (typeof nonce !== 'string' || nonce.length === 0) return 'no nonce';
  const expected = crypto.createHmac('sha256', Buffer.from(credentials.secret, 'utf8'))
    .update(Buffer.from(authorization + t + nonce, 'utf8')).digest('base64');
  if (sign !== expected) return 'wrong sign';
  if (usedNonces.has(nonce)) return 'reused nonce';
  usedNonces.add(nonce);
  return null;
}

function answer(method, urlPath, body) {
  const parts = urlPath.split('/');  // ['', 'v1.1', ...]
  if (parts[1] !== 'v1.1') return [404, { message: 'Not Found' }];
  const [, , first, id, last] = parts;
  const count = parts.length;
  if (method === 'GET' && count === 3 && first === 'devices') {
    const result = {};
    if (devices.deviceList) result.deviceList = devices.deviceList;
    if (devices.infraredRemoteList) {
      result.infraredRemoteList = devices.infraredRemoteList.map(({ customButtons, ...remote }) => remote);
    }
    return [200, envelope(100, 'success', result)];
  }
  if (method === 'GET' && count === 3 && first === 'scenes') return [200, envelope(100, 'success', devices.scenes ?? null)];
  if (method === 'GET' && count === 5 && first === 'devices' && last === 'status') {
    const status = devices.statuses?.[id];
    return status ? [200, envelope(100, 'success', status)] : [200, envelope(152, 'error:device not found')];
  }
  if (method === 'POST' && count === 5 && first === 'devices' && last === 'commands') {
    let command;
    try { command = JSON.parse(body); } catch { return [200, envelope(160, 'unknown command')]; }
    const physical = devices.deviceList?.find((d) => d.deviceId === id);
    const remote = devices.infraredRemoteList?.find((d) => d.deviceId === id);
    if (!physical && !remote) return [200, envelope(152, 'error:device not found')];
    if (typeof command?.command !== 'string') return [200, envelope(160, 'unknown command')];
    if (command.commandType === 'customize' && !(remote?.customButtons ?? []).includes(command.command)) {
      return [200, envelope(3005, 'command is not supported')];
    }
    const status = devices.statuses?.[id];
    if (status && command.command === 'turnOn') status.power = 'on';
    if (status && command.command === 'turnOff') status.power = 'off';
    return [200, envelope(100, 'success', {})];
  }
  if (method === 'POST' && count === 5 && first === 'scenes' && last === 'execute') {
    const known = devices.scenes?.some((s) => s.sceneId === id);
    return known ? [200, envelope(100, 'success', {})] : [200, envelope(190, 'scene not found')];
  }
  return [404, { message: 'Not Found' }];
}

function behave(behaviour, req, res) {
  switch (behaviour.type) {
    case 'envelope':
      return send(res, behaviour.status ?? 200, behaviour.envelope);
    case 'raw': {
      const bytes = Buffer.from(behaviour.bodyBase64 ?? '', 'base64');
      res.writeHead(behaviour.status ?? 200, { 'content-type': 'application/json', 'content-length': bytes.length });
      return res.end(bytes);
    }
    case 'stall-head':
      return;  // the client's deadline ends it
    case 'stall-body': {
      const bytes = Buffer.from(JSON.stringify(behaviour.envelope ?? envelope(100, 'success', { filler: 'x'.repeat(64) })));
      res.writeHead(behaviour.status ?? 200, { 'content-type': 'application/json', 'content-length': bytes.length });
      res.flushHeaders();
      const timer = setTimeout(() => {
        stallTimers.delete(timer);
        // The client may have hung up on the head already.
        if (!req.socket.destroyed) res.write(bytes.subarray(0, bytes.length >> 1));
      }, 50);
      stallTimers.add(timer);
      return;
    }
    case 'drop':
    case 'drop-used':
      return req.socket.destroy();
    case 'long-body':
      return streamBody(res, behaviour.status ?? 200, behaviour.bytes);
    case 'endless-body':
      return streamBody(res, behaviour.status ?? 200, Infinity);
    default:
      return send(res, 500, { message: `unknown behaviour ${behaviour.type}` });
  }
}

// An envelope whose body is a text of filler, `bytes` long in all (sent
// with its length), or never ending (sent in chunks). Written as the client
// reads it, so that the server holds one chunk at a time; it stops when the
// client hangs up, and an endless one after 30 s.
function streamBody(res, status, bytes) {
  const head = '{"statusCode":100,"message":"success","body":"';
  const tail = '"}';
  const endless = bytes === Infinity;
  res.writeHead(status, endless
    ? { 'content-type': 'application/json' }
    : { 'content-type': 'application/json', 'content-length': bytes });
  res.write(head);
  const chunk = Buffer.alloc(64 * 1024, 'x');
  let left = endless ? Infinity : bytes - head.length - tail.length;
  const timer = setTimeout(() => { stallTimers.delete(timer); res.destroy(); }, 30_000);
  stallTimers.add(timer);
  const pump = () => {
    while (!res.destroyed && left > 0) {
      const piece = left >= chunk.length ? chunk : chunk.subarray(0, left);
      left -= piece.length;
      if (!res.write(piece)) return res.once('drain', pump);
    }
    if (res.destroyed) return undefined;
    clearTimeout(timer);
    stallTimers.delete(timer);
    return res.end(tail);
  };
  res.on('close', () => { clearTimeout(timer); stallTimers.delete(timer); });
  pump();
}

function handleApi(req, res) {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    const headers = [];
    for (let i = 0; i < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
    requests.push({ method: req.method, path: req.url, headers, body });
    const used = (servedOn.get(req.socket) ?? 0) > 0;
    servedOn.set(req.socket, (servedOn.get(req.socket) ?? 0) + 1);
    if (req.method === 'HEAD') {
      headRequests += 1;
      res.writeHead(options.headStatus, { 'content-length': 0 });
      return res.end();
    }
    const next = behaviours.findIndex((behaviour) => (behaviour.path === undefined || behaviour.path === req.url)
      && (behaviour.type !== 'drop-used' || used));
    if (next >= 0) return behave(behaviours.splice(next, 1)[0], req, res);
    if (signatureProblem(req.headers)) return send(res, 401, { message: 'Unauthorized' });
    const [status, value] = answer(req.method, req.url, body);
    return send(res, status, value);
  });
}

function readJson(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      try { resolve(JSON.parse(Buffer.concat(chunks).toString('utf8') || 'null')); } catch { resolve(undefined); }
    });
  });
}

function reset() {
  devices = defaultDevices();
  credentials = defaultCredentials();
  options = defaultOptions();
  behaviours = [];
  requests = [];
  usedNonces = new Set();
  tlsConnections = 0;
  headRequests = 0;
  for (const timer of stallTimers) clearTimeout(timer);
  stallTimers.clear();
  for (const socket of openSockets) socket.destroy();
  openSockets.clear();
}

async function handleControl(req, res) {
  const value = await readJson(req);
  const route = `${req.method} ${req.url}`;
  if (route === 'GET /state') return send(res, 200, { requests, tlsConnections, headRequests });
  if (value === undefined) return send(res, 400, { message: 'body is not JSON' });
  switch (route) {
    case 'POST /reset': reset(); break;
    case 'PUT /devices': devices = value; break;
    case 'PUT /credentials': credentials = { token: String(value.token), secret: String(value.secret) }; break;
    case 'PUT /options': options = { ...options, ...value }; break;
    case 'POST /behaviours': behaviours.push(...(Array.isArray(value) ? value : [value])); break;
    case 'DELETE /behaviours': behaviours = []; break;
    default: return send(res, 404, { message: `no route ${route}` });
  }
  return send(res, 200, { ok: true });
}

const certificate = makeCertificate();
const api = https.createServer({ key: certificate.key, cert: certificate.cert, minVersion: 'TLSv1.2' }, handleApi);
// Keep idle connections open longer than the client's own 120 s lifetime.
api.keepAliveTimeout = 300_000;
api.headersTimeout = 0;
api.requestTimeout = 0;
api.on('secureConnection', (socket) => {
  tlsConnections += 1;
  openSockets.add(socket);
  socket.on('close', () => openSockets.delete(socket));
});
const control = http.createServer((req, res) => { handleControl(req, res); });
control.keepAliveTimeout = 60_000;

function stop() {
  for (const timer of stallTimers) clearTimeout(timer);
  fs.rmSync(certificate.dir, { recursive: true, force: true });
  process.exit(0);
}

const listen = (server) => new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
const port = await listen(api);
const controlPort = await listen(control);
process.stdout.write(`${JSON.stringify({ port, controlPort, caFile: certificate.caFile, ...credentials })}\n`);

process.stdin.on('end', stop);
process.stdin.on('close', stop);
process.stdin.on('error', stop);
process.stdin.resume();
const parent = process.ppid;
setInterval(() => { if (process.ppid !== parent) stop(); }, 500).unref();
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
