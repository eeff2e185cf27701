// harness.js - what every browser test needs: a static server for build-web/site/ on
// 127.0.0.1 (with files replaced or removed per test), and the browsers: headless
// Chromium with software WebGL 2 and Firefox ESR headed on the X display (headless
// Firefox refuses WebGL on llvmpipe), both driven through puppeteer-core, and
// WebKitGTK's MiniBrowser on the X display through WebDriver (webkit.js), behind the
// same page methods.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const webkit = require('./webkit');

const {outputAsync} = require('../../lib/process.js');

const ROOT = path.resolve(__dirname, '../../..');
const SITE = process.env.SITE_DIR || path.join(ROOT, 'build-web/site');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const ENGINES = ['chromium', 'firefox', 'webkit'];

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.ogg': 'audio/ogg',
  '.fs': 'text/plain',
};

// Put first in <head> of every page served: records the console on the page as
// {kind, text} in window.__testLog, for a driver that brings no console events
// (webkit.js takes the lines). It records only; the console works as before.
const CONSOLE_RECORDER = `(() => {
  const log = window.__testLog = [];
  for (const name of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[name];
    console[name] = function (...args) {
      log.push({kind: 'console', text: args.map(String).join(' ')});
      return original.apply(this, args);
    };
  }
  addEventListener('error', (event) => log.push({kind: 'pageerror', text: event.message}));
  addEventListener('unhandledrejection', (event) =>
    log.push({kind: 'pageerror', text: String(event.reason && event.reason.message || event.reason)}));
})();`;

// An HTML page with scripts put first in its <head>.
function withHeadScripts(html, scripts) {
  const tags = scripts.map((source) => `<script>${source}</script>`).join('');
  return Buffer.from(String(html).replace(/<head>/i, (head) => head + tags));
}

