// bench.js - figures of the web build in a browser, headless Chromium with SwiftShader
// WebGL 2 unless --engine says otherwise (not a test: it prints numbers). Run after
// scripts/web.sh --build-only (Firefox and WebKit under scripts/with-xvfb.sh):
//   node tests/web/bench.js [--engine E] [--window WxH] [frames]   (default 600)
//   node tests/web/bench.js [--engine E] [--window WxH] --screenshot FILE
//                                        (the page with the show at frame 300)
'use strict';

const h = require('./lib/harness');
const measure = require('./lib/measure');

// Page load (navigation start) to ready, and the click to the first frame shown.
async function startup(browser, base, viewport) {
  const {page} = await h.openPage(browser, base, viewport);
  await page.evaluate(() => window.intro.ready);
  await page.click('#start');
  await h.waitFor(page, () => intro.firstFrameMs !== null, 10000, 'the first frame');
  const r = await page.evaluate(() => ({ready: intro.readyMs, click: intro.startedAt,
                                         first: intro.firstFrameMs}));
  await measure.leave(page);
  return r;
}

async function main() {
  const args = process.argv.slice(2);
  const {engine, viewport} = h.benchOptions(args);
  const server = await h.startServer();
  const browser = await h.launchBrowser(engine, {autoplay: true});
  try {
    if (args[0] === '--screenshot') {
      const {page} = await h.openPage(browser.browser, server.base + '?seed=1&clock=manual', viewport);
      await page.evaluate(() => window.intro.ready);
      await page.evaluate(() => { intro.start(); for (let i = 0; i < 300; i++) intro.tick(1000 / 60); });
      await new Promise((resolve) => setTimeout(resolve, 200)); // let the browser show it
      await page.screenshot({path: args[1]});
      console.log('screenshot: ' + args[1]);
      return;
    }
    const frames = Number(args[0] || 600);
    const u = await measure.uncapped(browser.browser, server.base, frames, viewport);
    console.log(`${engine} at ${viewport.width} x ${viewport.height}`);
    console.log(`uncapped: ${u.fps.toFixed(1)} frames/s over ${frames} frames ` +
                `(p50 ${u.p50.toFixed(2)} ms, p99 ${u.p99.toFixed(2)} ms, each frame waited for)`);
    const runs = [];
    for (let i = 0; i < 5; i++) runs.push(await startup(browser.browser, server.base, viewport));
    const ready = h.median(runs.map((r) => r.ready));
    const first = h.median(runs.map((r) => r.first - r.click));
    console.log(`page load to ready (module compiled, assets fetched): ${ready.toFixed(0)} ms ` +
                `median of ${runs.length}; click to first frame: ${first.toFixed(0)} ms; ` +
                `load to first frame with an immediate click: ${(ready + first).toFixed(0)} ms`);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
