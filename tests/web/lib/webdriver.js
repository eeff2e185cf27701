// webdriver.js - a small client of classic W3C WebDriver over HTTP (node's fetch),
// for the one driver that speaks nothing else here: WebKitGTK's WebKitWebDriver.
// It starts the driver on a free local port and one session through it.
'use strict';

const {spawn} = require('node:child_process');
const net = require('node:net');

// The key values of WebDriver's keyboard actions, by puppeteer's key names.
const KEYS = {
  Control: '\uE009', Shift: '\uE008', Alt: '\uE00A', Escape: '\uE00C', Enter: '\uE007',
  Tab: '\uE004', Backspace: '\uE003', Space: ' ', ArrowLeft: '\uE012', ArrowUp: '\uE013',
  ArrowRight: '\uE014', ArrowDown: '\uE015', F11: '\uE03B', F12: '\uE03C',
};

function keyValue(name) {
  if (KEYS[name]) return KEYS[name];
  if ([...name].length === 1) return name;
  throw new Error(`webdriver: no key value for '${name}'`);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // One command: method and path under the session; resolves to its value, or
  // rejects with the driver's error and message.
  async command(method, path, body) {
    return request(method, `${this.base}/session/${this.id}${path}`, body);
  }
}

async function request(method, url, body) {
  const response = await fetch(url, {
    method,
    headers: body === undefined ? {} : {'Content-Type': 'application/json'},
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await response.json();
  if (!response.ok || (reply.value && reply.value.error)) {
    const v = reply.value || {};
    throw new Error(`webdriver ${method} ${url.replace(/^.*\/session\/[^/]+/, '')}: ` +
                    `${v.error || response.status}: ${v.message || ''}`);
  }
  return reply.value;
}

// Starts `driver` (with env) and a session with these capabilities; resolves to
// {session, close}. close() ends the session and the driver.
async function startSession(driver, capabilities, env = process.env) {
  const port = await freePort();
  const child = spawn(driver, [`--port=${port}`], {env, stdio: ['ignore', 'ignore', 'pipe']});
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const base = `http://127.0.0.1:${port}`;
  const end = Date.now() + 10000;
  for (;;) {
    try {
      if ((await request('GET', `${base}/status`)).ready) break;
    } catch (error) {
      if (child.exitCode !== null) throw new Error(`${driver} exited: ${errors}`);
      if (Date.now() > end) throw new Error(`${driver} did not answer on port ${port}: ${errors}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  let session;
  try {
    const reply = await request('POST', `${base}/session`, {capabilities: {alwaysMatch: capabilities}});
    session = new Session(base, reply.sessionId);
  } catch (error) {
    child.kill();
    throw error;
  }
  const close = async () => {
    try {
      await request('DELETE', `${base}/session/${session.id}`);
    } finally {
      child.kill();
      await exited;
    }
  };
  return {session, close};
}

module.exports = {startSession, keyValue};
