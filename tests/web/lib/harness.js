// harness.js - what every browser test needs: a static server for build-web/ on
// 127.0.0.1 (with files replaced or removed per test), and headless Chromium with
// software WebGL 2 driven through puppeteer-core.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '../../..');
const SITE = process.env.SITE_DIR || path.join(ROOT, 'build-web');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.ogg': 'audio/ogg',
  '.fs': 'text/plain',
};

// Serves site (SITE unless given); overrides maps a path such as '/gfx/actors.png' to
// a Buffer to serve instead, or to null for a 404.
async function startServer(overrides = {}, site = SITE) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let name = decodeURIComponent(url.pathname);
    if (name.endsWith('/')) name += 'index.html';
    const send = (status, body, type) => {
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
  return {base, close: () => new Promise((resolve) => server.close(resolve))};
}

// Headless Chromium with WebGL 2 in software (SwiftShader through ANGLE) and a
// profile of its own. extraArgs: for example the autoplay policy.
async function launchBrowser(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true, // puppeteer passes --headless=new
    args: [
      '--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
      '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', `--user-data-dir=${profile}`, ...extraArgs,
    ],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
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
  const {execFile} = require('node:child_process');
  const env = {...process.env, MESA_SHADER_CACHE_DISABLE: 'true'};
  delete env.DISPLAY;
  return new Promise((resolve, reject) => {
    execFile(CAPTURE, ['--quiet', ...args], {env, cwd: ROOT, maxBuffer: 1 << 24}, (error, stdout, stderr) => {
      if (error) reject(new Error(`intro-capture ${args.join(' ')}: ${error.message}\n${stderr}`));
      else resolve(stdout);
    });
  });
}

// A fresh temporary folder; remove it with fs.rmSync(dir, {recursive: true}).
function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// The WARNING lines of a log, in order.
function warnings(lines) {
  return lines.filter((line) => line.startsWith('WARNING:'));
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

module.exports = {ROOT, SITE, CHROMIUM, CAPTURE, startServer, launchBrowser, openPage,
                  runCapture, tempDir, warnings, waitFor};
