// panels.test.js - what the page itself says and offers: a page opened as a file says
// how to serve it; a panel that reports a failure shows its message alone; the panel
// names the keys to a keyboard, and to a touch screen, which has none, taps and the Full
// screen button; the Full screen button rests out of the picture's way, says "Leave
// full screen" in full screen, and is not there where the browser has no Fullscreen API.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it, before, after} = require('node:test');
const h = require('../lib/harness');

// Which of the page's parts show.
function shown(page) {
  return page.evaluate(() => Object.fromEntries(['canvas', 'fullscreen', 'panel', 'hint'].map(
    (id) => [id, document.getElementById(id).getClientRects().length > 0])));
}

const index = fs.readFileSync(path.join(h.SITE, 'index.html'), 'utf8');
// The page with a script run before its own.
const withScript = (code) => Buffer.from(index.replace('<script src="page.js">', `<script>${code}</script>\n<script src="page.js">`));

const failures = [
  {name: 'opened as a file', url: () => 'file://' + path.join(h.SITE, 'index.html'),
   message: /^Opened as a file, .* python3 -m http\.server --bind 127\.0\.0\.1 8000 .*http:\/\/127\.0\.0\.1:8000\/$/},
  {name: 'without its module', files: {'/intro.wasm': null}, message: /^The intro could not be loaded: intro\.wasm: HTTP 404$/},
  {name: 'without WebAssembly', files: {'/index.html': withScript('delete window.WebAssembly;')},
   message: /^This intro needs WebAssembly/},
];

const noFullscreen = {'/index.html': withScript('delete Element.prototype.requestFullscreen;')};
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
// Names of keys, and the mouse's click, which a touch screen has not. The tap that
// starts the show is tried once: the Fullscreen API changes only the texts.
const KEYS_OR_CLICKS = /\b(Escape|F12|Ctrl|F|click)\b/i;
const controls = [
  {name: 'with a keyboard', fullscreen: true},
  {name: 'with a keyboard, without the Fullscreen API', files: noFullscreen, fullscreen: false},
  {name: 'on a touch screen', touch: true, fullscreen: true, tap: true},
  {name: 'on a touch screen without the Fullscreen API', touch: true, files: noFullscreen, fullscreen: false},
];

for (const engine of h.engines()) describe(`the page's panels (${engine})`, () => {
  let browser;
  before(async () => { browser = await h.launchBrowser(engine); });
  after(async () => { await browser?.close(); });

  for (const c of failures) {
    it(`${c.name}, it shows its message alone`, async () => {
      const server = await h.startServer(c.files || {});
      try {
        const {page} = await h.openPage(browser.browser, c.url ? c.url() : server.base);
        await h.waitFor(page, () => intro.state === 'failed', 10000, 'the failure');
        assert.match(await page.$eval('#message', (p) => p.textContent), c.message);
        assert.deepEqual(await shown(page), {canvas: false, fullscreen: false, panel: true, hint: false});
        await page.close();
      } finally {
        await server.close();
      }
    });
  }

  for (const c of controls) {
    const skip = (c.touch && h.noEmulation(engine)) || false;
    it(`${c.name}, the panel names what can be done${c.tap ? ', and a tap starts the show' : ''}`,
       {skip}, async () => {
      const server = await h.startServer(c.files || {});
      try {
        const {page, log} = await h.openPage(browser.browser, server.base, c.touch ? PHONE : undefined);
        assert.equal(await page.evaluate(() => window.intro.ready), true);
        const said = await page.evaluate(() => ({
          hint: document.getElementById('hint').textContent,
          start: document.getElementById('start').textContent,
          title: document.getElementById('fullscreen').title,
        }));
        if (c.touch) {
          assert.equal(said.start, 'Tap to start');
          assert.doesNotMatch(`${said.hint} ${said.title}`, KEYS_OR_CLICKS);
          assert.equal(/Full screen \(the button at the top right\) fills the screen; tap/.test(said.hint),
                       c.fullscreen, said.hint);
        } else {
          assert.equal(said.start, 'Click to start');
          assert.match(said.hint, /Escape ends the show, .*F12 saves a screenshot, Ctrl\+F12 starts and stops/);
          assert.equal(/F toggles full screen/.test(said.hint), c.fullscreen, said.hint);
        }
        if (c.tap) {
          await page.tap('#start');
          await h.waitFor(page, () => intro.frames > 10, 10000, 'frames of the show');
          assert.equal(await page.$eval('#panel', (panel) => panel.hidden), true);
        }
        assert.deepEqual(h.warnings(log), []);
        await page.close();
      } finally {
        await server.close();
      }
    });
  }

  it('without the Fullscreen API there is no button, and F does nothing', async () => {
    const server = await h.startServer(noFullscreen);
    try {
      const {page, log} = await h.openPage(browser.browser, server.base);
      assert.equal(await page.evaluate(() => window.intro.ready), true);
      await page.evaluate(() => intro.start());
      await page.keyboard.press('f');
      await h.waitFor(page, () => intro.frames > 10, 10000, 'frames of the show');
      assert.equal((await shown(page)).fullscreen, false);
      assert.deepEqual(h.warnings(log), []);
      await page.close();
    } finally {
      await server.close();
    }
  });

  it('the Full screen button rests out of the way and names what it does', async () => {
    const server = await h.startServer();
    try {
      const {page} = await h.openPage(browser.browser, server.base);
      assert.equal(await page.evaluate(() => window.intro.ready), true);
      assert.equal((await shown(page)).fullscreen, true, 'the button before the start');
      await page.click('#start');
      // With the pointer at rest it goes after a few seconds, and comes back as it moves.
      await h.waitFor(page, () => document.getElementById('fullscreen').hidden, 10000, 'the button to hide');
      await page.mouse.move(100, 100);
      await page.mouse.move(120, 110);
      assert.equal((await shown(page)).fullscreen, true, 'the button after the pointer moved');
      await page.click('#fullscreen');
      // The label follows the fullscreenchange event, which comes once full screen is on.
      await h.waitFor(page, () => !!document.fullscreenElement &&
                      document.getElementById('fullscreen').textContent === 'Leave full screen',
                      5000, 'full screen, and the label');
      await page.mouse.move(130, 120);
      await page.click('#fullscreen');
      await h.waitFor(page, () => !document.fullscreenElement &&
                      document.getElementById('fullscreen').textContent === 'Full screen',
                      5000, 'the end of full screen, and the label');
      await page.close();
    } finally {
      await server.close();
    }
  });
});
