// crisp.test.js - the picture magnified by whole multiples is crisp in every engine:
// on the screen, each pixel of the 720 x 480 frame is one block of n x n device
// pixels of that pixel's own colour, whatever the browser does with image-rendering.
// Pixels under a visible button are left out.
'use strict';

const assert = require('node:assert/strict');
const {describe, it} = require('node:test');
const {PNG} = require('pngjs');
const h = require('../lib/harness');

const WIDTH = 720, HEIGHT = 480;
const SHOWN_FRAME = 90;

const cases = [
  {name: '2x in a 1500 x 1000 window', viewport: {width: 1500, height: 1000}, scale: 2},
  {name: '3x in a 2200 x 1500 window', viewport: {width: 2200, height: 1500}, scale: 3},
  {name: '3x in a 1280 x 800 window at 2 device pixels',
   viewport: {width: 1280, height: 800, deviceScaleFactor: 2}, scale: 3, emulated: true},
];

// Blocks of the screenshot that are not the frame's pixel n times over.
function smearedBlocks(shot, frame, [left, top], n, skip) {
  let smeared = 0, checked = 0;
  const first = [];
  for (let by = 0; by < HEIGHT; by++) {
    for (let bx = 0; bx < WIDTH; bx++) {
      const x0 = left + bx * n, y0 = top + by * n;
      if (skip.some((r) => x0 + n > r[0] && x0 < r[2] && y0 + n > r[1] && y0 < r[3])) continue;
      checked++;
      const f = 4 * (by * WIDTH + bx);
      let same = true;
      for (let y = y0; y < y0 + n && same; y++) {
        for (let x = x0; x < x0 + n && same; x++) {
          const s = 4 * (y * shot.width + x);
          same = shot.data[s] === frame[f] && shot.data[s + 1] === frame[f + 1] &&
                 shot.data[s + 2] === frame[f + 2];
        }
      }
      if (!same) {
        smeared++;
        if (first.length < 3) first.push(`(${bx},${by})`);
      }
    }
  }
  return {smeared, checked, first};
}

for (const engine of h.engines()) describe(`the picture is crisp when magnified (${engine})`, () => {
  const suite = h.suiteBrowser(engine);

  for (const c of cases) {
    // Firefox emulates a device scale, WebKit's driver does not.
    const skip = (c.emulated && engine === 'webkit' && h.noEmulation(engine)) || false;
    it(`${c.name}: every block is its frame pixel's colour`, {skip}, async () => {
      const {page} = await suite.open('?seed=1&clock=manual', c.viewport);
      try {
        assert.equal(await page.evaluate(() => window.intro.ready), true);
        const shown = await page.evaluate((last) => {
          intro.start();
          intro.keepFrames([last - 1]);
          while (intro.frames < last) intro.tick(1000 / 60);
          const ratio = devicePixelRatio;
          const rect = document.getElementById('canvas').getBoundingClientRect();
          const buttons = [...document.querySelectorAll('button')]
            .filter((b) => b.getClientRects().length > 0)
            .map((b) => b.getBoundingClientRect())
            .map((r) => [r.left, r.top, r.right, r.bottom].map((v) => Math.round(v * ratio)));
          return {frames: intro.frames, at: [rect.left * ratio, rect.top * ratio],
                  width: rect.width * ratio, buttons};
        }, SHOWN_FRAME);
        assert.equal(shown.frames, SHOWN_FRAME);
        assert.equal(shown.width, WIDTH * c.scale);
        // The manual clock runs no frame of its own: the screen keeps the last one.
        await new Promise((resolve) => setTimeout(resolve, 300));
        const shot = PNG.sync.read(Buffer.from(await page.screenshot({encoding: 'base64'}), 'base64'));
        const frame = Buffer.from(await page.evaluate((n) => intro.keptFrame(n), SHOWN_FRAME - 1), 'base64');
        const result = smearedBlocks(shot, frame, shown.at, c.scale, shown.buttons);
        assert.ok(result.checked > 0.99 * WIDTH * HEIGHT, `${result.checked} blocks checked`);
        assert.equal(result.smeared, 0, `smeared blocks, the first at ${result.first.join(' ')}`);
      } finally {
        await page.close();
      }
    });
  }
});
