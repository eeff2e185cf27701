// hidden.test.js - the page hidden while the show runs, as a browser does it: in
// Chromium another tab in front, in WebKit the window minimised (under openbox, the
// window manager that minimises it). The browser runs no frames then, and the sound
// pauses with them; shown again, both go on in step: the sound has moved on as far
// as the frames have. Firefox is left out: it plays no sound here (harness.js).
'use strict';

const assert = require('node:assert/strict');
const {spawn, spawnSync} = require('node:child_process');
const {describe, it, before, after} = require('node:test');
const h = require('../lib/harness');

const HIDDEN_MS = 5000;

// Where the show is: frames shown, and its sound's offset in seconds.
function where(page) {
  return page.evaluate(() => {
    const source = intro.module.rlAudio().sources[0];
    return {frames: intro.frames, offset: source.offset, playing: source.playing,
            hidden: document.hidden};
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Hides and shows the page, the way the engine's users do.
const WAYS = {
  chromium: {
    how: 'another tab in front',
    async hide({browser}) {
      this.other = await browser.newPage();
      await this.other.bringToFront();
    },
    async show({page}) {
      await page.bringToFront();
      await this.other.close();
    },
  },
  webkit: {
    how: 'its window minimised',
    async hide({page}) {
      await page.session.command('POST', '/window/minimize', {});
    },
    async show({page}) {
      await page.session.command('POST', '/window/rect', {width: 1280, height: 800 + page.chrome});
    },
  },
};

// WebKit's window is minimised by the window manager: Xvfb has none of its own.
function noWindowManager(engine) {
  if (engine !== 'webkit') return null;
  const found = spawnSync('sh', ['-c', 'command -v openbox']).status === 0;
  return found ? null : 'openbox is not installed (scripts/setup.sh web)';
}

for (const engine of h.engines().filter((e) => WAYS[e])) describe(`the page hidden (${engine})`, {skip: noWindowManager(engine) ?? false}, () => {
  const way = WAYS[engine];
  let server, browser, page, wm;
  before(async () => {
    if (engine === 'webkit') {
      wm = spawn('openbox', [], {stdio: 'ignore'});
      await sleep(1000);
    }
    server = await h.startServer();
    browser = await h.launchBrowser(engine, {autoplay: true});
    ({page} = await h.openPage(browser.browser, server.base));
    assert.equal(await page.evaluate(() => window.intro.ready), true);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    wm?.kill();
  });

  it(`with ${way.how} the frames and the sound stop, and go on in step`, async () => {
    // Every frame shown, with the sound's offset as it is shown and the time.
    await page.evaluate(() => {
      window.shownFrames = [];
      const onShown = intro.module.rlOnShown;
      intro.module.rlOnShown = (n) => {
        onShown(n);
        const audio = intro.module.rlAudio && intro.module.rlAudio();
        const source = audio && audio.sources[0];
        window.shownFrames.push({n, t: performance.now(), offset: source ? source.offset : null});
      };
      document.addEventListener('visibilitychange', () => {
        if (!document.hidden) window.shownAgainAt = performance.now();
      });
    });
    await page.evaluate(() => intro.start());
    // Hidden well within the sound's first play (9.6 s), which began with frame 0.
    await h.waitFor(page, () => intro.frames > 30 && intro.module.rlAudio &&
                    intro.module.rlAudio().sources.length === 1 &&
                    intro.module.rlAudio().sources[0].playing, 20000, 'the show and its sound');

    await way.hide({browser: browser.browser, page});
    await h.waitFor(page, () => document.hidden, 10000, 'the page to be hidden');
    await sleep(500); // the frame in flight
    const hiddenAt = await where(page);
    await sleep(HIDDEN_MS);
    const stillHidden = await where(page);
    console.log(`${engine}: hidden at frame ${hiddenAt.frames} with the sound at ` +
                `${hiddenAt.offset.toFixed(3)} s; ${HIDDEN_MS / 1000} s later frame ` +
                `${stillHidden.frames}, the sound at ${stillHidden.offset.toFixed(3)} s`);
    assert.equal(stillHidden.frames, hiddenAt.frames, 'frames ran while the page was hidden');
    assert.ok(Math.abs(stillHidden.offset - hiddenAt.offset) < 0.03,
              `the sound went on while the page was hidden: ${hiddenAt.offset} s, then ${stillHidden.offset} s`);

    await way.show({browser: browser.browser, page});
    await h.waitFor(page, (n) => !document.hidden && intro.frames > n + 10, 20000,
                    'frames after the page is shown', stillHidden.frames);
    const {frames, shownAgainAt} = await page.evaluate(() => ({frames: window.shownFrames,
                                                             shownAgainAt: window.shownAgainAt}));
    // The sound began before frame 0 at the show's time 0; the first frame after the
    // page is shown again plays it on from where the frame count puts it, (n - 1) / 60 s
    // for the frame that is the n-th shown, and the offset is read as that frame is
    // shown, at most the frame's own time later.
    const first = frames.find((f) => f.t > shownAgainAt);
    const byFrames = (first.n - 1) / 60, late = (first.t - shownAgainAt) / 1000;
    console.log(`${engine}: shown again, frame ${first.n} shows the sound at ` +
                `${first.offset.toFixed(3)} s, where the frame count puts it at ` +
                `${byFrames.toFixed(3)} s (the frame took ${late.toFixed(3)} s)`);
    const ahead = first.offset - byFrames;
    assert.ok(ahead > -0.03 && ahead < late + 0.03,
              `frame ${first.n} shows the sound at ${first.offset} s, not at ${byFrames} s`);
    assert.equal((await where(page)).playing, true);
  });
});
