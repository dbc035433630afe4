// The browser test: the web build, served from a local folder, played in headless Chromium
// through the DevTools protocol the way a phone player plays it, with touches.
//
//   node tests/web/browser_test.mjs --site build/web/site --out build/web/browser-test
//
// It taps "free play" on the title menu, places the ninja with a tap, presses the on-screen
// turn button, then walks left with one finger while a second finger presses turn (several
// fingers at once), turns once more with the keyboard, reloads the page to find the profile
// kept, starts free play again with a mouse click, and opens a link to level 3. It takes a screenshot of
// every step, reads the game's report from the page, measures the figures (download size,
// time to the title menu, frame times) and fails with one line per fault: the game does not
// start, the ninja is not placed, the world does not turn, the profile is lost.
//
// Options: --site DIR (the built page), --out DIR (screenshots, figures.json, console.log),
// --chromium PATH (else $CHROMIUM, else chromium on PATH), --timeout SEC (per wait, default 90),
// --width W --height H (the page's size in CSS pixels, default 1280x720), --scale S (device
// pixels per CSS pixel, default 1), --phone (a phone's browser: mobile layout, a coarse
// pointer, and a turn of the phone to portrait and back at the end).

import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import WebSocket from 'ws';

const args = parseArgs(process.argv.slice(2));
const SITE = path.resolve(args.site || 'build/web/site');
const OUT = path.resolve(args.out || 'build/web/browser-test');
const TIMEOUT_MS = 1000 * Number(args.timeout || 90);
const WIDTH = Number(args.width || 1280);
const HEIGHT = Number(args.height || 720);
const SCALE = Number(args.scale || 1);
const PHONE = 'phone' in args;

// Where the title menu's and the game's on-screen buttons are, as fractions of the page: the
// places the desktop scenarios tap, read from them, so a moved button moves here as well.
const SCENARIOS = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'scenarios');
function scenarioTouches(name, count) {
  const sc = JSON.parse(fs.readFileSync(path.join(SCENARIOS, name), 'utf8'));
  const touches = sc.replay.events.filter((e) => e.type === 'touch_down').map((e) => [e.x, e.y]);
  if (touches.length < count) throw new Error(`${name} no longer taps ${count} places; update the browser test`);
  return touches;
}
// menu_free_play: the free play button.
const [FREE_PLAY] = scenarioTouches('menu_free_play.json', 1);
// flock_turn_the_world: open space, the left button, the turn button.
const [OPEN_SPACE, LEFT_BUTTON, TURN_BUTTON] = scenarioTouches('flock_turn_the_world.json', 3);

function parseArgs(list) {
  const out = {};
  for (let i = 0; i < list.length; i++) {
    const m = /^--([a-z-]+)$/.exec(list[i]);
    if (!m) throw new Error('unknown argument ' + list[i]);
    out[m[1]] = m[1] === 'phone' ? true : list[++i];
  }
  return out;
}

function log(line) {
  process.stdout.write('browser-test: ' + line + '\n');
}

function findChromium() {
  if (args.chromium) return args.chromium;
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium found: install Debian\'s chromium, or pass --chromium PATH');
}

// --- The page's server: the site folder on a free loopback port --------------------------------

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

