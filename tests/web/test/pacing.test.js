// pacing.test.js - the page's clock stepped by hand (?clock=manual): a 120 Hz display
// runs 60 frames a second, and a tab that comes back after a pause does not catch up.
'use strict';

const assert = require('node:assert/strict');
const {describe, it, before, after} = require('node:test');
const h = require('../lib/harness');

for (const engine of h.engines()) describe(`frame pacing on the page clock (${engine})`, () => {
  let server, browser, page;
  before(async () => {
    server = await h.startServer();
    browser = await h.launchBrowser(engine);
    ({page} = await h.openPage(browser.browser, server.base + '?clock=manual'));
    assert.equal(await page.evaluate(() => window.intro.ready), true);
    await page.evaluate(() => intro.start());
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  it('240 ticks of 1/120 s give 120 frames', async () => {
    const frames = await page.evaluate(() => {
      for (let i = 0; i < 240; i++) intro.tick(1000 / 120);
      return intro.frames;
    });
    assert.equal(frames, 120);
  });

  it('after 5 s in the background, 240 more ticks of 1/120 s give 120 more frames', async () => {
    const {before: start, resumed, after: end, restarts} = await page.evaluate(() => {
      const start = intro.frames;
      const resumed = intro.tick(5000);
      for (let i = 1; i < 240; i++) intro.tick(1000 / 120);
      return {before: start, resumed, after: intro.frames,
              restarts: intro.module._rl_web_gate_restarts()};
    });
    assert.equal(resumed - start, 1, 'one frame when the tab comes back, no burst');
    assert.equal(restarts, 1, 'the gate started one new timeline');
    assert.equal(end - start, 120);
  });
});