// Serves site (SITE unless given); overrides maps a path such as '/gfx/actors.png' to
// a Buffer to serve instead, or to null for a 404. Every HTML page gets the console
// recorder and then the sources in head (strings of script, run before the page's
// own scripts in every engine). requests lists the paths asked for, in order.
async function startServer(overrides = {}, site = SITE, head = []) {
  const scripts = [CONSOLE_RECORDER, ...head];
  const requests = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let name = decodeURIComponent(url.pathname);
    requests.push(name);
    if (name.endsWith('/')) name += 'index.html';
    const send = (status, body, type) => {
      if (status === 200 && type.startsWith('text/html')) body = withHeadScripts(body, scripts);
      response.writeHead(status, {'Content-Type': type, 'Cache-Control': 'no-store'});
      response.end(body);
    };
    if (Object.prototype.hasOwnProperty.call(overrides, name)) {
      const body = overrides[name];
      return body === null ? send(404, 'not found', 'text/plain')
                           : send(200, body, TYPES[path.extname(name)] || 'application/octet-stream');
    }
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site + path.sep)) return send(403, 'forbidden', 'text/plain');
    fs.readFile(file, (error, body) => {
      if (error) return send(404, 'not found', 'text/plain');
      send(200, body, TYPES[path.extname(file)] || 'application/octet-stream');
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}/`;
  // A browser may keep an idle or preconnected socket open; close() alone would wait
  // for it (once seen: 114 s), so every connection is ended with it.
  const close = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return {base, close, requests};
}

// The browsers to test in: every one, or those BROWSERS names (comma-separated,
// e.g. BROWSERS=chromium).
function engines() {
  const wanted = (process.env.BROWSERS || ENGINES.join(',')).split(',').map((n) => n.trim()).filter(Boolean);
  for (const name of wanted) {
    if (!ENGINES.includes(name)) throw new Error(`BROWSERS: unknown browser '${name}' (known: ${ENGINES.join(', ')})`);
  }
  return wanted;
}

// Why the engine's pages cannot play sound on this machine, to skip the cases that
// need it; null where they can. Firefox's AudioContext stays suspended when there is
// no sound device, even after a click.
function noSound(engine) {
  return engine === 'firefox' ? 'Firefox: no sound device here, its AudioContext stays suspended' : null;
}

// Why the engine cannot run a page with a device scale, a phone's screen or touch;
// null where it can.
function noEmulation(engine) {
  if (engine === 'firefox') return 'Firefox: WebDriver BiDi emulates no touch screen';
  if (engine === 'webkit') return 'WebKit: WebDriver emulates no device scale or touch screen';
  return null;
}

// Chromium headless with WebGL 2 in software (SwiftShader through ANGLE); Firefox
// headed on $DISPLAY, where WebGL 2 runs on Mesa's llvmpipe, and so does WebKit's
// (webkit.js). Chromium and Firefox get a profile of their own. webgl2: false turns
// WebGL 2 off; autoplay: true lets sound start without a click.
async function launchBrowser(engine = 'chromium', {webgl2 = true, autoplay = false} = {}) {
  if (engine === 'webkit') {
    const browser = await webkit.launch({webgl2, autoplay});
    return {browser, engine, close: browser.close};
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `intro-${engine}-`));
  let browser;
  if (engine === 'chromium') {
    const args = [
      '--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
      '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', `--user-data-dir=${profile}`,
    ];
    if (!webgl2) args.push('--disable-webgl2');
    if (autoplay) args.push('--autoplay-policy=no-user-gesture-required');
    // Headless Chromium needs no display; it runs as without one when Firefox's is set.
    const env = {...process.env};
    delete env.DISPLAY;
    browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true, // puppeteer passes --headless=new
      args,
      env,
    });
  } else if (engine === 'firefox') {
    if (!process.env.DISPLAY) throw new Error('Firefox needs an X display: run under scripts/with-xvfb.sh');
    const prefs = {};
    if (!webgl2) prefs['webgl.enable-webgl2'] = false;
    if (autoplay) prefs['media.autoplay.default'] = 0;
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: FIREFOX,
      headless: false,
      userDataDir: profile,
      extraPrefsFirefox: prefs,
      env: {...process.env, MESA_SHADER_CACHE_DISABLE: 'true'},
    });
  } else {
    throw new Error(`unknown browser '${engine}'`);
  }
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, engine, close};
}

// Opens url in a new page and records its console. viewport: as puppeteer's
// page.setViewport takes it (default 1280 x 800).
async function openPage(browser, url, viewport = {width: 1280, height: 800}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const log = [];
  page.on('console', (message) => log.push(message.text()));
  page.on('pageerror', (error) => log.push('PAGEERROR: ' + error.message));
  await page.goto(url, {waitUntil: 'load'});
  return {page, log};
}

// The desktop build's intro-capture, which makes the reference frames and warnings.
const CAPTURE = process.env.INTRO_CAPTURE || path.join(ROOT, 'build/intro-capture');

// Runs intro-capture with args (no display, assets from the source tree unless
// --assets says otherwise); resolves to its standard output.
function runCapture(args) {
  const env = {...process.env, MESA_SHADER_CACHE_DISABLE: 'true'};
  delete env.DISPLAY;
  return outputAsync(CAPTURE, ['--quiet', ...args], {env, cwd: ROOT});
}

// A fresh temporary folder; remove it with fs.rmSync(dir, {recursive: true}).
function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// The WARNING lines of a log, in order.
function warnings(lines) {
  return lines.filter((line) => line.startsWith('WARNING:'));
}

// Takes the options that every bench offers out of args (an argv array, changed in
// place): --engine chromium|firefox|webkit (default chromium) and --window WxH, the
// page's size in CSS pixels (default 1280x800, where the picture is shown at 1x;
// 1920x1080 shows it at 2x).
function benchOptions(args) {
  const options = {engine: 'chromium', viewport: {width: 1280, height: 800}};
  for (let i = 0; i < args.length;) {
    if (args[i] === '--engine' && ENGINES.includes(args[i + 1])) {
      options.engine = args[i + 1];
    } else if (args[i] === '--window' && /^\d+x\d+$/.test(args[i + 1] || '')) {
      const [width, height] = args[i + 1].split('x').map(Number);
      options.viewport = {width, height};
    } else if (args[i] === '--engine' || args[i] === '--window') {
      throw new Error(`${args[i]}: takes ${args[i] === '--engine' ? ENGINES.join('|') : 'WxH'}`);
    } else {
      i++;
      continue;
    }
    args.splice(i, 2);
  }
  return options;
}

// The middle value; for an even count, the mean of the two middle ones.
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Resolves once test() is true on the page, polling every 50 ms; rejects after ms.
async function waitFor(page, test, ms, what, arg) {
  const end = Date.now() + ms;
  for (;;) {
    if (await page.evaluate(test, arg)) return;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// One server and one browser for a describe block's cases, started before them and
// closed after them; open(query, viewport) opens the site in that browser.
function suiteBrowser(engine) {
  const {before, after} = require('node:test');
  const suite = {};
  before(async () => {
    suite.server = await startServer();
    suite.browser = await launchBrowser(engine);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  suite.open = (query, viewport) =>
    openPage(suite.browser.browser, suite.server.base + query, viewport);
  return suite;
}

module.exports = {ROOT, SITE, CHROMIUM, FIREFOX, CAPTURE, engines, noSound, noEmulation, startServer,
                  launchBrowser, openPage, suiteBrowser, runCapture, tempDir, warnings, waitFor, median, benchOptions};
