// offline.test.js - a page visited once starts again with no network: its service
// worker answers from the copy it kept, and the show's frames are those it showed
// online. The worker is asked for only once the show's first frame is shown, so that
// its copying waits for the show. The copy is named for the release, and the next
// release's replaces it.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {describe, it} = require('node:test');
const h = require('../lib/harness');

const KEPT = [0, 89];
// What the page may ask for before the show's first frame: the page, its module and
// assets, and the icon and manifest that the browser asks for on its own.
const BEFORE_FIRST_FRAME = /^\/(|index\.html|page\.(js|css)|intro\.(js|wasm)|manifest\.webmanifest|(gfx|sfx)\/[^/]+)$/;

// Frames 1 and 90 of ?seed=1 on the page's manual clock, base64.
async function showFrames(page) {
  assert.equal(await page.evaluate(() => window.intro.ready), true);
  return page.evaluate((kept) => {
    intro.start();
    intro.keepFrames(kept);
    while (intro.frames < kept[kept.length - 1] + 1) intro.tick(1000 / 60);
    return kept.map((n) => intro.keptFrame(n));
  }, KEPT);
}

function reachable(url) {
  return new Promise((resolve) => {
    http.get(url, (response) => { response.resume(); resolve(true); }).on('error', () => resolve(false));
  });
}

for (const engine of h.engines()) describe(`the page offline after one visit (${engine})`, () => {
  it('registers its worker after the first frame, then reloads with the server gone, starts, ' +
     'and shows the same frames', async () => {
    const server = await h.startServer();
    const browser = await h.launchBrowser(engine);
    try {
      const url = server.base + '?seed=1&clock=manual';
      const {page, log} = await h.openPage(browser.browser, url);
      assert.equal(await page.evaluate(() => window.intro.ready), true);
      // Ready, with the start not yet clicked: nothing asked for but what the show needs.
      assert.deepEqual(server.requests.filter((name) => !BEFORE_FIRST_FRAME.test(name)), [],
                       'asked for before the first frame');
      const online = await showFrames(page);
      assert.equal(await page.evaluate(() => intro.offlineReady), true, 'the service worker is ready');
      assert.ok(server.requests.includes('/sw.js'), 'the worker was never asked for');

      await server.close();
      assert.equal(await reachable(server.base), false, 'the server still answers');
      await page.goto(url, {waitUntil: 'load'});
      const offline = await showFrames(page);
      assert.ok(offline.every((frame, i) => frame !== null && frame === online[i]), 'frames 1 and 90 differ');
      assert.deepEqual(h.warnings(log), []);
      assert.deepEqual(log.filter((line) => line.startsWith('PAGEERROR')), []);
    } finally {
      await browser.close();
      await server.close();
    }
  });

  it('keeps its copy under the release version, and a new release replaces it', async () => {
    const worker = fs.readFileSync(path.join(h.SITE, 'sw.js'), 'utf8');
    const version = fs.readFileSync(path.join(h.ROOT, 'CMakeLists.txt'), 'utf8')
      .match(/project\([^)]*VERSION (\d+\.\d+\.\d+)/)[1];
    const files = {};
    const server = await h.startServer(files);
    const browser = await h.launchBrowser(engine);
    try {
      const {page} = await h.openPage(browser.browser, server.base + '?clock=manual');
      assert.equal(await page.evaluate(() => window.intro.ready), true);
      await page.evaluate(() => { intro.start(); intro.tick(1000 / 60); });
      assert.equal(await page.evaluate(() => intro.offlineReady), true);
      assert.deepEqual(await page.evaluate(() => caches.keys()), [`kob-invitation-${version}`]);
      // The server now has the next release's worker.
      files['/sw.js'] = Buffer.from(worker.replace(`kob-invitation-${version}`, 'kob-invitation-99.0.0'));
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await h.waitFor(page, () => caches.keys().then((names) => names.join() === 'kob-invitation-99.0.0'),
                      10000, 'the new release\'s cache alone');
    } finally {
      await browser.close();
      await server.close();
    }
  });
});
