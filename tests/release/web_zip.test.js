// web_zip.test.js - the web zip as a user gets it: unpacked, index.html at its root
// beside its readme, every entry dated by the last commit, served from 127.0.0.1;
// the page starts with a click in headless Chromium and the show runs, with no file
// missing and no warning.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it, before, after} = require('node:test');
const r = require('./lib/release');

const ZIP = `kob-invitation-${r.VERSION}-web.zip`;
// The browser tests' harness serves the folder named by SITE_DIR when it loads.
const site = r.unzip(ZIP);
process.env.SITE_DIR = site;
const h = require('../web/lib/harness');

describe('the web zip', () => {
  it('holds the page at its root, in order, with fixed dates and modes', () => {
    const entries = r.zipEntries(ZIP);
    const names = entries.map((entry) => entry.name);
    for (const name of ['index.html', 'README.txt', 'intro.js', 'intro.wasm', 'gfx/', 'sfx/100.ogg'])
      assert.ok(names.includes(name), `${name} is missing: ${names.join(' ')}`);
    assert.deepEqual(names, [...names].sort(), 'entries out of order');
    for (const entry of entries) {
      assert.equal(entry.stamp, r.ZIP_STAMP, entry.name);
      assert.equal(entry.mode, entry.name.endsWith('/') ? 'drwxr-xr-x' : '-rw-r--r--', entry.name);
    }
    assert.match(fs.readFileSync(path.join(site, 'README.txt'), 'utf8'), /Click to\s+start/);
  });

  describe('served from 127.0.0.1', () => {
    let server, browser, page, log;
    const failed = [];
    before(async () => {
      server = await h.startServer();
      browser = await h.launchBrowser();
      ({page, log} = await h.openPage(browser.browser, 'about:blank'));
      page.on('response', (response) => { if (response.status() !== 200) failed.push(response.url()); });
      await page.goto(server.base, {waitUntil: 'load'});
    });
    after(async () => {
      await browser?.close();
      await server?.close();
      fs.rmSync(site, {recursive: true, force: true});
    });

    it('starts with a click and runs the show', async () => {
      await h.waitFor(page, () => window.intro && window.intro.ready, 30000, 'the page to be ready');
      assert.equal(await page.$eval('#start', (button) => button.textContent), 'Click to start');
      await page.click('#start');
      await h.waitFor(page, () => intro.frames > 60, 60000, 'a second of frames');
      assert.deepEqual(failed, [], 'files the page could not fetch');
      assert.deepEqual(h.warnings(log), []);
      assert.deepEqual(log.filter((line) => line.startsWith('PAGEERROR')), []);
      assert.ok(log.some((line) => line.includes('Sound loaded successfully')), log.join('\n'));
    });
  });
});
