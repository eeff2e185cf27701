// measure.js - the page measurements that the benches share: the uncapped frame rate on
// the page's manual clock, and the time from navigation to the first frame with the
// show started the moment it can be. Each runs in a fresh browser context where the
// browser has them (Chromium), so that every run is a first visit: no cache, no
// service worker.
'use strict';

const h = require('./harness');

// Put first in the page (startServer's head scripts): times every console line, and
// clicks the start button the moment it is shown (the autoplay switch lets that start
// the sound).
function watchStart() {
  window.benchLog = [];
  for (const kind of ['log', 'warn', 'error']) {
    const original = console[kind].bind(console);
    console[kind] = (...args) => {
      window.benchLog.push([performance.now(), args.join(' ')]);
      original(...args);
    };
  }
  const clickWhenShown = () => {
    const button = document.getElementById('start');
    if (!button) return false;
    const check = () => {
      if (button.hidden || window.benchClickedAt !== undefined) return;
      window.benchClickedAt = performance.now();
      button.click();
    };
    new MutationObserver(check).observe(button, {attributes: true});
    check();
    return true;
  };
  document.addEventListener('DOMContentLoaded', clickWhenShown);
}
const WATCH_START = `(${watchStart})();`;

// Resolves once the page has made its offline copy, where it makes one (at once where
// it does not), or after a minute.
function offlineCopy(page) {
  return page.evaluate(() => window.intro && Promise.race([
    intro.offlineReady, new Promise((resolve) => setTimeout(resolve, 60000))]));
}

// Leaves a page for the next run: once the service worker that the page may have
// started at its first frame has made its copy, so that its install does not run into
// the next run, at about:blank. The page is closed with the browser, not here: closing
// a page or its context while its service worker is attached ends sessions that
// puppeteer is still talking to, and the browser's answers to a session that has gone
// come without the session's id, so that puppeteer can take one for the answer to a
// later call of its own (seen: createBrowserContext failing with "Session with given
// id not found").
async function leave(page) {
  await offlineCopy(page);
  await page.goto('about:blank');
}

// fn(page) on a new page in a fresh browser context (or the browser's one window),
// which is left after it.
async function inFreshPage(browser, viewport, fn) {
  const context = browser.createBrowserContext ? await browser.createBrowserContext() : null;
  const page = await (context || browser).newPage();
  await page.setViewport(viewport);
  const result = await fn(page);
  await leave(page);
  return result;
}

// One start-up of the page at base, served with WATCH_START: milliseconds since
// navigation start at each step, and the console lines with their times.
function startup(browser, base, viewport) {
  return inFreshPage(browser, viewport, async (page) => {
    await page.goto(base, {waitUntil: 'domcontentloaded'});
    await h.waitFor(page, () => window.intro && intro.firstFrameMs !== null, 20000, 'the first frame');
    return page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return {
        domContentLoaded: nav.domContentLoadedEventEnd,
        ready: intro.readyMs,
        click: window.benchClickedAt,
        first: intro.firstFrameMs,
        log: window.benchLog,
      };
    });
  });
}

// The uncapped rate of the page at base (?seed=1&clock=manual): after 60 frames to warm
// up, and once the page has made its offline copy where it makes one (a one-time cost,
// not the frame's), `frames` frames, each waited for (a one-pixel read-back) before the
// next starts. Resolves to {fps, p50, p99} (frame times in ms).
function uncapped(browser, base, frames, viewport) {
  return inFreshPage(browser, viewport, async (page) => {
    await page.goto(base + '?seed=1&clock=manual', {waitUntil: 'load'});
    if (await page.evaluate(() => window.intro.ready) !== true) throw new Error(`${base}: the page did not get ready`);
    if (!await page.evaluate(() => typeof intro.tick === 'function'))
      throw new Error(`${base}: the page has no manual clock (?clock=manual, intro.tick)`);
    await page.evaluate(() => {
      intro.start();
      const gl = intro.module.ctx;
      const pixel = new Uint8Array(4);
      window.benchSync = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      for (let i = 0; i < 60; i++) { intro.tick(1000 / 60); benchSync(); }
    });
    await offlineCopy(page);
    return page.evaluate((count) => {
      const times = [];
      const start = performance.now();
      for (let i = 0; i < count; i++) {
        const t = performance.now();
        intro.tick(1000 / 60);
        benchSync();
        times.push(performance.now() - t);
      }
      const total = performance.now() - start;
      times.sort((a, b) => a - b);
      return {fps: count / (total / 1000), p50: times[count >> 1], p99: times[Math.floor(count * 0.99)]};
    }, frames);
  });
}

module.exports = {WATCH_START, leave, startup, uncapped};
