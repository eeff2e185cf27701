// bench-realtime.js - the page at real time in a browser, headless Chromium unless
// --engine says otherwise (not a test: it prints figures): how many animation frames
// the browser gave, how many ran a frame of the show, and how many were dropped. Run
// after scripts/web.sh --build-only (Firefox and WebKit under scripts/with-xvfb.sh):
//   node tests/web/bench-realtime.js [--engine E] [--window WxH] [seconds]  (default 300)
//
// A tick "dropped" a frame when it ran none although it came a whole period (1/60 s)
// or more after the last frame: the show then lost a step it had time for. Ticks that
// ran none because they came sooner (a display faster than 60 Hz) are counted apart.
'use strict';

const h = require('./lib/harness');

const PERIOD_MS = 1000 / 60;

// Put first in the page: counts every animation frame and whether the show's frame
// count moved in it. The page's own wrapper (the frame gate's timestamps) goes on top
// of this one.
function watchFrames(periodMs) {
  const stats = {ticks: 0, ran: 0, early: 0, dropped: 0, gaps: [], lastFrameAt: null};
  window.realtimeStats = stats;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((timestamp) => {
    const before = window.intro ? window.intro.frames : 0;
    callback(timestamp);
    if (!window.intro || window.intro.state !== 'running') return;
    stats.ticks++;
    if (window.intro.frames > before) {
      if (stats.lastFrameAt !== null) stats.gaps.push(timestamp - stats.lastFrameAt);
      stats.lastFrameAt = timestamp;
      stats.ran++;
    } else if (stats.lastFrameAt !== null && timestamp - stats.lastFrameAt >= periodMs) {
      stats.dropped++;
    } else {
      stats.early++;
    }
  });
}

async function main() {
  const args = process.argv.slice(2);
  const {engine, viewport} = h.benchOptions(args);
  const seconds = Number(args[0] || 300);
  const server = await h.startServer({}, h.SITE, [`(${watchFrames})(${PERIOD_MS});`]);
  const browser = await h.launchBrowser(engine, {autoplay: true});
  try {
    const {page} = await h.openPage(browser.browser, server.base + '?seed=1', viewport);
    await page.evaluate(() => window.intro.ready);
    await page.evaluate(() => window.intro.start());
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const r = await page.evaluate(() => {
      const s = window.realtimeStats;
      const gaps = s.gaps.slice().sort((a, b) => a - b);
      return {ticks: s.ticks, ran: s.ran, early: s.early, dropped: s.dropped,
              frames: window.intro.frames, restarts: window.intro.module._rl_web_gate_restarts(),
              gapP50: gaps[gaps.length >> 1], gapP99: gaps[Math.floor(gaps.length * 0.99)]};
    });
    const rate = (n) => (n / seconds).toFixed(1);
    console.log(`${engine} at ${viewport.width} x ${viewport.height}, ${seconds} s at real time: ` +
                `${r.ticks} animation frames (${rate(r.ticks)}/s), ` +
                `${r.ran} ran a frame (${rate(r.ran)}/s), ${r.dropped} dropped ` +
                `(${(100 * r.dropped / Math.max(1, r.ticks)).toFixed(2)} %), ${r.early} came ` +
                `sooner than a period after the last frame; ${r.restarts} timeline restarts; ` +
                `frame gaps p50 ${r.gapP50.toFixed(1)} ms, p99 ${r.gapP99.toFixed(1)} ms; ` +
                `load average ${require('node:os').loadavg()[0].toFixed(1)}`);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
