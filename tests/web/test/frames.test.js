// frames.test.js - the page with ?seed=1, stepped on a virtual 60 fps clock, against
// intro-capture --seed 1: frames 1, 90 and 600 (counted from 1; intro-capture's
// frame_000000.png is frame 1).
//
// Chromium's software WebGL (SwiftShader) is not Mesa's llvmpipe. The layer makes
// blending round as llvmpipe does, and places vertices and samples textures as
// llvmpipe's finer vertex snapping does (gfx/programs.cpp). What can still differ is
// a figure whose edge llvmpipe snaps exactly onto a pixel centre: which of two
// texels the sample between them takes is then llvmpipe's own rounding; and where
// half-transparent figures overlap, the alpha of the canvas can round one step
// apart. Such pixels lie inside the letters' boxes, where the figures walk;
// everywhere else (tiles, bars, scroller) the frames must be identical. Frames 1 and
// 90 have no such figure in sight and must be identical throughout. Firefox's WebGL
// runs on Mesa's llvmpipe here, as the desktop does: its frames 1, 90 and 600 are
// identical, though some other frames differ inside the letters' boxes as Chromium's do.
// WebKit's WebGL runs on llvmpipe too, but rounds some texture x colour products that
// lie just above a half down where llvmpipe rounds them up (246 x 127/255 = 122.52
// gives 122, not 123): in frame 600, 532 scroller pixels have one channel one step
// below the desktop's. There alone, a channel may be one step below, never above.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it, before, after} = require('node:test');
const {PNG} = require('pngjs');
const h = require('../lib/harness');

const WIDTH = 720, HEIGHT = 480;
const FRAMES = [1, 90, 600];
const IDENTICAL = {chromium: [1, 90], firefox: FRAMES, webkit: [1, 90]};
const ROUNDS_DOWN = {webkit: true};

// The letters' boxes in window pixels for the frame with 0-based index n, as
// canvas.cpp places them (the canvas is shown at 2x): the box of letter k spans
// canvas columns [x, x + w) and rows [top, top + 69), with top following the wave.
function letterBoxes(n) {
  const DEG_TO_RAD = Math.fround(Math.PI / 180);
  const sceneClock = 2 * (n + 1); // advanced before the canvas pass
  const rest = 96 - 70 / 2;       // mask.png is 70 pixels high
  const letters = [[20, 101, 0], [131, 100, 32], [240, 96, 64]];
  return letters.map(([x, w, phase]) => {
    const top = Math.trunc(rest + 30 * Math.sin((sceneClock + phase) * DEG_TO_RAD));
    return {x0: 2 * x, x1: 2 * (x + w), y0: 2 * top, y1: 2 * (top + 69)};
  });
}

function compare(got, ref, n, roundsDown) {
  const boxes = letterBoxes(n);
  let identical = 0, largest = 0, inBoxes = 0, elsewhere = 0, roundedDown = 0;
  const stray = [];
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH; x++) {
      const i = 4 * (y * WIDTH + x);
      const d = Math.max(Math.abs(got[i] - ref[i]), Math.abs(got[i + 1] - ref[i + 1]),
                         Math.abs(got[i + 2] - ref[i + 2]));
      if (d === 0) { identical++; continue; }
      largest = Math.max(largest, d);
      const down = [0, 1, 2].every((c) => got[i + c] === ref[i + c] || got[i + c] === ref[i + c] - 1);
      if (boxes.some((b) => x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1)) inBoxes++;
      else if (roundsDown && down) roundedDown++;
      else { elsewhere++; if (stray.length < 5) stray.push(`(${x},${y})`); }
    }
  }
  return {identical: identical / (WIDTH * HEIGHT), largest, inBoxes, elsewhere, roundedDown, stray};
}

// The desktop's frames, made once for every browser: one run a frame, starting at it
// (the frames before it step the scene without drawing).
let reference;
before(async () => {
  reference = h.tempDir('intro-reference-');
  for (const frame of FRAMES) {
    await h.runCapture(['--seed=1', `--start=${frame - 1}`, '--frames=1', path.join(reference, 'frames')]);
  }
});
after(() => {
  if (reference) fs.rmSync(reference, {recursive: true, force: true});
});

for (const engine of h.engines()) describe(`frames against intro-capture (${engine})`, () => {
  let server, browser, page;

  before(async () => {
    server = await h.startServer();
    browser = await h.launchBrowser(engine);
    ({page} = await h.openPage(browser.browser, server.base + '?seed=1&clock=manual'));
    assert.equal(await page.evaluate(() => window.intro.ready), true);
    await page.evaluate((list) => {
      intro.keepFrames(list.map((n) => n - 1));
      intro.start();
    }, FRAMES);
    const shown = await page.evaluate((count) => {
      for (let i = 0; i < count; i++) intro.tick(1000 / 60);
      return intro.frames;
    }, Math.max(...FRAMES));
    assert.equal(shown, Math.max(...FRAMES), 'one frame per 1/60 s tick');
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  for (const frame of FRAMES) {
    const identical = IDENTICAL[engine].includes(frame);
    const roundsDown = !identical && ROUNDS_DOWN[engine];
    const what = identical ? 'identical'
      : 'at least 99.5 % identical, differences only where figures walk' +
        (roundsDown ? ' or one step below where WebKit rounds a product down' : '');
    it(`frame ${frame}: ${what}`, async () => {
      const base64 = await page.evaluate((n) => intro.keptFrame(n), frame - 1);
      assert.ok(base64, 'the page kept the frame');
      const got = Buffer.from(base64, 'base64');
      const file = path.join(reference, 'frames', `frame_${String(frame - 1).padStart(6, '0')}.png`);
      const ref = PNG.sync.read(fs.readFileSync(file)).data;
      const r = compare(got, ref, frame - 1, roundsDown);
      console.log(`frame ${frame}: ${(100 * r.identical).toFixed(3)} % identical, largest ` +
                  `difference ${r.largest}, ${r.inBoxes} pixels differ inside the letters' ` +
                  `boxes, ${r.elsewhere} elsewhere` +
                  (roundsDown ? `, ${r.roundedDown} one step below (rounded down)` : ''));
      assert.ok(r.identical >= 0.995, `only ${(100 * r.identical).toFixed(3)} % identical`);
      assert.equal(r.elsewhere, 0, `differences outside the letters' boxes at ${r.stray.join(' ')}`);
      if (identical) assert.equal(r.largest, 0, 'differences in the figures');
    });
  }
});
