// webkit.js - WebKitGTK's MiniBrowser driven through WebKitWebDriver, on the X display,
// behind the subset of puppeteer's Page that the tests use (goto, evaluate,
// evaluateHandle, $eval, click, keyboard, mouse.move, setViewport, screenshot, title, on('console'),
// on('pageerror'), close), so a test reads the same in every engine.
//
// The driver speaks classic WebDriver only, without events: the page's console is
// recorded on the page by the script that the test server puts first in <head>
// (harness.js, CONSOLE_RECORDER), and every command brings back the lines recorded
// since the last one. The session has one window: a new page is that window at a new
// address. There is no touch emulation, no device scale other than the display's, and
// the window is at least 447 px wide.
'use strict';

const fs = require('node:fs');
const wd = require('./webdriver');

const DRIVER = process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const MIN_WIDTH = 447;
const LOG = '__testLog'; // the recorder's array on the page

// Runs fn(...args) on the page and brings back its value with the console lines
// recorded since the last command. Arguments that are handles stand for the values
// that evaluateHandle kept on the page.
const RUN = `
  const [source, args, done] = arguments;
  const fn = (0, eval)('(' + source + ')');
  const kept = window.__testHandles || (window.__testHandles = []);
  const values = args.map((a) => (a && typeof a === 'object' && '__testHandle' in a) ? kept[a.__testHandle] : a);
  const lines = () => (window.${LOG} || []).splice(0);
  // As JSON, as puppeteer returns values: an event or a DOM node comes back as {}.
  const plain = (value) => value === undefined ? null : JSON.parse(JSON.stringify(value, (key, v) =>
    key && v && typeof v === 'object' && !Array.isArray(v) && Object.getPrototypeOf(v) !== Object.prototype ? {} : v));
  Promise.resolve().then(() => fn(...values)).then(
    (value) => done({value: plain(value), lines: lines()}),
    (error) => done({error: String(error && error.stack || error), lines: lines()}));`;

class Page {
  constructor(session, chrome) {
    this.session = session;
    this.chrome = chrome; // the window's height above the page: MiniBrowser's toolbar
    this.listeners = {console: [], pageerror: []};
    this.keyboard = {
      down: (key) => this.keys([{type: 'keyDown', value: wd.keyValue(key)}]),
      up: (key) => this.keys([{type: 'keyUp', value: wd.keyValue(key)}]),
      press: (key) => this.keys([{type: 'keyDown', value: wd.keyValue(key)},
                                 {type: 'keyUp', value: wd.keyValue(key)}]),
    };
    // The pointer moved to (x, y) CSS pixels of the page, as a person's mouse would.
    this.mouse = {
      move: (x, y) => this.session.command('POST', '/actions', {actions: [{
        type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'},
        actions: [{type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y)}],
      }]}),
    };
  }

  on(event, listener) {
    this.listeners[event].push(listener);
  }

  deliver(lines) {
    for (const {kind, text} of lines || []) {
      if (kind === 'pageerror') for (const l of this.listeners.pageerror) l(new Error(text));
      else for (const l of this.listeners.console) l({text: () => text});
    }
  }

  async goto(url) {
    await this.session.command('POST', '/url', {url}); // returns once the page has loaded
  }

  // Runs the function whose source is given; see RUN.
  async run(source, args) {
    const reply = await this.session.command('POST', '/execute/async', {script: RUN, args: [source, args]});
    this.deliver(reply.lines);
    if (reply.error) throw new Error('evaluate: ' + reply.error);
    return reply.value;
  }

  evaluate(fn, ...args) {
    return this.run(typeof fn === 'string' ? `() => (${fn})` : fn.toString(), args);
  }

  async evaluateHandle(fn, ...args) {
    const index = await this.run(`async (source, ...values) => {
      const kept = window.__testHandles || (window.__testHandles = []);
      kept.push(await (0, eval)('(' + source + ')')(...values));
      return kept.length - 1;
    }`, [fn.toString(), ...args]);
    return {__testHandle: index};
  }

  $eval(selector, fn, ...args) {
    return this.run(`(selector, source, ...values) => {
      const element = document.querySelector(selector);
      if (!element) throw new Error('no element matches ' + selector);
      return (0, eval)('(' + source + ')')(element, ...values);
    }`, [selector, fn.toString(), ...args]);
  }

  // A real click, in the middle of the element, through the driver's pointer.
  async click(selector) {
    const found = await this.session.command('POST', '/element', {using: 'css selector', value: selector});
    await this.session.command('POST', `/element/${Object.values(found)[0]}/click`, {});
    await this.run('() => null', []); // the lines the click made
  }

  async tap() {
    throw new Error('WebKit: WebDriver emulates no touch screen');
  }

  async keys(actions) {
    await this.session.command('POST', '/actions', {actions: [{type: 'key', id: 'keyboard', actions}]});
  }

  // The page's size in CSS pixels: the window is made that much plus the toolbar.
  async setViewport({width, height, deviceScaleFactor = 1, isMobile = false, hasTouch = false}) {
    if (deviceScaleFactor !== 1 || isMobile || hasTouch)
      throw new Error('WebKit: WebDriver emulates no device scale, phone or touch screen');
    if (width < MIN_WIDTH) throw new Error(`WebKit: the window is at least ${MIN_WIDTH} px wide`);
    await this.session.command('POST', '/window/rect', {width, height: height + this.chrome});
    await this.evaluate((w, h) => new Promise((resolve) => {
      const check = () => (innerWidth === w && innerHeight === h ? resolve() : setTimeout(check, 10));
      check();
    }), width, height);
  }

  // The page as shown, a PNG in the display's pixels.
  async screenshot({path} = {}) {
    const png = Buffer.from(await this.session.command('GET', '/screenshot'), 'base64');
    if (path) fs.writeFileSync(path, png);
    return png;
  }

  title() {
    return this.session.command('GET', '/title');
  }

  // Leaves the address, and the listeners with it, for the next page.
  async close() {
    await this.session.command('POST', '/url', {url: 'about:blank'});
    this.listeners = {console: [], pageerror: []};
  }
}

// Starts MiniBrowser in a session of its own. webgl2: false turns WebGL off (WebKitGTK
// has no switch for WebGL 2 alone); autoplay: true lets sound start without a click.
async function launch({webgl2 = true, autoplay = false} = {}) {
  if (!process.env.DISPLAY) throw new Error('WebKit needs an X display: run under scripts/with-xvfb.sh');
  // --automation must stay: without it the session request hangs.
  const args = ['--automation'];
  if (!webgl2) args.push('--enable-webgl=false');
  if (autoplay) args.push('--autoplay-policy=allow');
  const {session, close} = await wd.startSession(DRIVER, {
    'webkitgtk:browserOptions': {binary: MINIBROWSER, args},
  }, {...process.env, MESA_SHADER_CACHE_DISABLE: 'true'});
  try {
    // The frames test steps 600 frames in one script.
    await session.command('POST', '/timeouts', {script: 600000, pageLoad: 60000});
    await session.command('POST', '/window/rect', {width: 1280, height: 800});
    const inner = await session.command('POST', '/execute/sync', {script: 'return innerHeight', args: []});
    const page = new Page(session, 800 - inner);
    return {newPage: async () => page, close};
  } catch (error) {
    await close();
    throw error;
  }
}

module.exports = {launch};
