// assets.test.js - bad files on the server: the page's console has the WARNING lines
// that the desktop layer prints for the same files, and frames still come.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it, before, after} = require('node:test');
const h = require('../lib/harness');

const ogg = fs.readFileSync(path.join(h.ROOT, 'sfx/100.ogg'));
const png = fs.readFileSync(path.join(h.ROOT, 'gfx/kob.png'));

// The same bytes on every run.
function noise(length) {
  const bytes = Buffer.alloc(length);
  let state = 12345;
  for (let i = 0; i < length; i++) {
    state = (state * 1103515245 + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

// Each case: files replaced on the server (null: 404) and in the desktop's assets.
const CASES = [
  {name: 'missing actors.png, random bytes as 100.ogg',
   files: {'gfx/actors.png': null, 'sfx/100.ogg': noise(4000)}},
  {name: 'missing actors.png, 100.ogg cut to half',
   files: {'gfx/actors.png': null, 'sfx/100.ogg': ogg.subarray(0, ogg.length >> 1)}},
  // WebKit's decodeAudioData never settles on 0 bytes: the page must not hand it one.
  {name: 'empty 100.ogg', files: {'sfx/100.ogg': Buffer.alloc(0)}},
  {name: 'a PNG as 100.ogg', files: {'sfx/100.ogg': png}},
];

// The desktop's WARNING lines for these files, from intro-capture.
async function desktopWarnings(files) {
  const dir = h.tempDir('intro-assets-');
  try {
    for (const sub of ['gfx', 'sfx']) fs.cpSync(path.join(h.ROOT, sub), path.join(dir, sub), {recursive: true});
    for (const [name, bytes] of Object.entries(files)) {
      if (bytes === null) fs.rmSync(path.join(dir, name));
      else fs.writeFileSync(path.join(dir, name), bytes);
    }
    const out = await h.runCapture(['--frames=1', `--assets=${dir}`, path.join(dir, 'out')]);
    return h.warnings(out.split('\n'));
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

for (const engine of h.engines()) describe(`bad assets on the server (${engine})`, () => {
  let browser;
  before(async () => { browser = await h.launchBrowser(engine); });
  after(async () => { await browser?.close(); });

  for (const c of CASES) {
    it(`${c.name}: the desktop's warnings, and frames still come`, {todo: c.todo?.[engine]}, async () => {
      const expected = await desktopWarnings(c.files);
      assert.ok(expected.length > 0, 'the desktop warns about these files');
      const overrides = {};
      for (const [name, bytes] of Object.entries(c.files)) overrides['/' + name] = bytes;
      const server = await h.startServer(overrides);
      try {
        const {page, log} = await h.openPage(browser.browser, server.base + '?clock=manual');
        await h.waitFor(page, () => intro.state !== 'loading', 20000, 'the page to load');
        assert.equal(await page.evaluate(() => intro.state), 'ready');
        const frames = await page.evaluate(() => {
          intro.start();
          for (let i = 0; i < 30; i++) intro.tick(1000 / 60);
          return intro.frames;
        });
        assert.equal(frames, 30);
        assert.deepEqual(h.warnings(log), expected);
        await page.close();
      } finally {
        await server.close();
      }
    });
  }
});