function serve(root) {
  const server = http.createServer((req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.resolve(root, '.' + (urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- Chromium and its DevTools protocol ---------------------------------------------------------

async function startChromium(profileDir) {
  const flags = ['--headless', '--disable-gpu', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    '--remote-debugging-port=0', '--user-data-dir=' + profileDir, '--no-first-run',
    '--no-default-browser-check', '--disable-background-networking', '--disable-extensions',
    '--mute-audio', `--window-size=${WIDTH},${HEIGHT}`, 'about:blank'];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
  const proc = spawn(findChromium(), flags, { stdio: ['ignore', 'ignore', 'pipe'] });
  const endpoint = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('chromium did not open its DevTools port')), 30000);
    proc.stderr.on('data', (chunk) => {
      text += chunk;
      const m = /DevTools listening on (ws:\/\/[^\s]+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    proc.on('exit', (code) => reject(new Error('chromium exited (' + code + '): ' + text.slice(-400))));
  });
  return { proc, port: new URL(endpoint).port };
}

class DevTools {
  constructor(url) {
    this.ws = new WebSocket(url, { perMessageDeflate: false, maxPayload: 256 * 1024 * 1024 });
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.ws.on('message', (data) => {
      const msg = JSON.parse(data.toString());
      if (msg.id && this.pending.has(msg.id)) {
        const { resolve, reject, method } = this.pending.get(msg.id);
        this.pending.delete(msg.id);
        if (msg.error) reject(new Error(method + ': ' + msg.error.message));
        else resolve(msg.result);
      } else if (msg.method) {
        for (const l of this.listeners) l(msg.method, msg.params);
      }
    });
  }
  open() {
    return new Promise((resolve, reject) => {
      this.ws.once('open', resolve);
      this.ws.once('error', reject);
    });
  }
  send(method, params = {}) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }
  on(fn) {
    this.listeners.push(fn);
  }
  close() {
    this.ws.close();
  }
}

async function pageTarget(port) {
  for (let i = 0; i < 50; i++) {
    const list = await fetch(`http://127.0.0.1:${port}/json/list`).then((r) => r.json());
    const page = list.find((t) => t.type === 'page');
    if (page) return page.webSocketDebuggerUrl;
    await sleep(100);
  }
  throw new Error('chromium shows no page');
}

function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// --- The test -----------------------------------------------------------------------------------

const failures = [];
const figures = {};

async function main() {
  if (!fs.existsSync(path.join(SITE, 'index.html'))) throw new Error('no page in ' + SITE + ': run scripts/build-web');
  fs.rmSync(OUT, { recursive: true, force: true });
  fs.mkdirSync(OUT, { recursive: true });
  figures.download = downloadSizes(SITE);

  const server = await serve(SITE);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qt-browser-'));
  const chrome = await startChromium(profile);
  const devtools = new DevTools(await pageTarget(chrome.port));
  await devtools.open();
  const consoleLines = [];
  devtools.on((method, p) => {
    if (method === 'Runtime.consoleAPICalled')
      consoleLines.push(p.type + ': ' + p.args.map((a) => a.value ?? a.description ?? '').join(' '));
    if (method === 'Runtime.exceptionThrown')
      consoleLines.push('exception: ' + (p.exceptionDetails.exception?.description || p.exceptionDetails.text));
  });
  try {
    await devtools.send('Runtime.enable');
    await devtools.send('Page.enable');
    await devtools.send('Emulation.setDeviceMetricsOverride', metrics(WIDTH, HEIGHT));
    await devtools.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await play(devtools, url);
  } finally {
    fs.writeFileSync(path.join(OUT, 'console.log'), consoleLines.join('\n') + '\n');
    devtools.close();
    chrome.proc.kill('SIGTERM');
    server.close();
    await sleep(300);
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const bad = consoleLines.filter((l) => /^exception:|\[assets\]|Aborted|RuntimeError/.test(l));
  for (const line of bad) failures.push('the page reported: ' + line);
  fs.writeFileSync(path.join(OUT, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  printFigures();
}

function metrics(width, height) {
  const landscape = width >= height;
  return { width, height, deviceScaleFactor: SCALE, mobile: PHONE,
    screenOrientation: { type: landscape ? 'landscapePrimary' : 'portraitPrimary', angle: landscape ? 90 : 0 } };
}

async function play(dt, url) {
  const evaluate = async (expr, awaitPromise = false) => {
    const r = await dt.send('Runtime.evaluate', { expression: expr, returnByValue: true, awaitPromise });
    if (r.exceptionDetails) throw new Error(expr + ': ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  };
  const report = () => evaluate('window.quarterturn && quarterturn.timings.firstSceneMs !== null ? quarterturn.report() : null');
  const waitFor = async (what, test) => {
    const until = Date.now() + TIMEOUT_MS;
    let last = null;
    while (Date.now() < until) {
      last = await report().catch(() => null);
      if (last && test(last)) return last;
      await sleep(100);
    }
    throw new Error(what + ' (last report: ' + JSON.stringify(last) + ')');
  };
  const shot = async (name) => {
    const { data } = await dt.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(OUT, name + '.png'), Buffer.from(data, 'base64'));
  };
  const at = ([fx, fy]) => ({ x: Math.round(fx * WIDTH), y: Math.round(fy * HEIGHT) });
  // Points held down, by finger id. Chromium compares each event's list of fingers with the
  // last one: a new finger in a touchStart presses, a finger missing from a touchMove lifts,
  // and a touchEnd (with no points) lifts the last one.
  const down = new Map();
  const touch = async (type, id, where) => {
    if (type === 'touchEnd') down.delete(id);
    else down.set(id, { ...at(where), id, radiusX: 4, radiusY: 4, force: 1 });
    const points = [...down.values()];
    const kind = type === 'touchEnd' && points.length ? 'touchMove' : type;
    await dt.send('Input.dispatchTouchEvent', { type: kind, touchPoints: kind === 'touchEnd' ? [] : points });
  };
  const tap = async (where, id = 0) => {
    await touch('touchStart', id, where);
    await sleep(80);
    await touch('touchEnd', id, where);
  };
  const audioState = () => evaluate('(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : "none"');

  // 1. The page loads and the title menu shows.
  const loadStart = Date.now();
  await dt.send('Page.navigate', { url });
  let rep;
  try {
    rep = await waitFor('the game did not start: no title menu', (r) => r.scene === 'title_menu' && r.frames > 30);
  } catch (e) {
    await shot('1-no-title-menu').catch(() => {});
    throw e;
  }
  const timings = await evaluate('quarterturn.timings');
  figures.titleMenuMs = Math.round(timings.titleMenuMs);
  figures.titleMenuWallMs = Date.now() - loadStart;
  log(`title menu after ${figures.titleMenuMs} ms`);
  figures.audioBeforeTouch = await audioState();
  await shot('1-title-menu');

  // 2. Free play.
  await tap(FREE_PLAY);
  // Resuming the sound is asynchronous.
  for (let i = 0; i < 20 && (await audioState()) !== 'running'; i++) await sleep(100);
  figures.audioAfterTouch = await audioState();
  if (figures.audioAfterTouch !== 'running') failures.push('the sound did not start on the first touch (' + figures.audioAfterTouch + ')');
  rep = await waitFor('free play did not start', (r) => r.scene === 'game_base' && r.levelNo === 0 && r.chambersSpawned >= 1);
  await sleep(500);
  await shot('2-free-play');

  // 3. A tap on open space places the ninja.
  await tap(OPEN_SPACE);
  try {
    rep = await waitFor('the ninja was not placed', (r) => r.bipeds >= 1);
  } catch (e) {
    failures.push(e.message);
    await shot('3-not-placed');
    return;
  }
  await sleep(600);
  await shot('3-ninja-placed');

  // 4. The turn button turns the world.
  const angleBefore = rep.worldAngle;
  await tap(TURN_BUTTON);
  try {
    rep = await waitFor('the world did not turn', (r) => r.worldAngle !== angleBefore);
    log(`the world turned from ${angleBefore} to ${rep.worldAngle}`);
  } catch (e) {
    failures.push(e.message);
  }
  await sleep(1200);
  await shot('4-world-turned');

  // 5. Two fingers: one holds the left button, the other presses turn; the world turns toward
  // the side the ninja walked.
  const angle2 = rep.worldAngle;
  await touch('touchStart', 1, LEFT_BUTTON);
  await sleep(700);
  await tap(TURN_BUTTON, 2);
  await sleep(200);
  await touch('touchEnd', 1, LEFT_BUTTON);
  try {
    // The world turns toward the side the ninja last walked: left is a quarter turn back.
    rep = await waitFor('two fingers at once did not walk and turn', (r) => r.worldAngle !== angle2);
    log(`with two fingers the world turned from ${angle2} to ${rep.worldAngle}`);
    if ((((rep.worldAngle - angle2) % 360) + 360) % 360 !== 270)
      failures.push(`with the left button held the world turned from ${angle2} to ${rep.worldAngle}, not toward the left`);
  } catch (e) {
    failures.push(e.message);
  }
  // The keyboard turns the world as well (the R key).
  if (!PHONE) {
    const angle3 = rep.worldAngle;
    const key = { key: 'r', code: 'KeyR', windowsVirtualKeyCode: 82, nativeVirtualKeyCode: 82 };
    await dt.send('Input.dispatchKeyEvent', { type: 'keyDown', text: 'r', ...key });
    await sleep(80);
    await dt.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    try {
      rep = await waitFor('the R key did not turn the world', (r) => r.worldAngle !== angle3);
    } catch (e) {
      failures.push(e.message);
    }
  }
  // A few seconds of play for the frame times.
  await sleep(4000);
  await shot('5-two-fingers');
  figures.frameStats = await evaluate('quarterturn.frameStats()');
  const frameTimes = await evaluate('quarterturn.frameTimes()');
  fs.writeFileSync(path.join(OUT, 'frame-times.json'), JSON.stringify(frameTimes) + '\n');
  figures.rafStats = await evaluate(`new Promise((resolve) => {
    const times = []; let last = performance.now();
    function step(t) { times.push(t - last); last = t; if (times.length < 120) requestAnimationFrame(step); else resolve(times); }
    requestAnimationFrame(step);
  }).then((t) => { t.sort((a, b) => a - b); return { frames: t.length, p50Ms: t[t.length >> 1], p95Ms: t[Math.floor(t.length * 0.95)] }; })`, true);
  const kept = { highScore: rep.highScore, score: rep.score };
  figures.playReport = rep;

  // A phone turned to portrait and back: the picture follows the page's new size at the
  // screen's own pixel density.
  if (PHONE) {
    const canvasSize = () => evaluate('[document.getElementById("canvas").width, document.getElementById("canvas").height]');
    const expectSize = async (w, h, when) => {
      const want = [Math.round(w * SCALE), Math.round(h * SCALE)];
      let got = null;
      for (let i = 0; i < 30; i++) {
        got = await canvasSize();
        if (got[0] === want[0] && got[1] === want[1]) return;
        await sleep(100);
      }
      failures.push(`${when} the picture is ${got[0]}x${got[1]} pixels, not ${want[0]}x${want[1]}`);
    };
    await expectSize(WIDTH, HEIGHT, 'on the phone');
    await dt.send('Emulation.setDeviceMetricsOverride', metrics(HEIGHT, WIDTH));
    await expectSize(HEIGHT, WIDTH, 'turned to portrait');
    await sleep(500);
    await shot('5-portrait');
    await dt.send('Emulation.setDeviceMetricsOverride', metrics(WIDTH, HEIGHT));
    await expectSize(WIDTH, HEIGHT, 'turned back to landscape');
    await sleep(300);
  }

  // 6. A reload finds the profile kept.
  await evaluate('quarterturn.storageSettled()', true);
  const filesBefore = await evaluate('FS.readdir("/data/quarterturn").filter((f) => !f.startsWith(".")).sort()');
  await dt.send('Page.reload', { ignoreCache: true });
  await sleep(200);
  try {
    rep = await waitFor('the game did not start again after a reload', (r) => r.scene === 'title_menu' && r.frames > 30);
  } catch (e) {
    failures.push(e.message);
    return;
  }
  const filesAfter = await evaluate('FS.readdir("/data/quarterturn").filter((f) => !f.startsWith(".")).sort()');
  figures.keptFiles = filesAfter;
  if (kept.highScore < 1) failures.push('the run scored nothing, so a kept profile cannot be told from a lost one');
  if (rep.highScore !== kept.highScore)
    failures.push(`a reload lost the profile: best score ${rep.highScore}, was ${kept.highScore}`);
  for (const f of filesBefore)
    if (!filesAfter.includes(f)) failures.push('a reload lost the data file ' + f);
  await shot('6-reloaded');

  await plotFrameTimes(dt, frameTimes);
  await dt.send('Page.navigate', { url });
  await waitFor('the game did not start after the plot', (r) => r.scene === 'title_menu' && r.frames > 30);

  // A mouse click on "free play" starts it, as a tap does.
  if (!PHONE) {
    const { x, y } = at(FREE_PLAY);
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
      await dt.send('Input.dispatchMouseEvent', { type, x, y, button: type === 'mouseMoved' ? 'none' : 'left', clickCount: 1 });
    try {
      await waitFor('a mouse click on free play did not start it', (r) => r.scene === 'game_base');
    } catch (e) {
      failures.push(e.message);
    }
    // A link may start a level directly.
    await dt.send('Page.navigate', { url: url + '?level=3' });
    await sleep(200);
    try {
      await waitFor('index.html?level=3 did not start level 3', (r) => r.scene === 'game_base' && r.levelNo === 3);
    } catch (e) {
      failures.push(e.message);
    }
  }
}

// The frame times of the run as a picture (frame-times.png), drawn by the browser itself.
async function plotFrameTimes(dt, times) {
  if (!times.length) return;
  const W = 960, H = 420, L = 56, R = 16, T = 60, B = 44;
  const sorted = times.slice().sort((a, b) => a - b);
  const p99 = sorted[Math.floor(sorted.length * 0.99)];
  const top = Math.max(20, Math.ceil(p99 * 1.2 / 5) * 5);
  const x = (i) => L + (i / Math.max(1, times.length - 1)) * (W - L - R);
  const y = (ms) => T + (1 - Math.min(ms, top) / top) * (H - T - B);
  const points = times.map((ms, i) => `${x(i).toFixed(1)},${y(ms).toFixed(1)}`).join(' ');
  let grid = '';
  for (let ms = 0; ms <= top; ms += top > 40 ? 10 : 5)
    grid += `<line x1="${L}" x2="${W - R}" y1="${y(ms)}" y2="${y(ms)}" stroke="#ddd"/><text x="${L - 6}" y="${y(ms) + 4}" text-anchor="end">${ms}</text>`;
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" font-family="DejaVu Sans, sans-serif" font-size="12">
    <rect width="100%" height="100%" fill="#fff"/>${grid}
    <line x1="${L}" x2="${W - R}" y1="${y(16.7)}" y2="${y(16.7)}" stroke="#d33" stroke-dasharray="6 4"/>
    <text x="${W - R}" y="${y(16.7) - 5}" text-anchor="end" fill="#d33">16.7 ms (60 frames a second)</text>
    <polyline points="${points}" fill="none" stroke="#2456a8" stroke-width="1.2"/>
    <text x="${L}" y="24" font-size="15" font-weight="bold">Frame work in headless Chromium, ${WIDTH}x${HEIGHT} at ${SCALE}x: the last ${times.length} frames of play</text>
    <text x="${L}" y="44">mean ${mean.toFixed(2)} ms, p50 ${sorted[sorted.length >> 1].toFixed(2)} ms, p95 ${sorted[Math.floor(sorted.length * 0.95)].toFixed(2)} ms</text>
    <text x="${(L + W - R) / 2}" y="${H - 10}" text-anchor="middle">frame</text>
    <text x="14" y="${(T + H - B) / 2}" transform="rotate(-90 14 ${(T + H - B) / 2})" text-anchor="middle">ms</text>
  </svg>`;
  await dt.send('Emulation.setDeviceMetricsOverride', { width: W, height: H, deviceScaleFactor: 1, mobile: false });
  await dt.send('Page.navigate', { url: 'data:image/svg+xml;base64,' + Buffer.from(svg).toString('base64') });
  await sleep(400);
  const { data } = await dt.send('Page.captureScreenshot', { format: 'png' });
  fs.writeFileSync(path.join(OUT, 'frame-times.png'), Buffer.from(data, 'base64'));
  await dt.send('Emulation.setDeviceMetricsOverride', metrics(WIDTH, HEIGHT));
}

function downloadSizes(site) {
  const out = { files: {} };
  let raw = 0, gz = 0, br = 0;
  for (const name of fs.readdirSync(site)) {
    const body = fs.readFileSync(path.join(site, name));
    const g = zlib.gzipSync(body, { level: 9 }).length;
    const b = zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    out.files[name] = { bytes: body.length, gzip: g, brotli: b };
    raw += body.length;
    gz += g;
    br += b;
  }
  out.total = { bytes: raw, gzip: gz, brotli: br };
  return out;
}

function printFigures() {
  const mib = (n) => (n / 1048576).toFixed(2) + ' MiB';
  const d = figures.download.total;
  log(`download: ${mib(d.bytes)} raw, ${mib(d.gzip)} gzip, ${mib(d.brotli)} brotli`);
  if (figures.titleMenuMs !== undefined) log(`load to the title menu: ${figures.titleMenuMs} ms`);
  if (figures.frameStats) {
    const f = figures.frameStats;
    log(`frame work over ${f.frames} frames: mean ${f.meanMs.toFixed(2)} ms, p95 ${f.p95Ms.toFixed(2)} ms, max ${f.maxMs.toFixed(2)} ms`);
  }
}

main().then(() => {
  for (const f of failures) log('FAIL ' + f);
  log(failures.length ? `${failures.length} failed` : 'passed');
  process.exit(failures.length ? 1 : 0);
}, (e) => {
  log('FAIL ' + e.message);
  for (const f of failures) log('FAIL ' + f);
  process.exit(1);
});
