// fit.test.js - where the canvas sits once the show runs: a desktop at 1920 x 1080 and a
// phone held upright, after the start, after a resize (the phone turned) and, on the
// desktop, through full screen and back. Boxes are in device pixels: left, top,
// width, height. Once the show runs in WebKit, which smooths a WebGL canvas it scales,
// the canvas's drawing buffer is its box's size: the frame is magnified into it. The
// other engines scale the 720 x 480 buffer crisply themselves (pixelated).
'use strict';

const assert = require('node:assert/strict');
const {describe, it} = require('node:test');
const h = require('../lib/harness');

const PHONE = {deviceScaleFactor: 3, isMobile: true, hasTouch: true};

const cases = [
  {
    name: 'a 1920 x 1080 window shows 2x, and 1x once it is 1280 x 800',
    viewport: {width: 1920, height: 1080},
    box: [240, 60, 1440, 960],
    resized: {viewport: {width: 1280, height: 800}, box: [280, 160, 720, 480]},
    fullscreen: true,
  },
  {
    // 1x would be 720 of the phone's 1170 device pixels; the picture fills the width.
    name: 'a 390 x 844 phone at 3 device pixels fills its width, and shows 2x turned',
    viewport: {width: 390, height: 844, ...PHONE},
    tap: true, // a phone's touch screen and device scale: not every engine emulates them
    box: [0, 876, 1170, 780],
    resized: {viewport: {width: 844, height: 390, ...PHONE}, box: [546, 105, 1440, 960]},
  },
];

// The box of the largest whole multiple of 720 x 480 that fits a window of this many
// device pixels, centred.
function wholeMultipleBox([width, height]) {
  const n = Math.floor(Math.min(width / 720, height / 480));
  return [Math.floor((width - 720 * n) / 2), Math.floor((height - 480 * n) / 2), 720 * n, 480 * n];
}

// The canvas's box in device pixels, and what must not change with it.
function canvasBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const rect = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {
      box: [rect.left, rect.top, rect.width, rect.height].map((v) => v * ratio),
      buffer: [canvas.width, canvas.height],
      rendering: getComputedStyle(canvas).imageRendering,
    };
  });
}

// Before the start the buffer is the page's 720 x 480; once frames are shown in
// WebKit, the box.
const MAGNIFIES = {chromium: false, firefox: false, webkit: true};
async function expectBox(engine, page, box, when, running = true) {
  if (running) {
    // The buffer follows the box on the next frame shown.
    const shown = await page.evaluate(() => intro.frames);
    await h.waitFor(page, (n) => intro.frames > n + 1, 10000, 'two more frames', shown);
  }
  assert.deepEqual(await canvasBox(page),
                   {box, buffer: running && MAGNIFIES[engine] ? box.slice(2) : [720, 480],
                    rendering: 'pixelated'}, when);
}

for (const engine of h.engines()) describe(`the canvas fits the window after the start (${engine})`, () => {
  const suite = h.suiteBrowser(engine);

  for (const c of cases) {
    const skip = (c.tap && h.noEmulation(engine)) || false;
    it(c.name, {skip}, async () => {
      const {page, log} = await suite.open('', c.viewport);
      try {
        assert.equal(await page.evaluate(() => window.intro.ready), true);
        await expectBox(engine, page, c.box, 'before the start', false);
        if (c.tap) await page.tap('#start');
        else await page.click('#start');
        await h.waitFor(page, () => intro.frames > 3, 10000, 'frames of the show');
        await expectBox(engine, page, c.box, 'after the start');

        if (c.fullscreen) {
          // Headless Chromium keeps the viewport in full screen; Firefox under Xvfb takes
          // the whole X screen, where the largest whole multiple is worked out afresh.
          for (const on of [true, false]) {
            await page.keyboard.press('f');
            await h.waitFor(page, (want) => !!document.fullscreenElement === want, 5000,
                            `full screen ${on ? 'on' : 'off'}`, on);
            await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
            const box = on ? wholeMultipleBox(await page.evaluate(() => [innerWidth * devicePixelRatio,
                                                                          innerHeight * devicePixelRatio]))
                           : c.box;
            await expectBox(engine, page, box, `with full screen ${on ? 'on' : 'off'}`);
          }
        }

        // The page's own resize listener runs before the one added here.
        await page.evaluate(() => {
          window.resized = new Promise((resolve) => addEventListener('resize', resolve, {once: true}));
        });
        await page.setViewport(c.resized.viewport);
        await page.evaluate(() => window.resized);
        const {width, height} = c.resized.viewport;
        await expectBox(engine, page, c.resized.box, `at ${width} x ${height}`);
        assert.equal(await page.evaluate(() => intro.state), 'running');
        assert.deepEqual(log.filter((line) => line.startsWith('PAGEERROR')), []);
      } finally {
        await page.close();
      }
    });
  }
});
