// page.test.js - the page as a person uses it, in real time, in each browser: the
// click starts the sound with the show, the sound restarts when it ends, F12 and
// Ctrl+F12 save files, Escape ends the show and it can start again; without WebGL 2
// the page says so. The cases that need sound run where the browser can play it.
'use strict';

const assert = require('node:assert/strict');
const {describe, it, before, after} = require('node:test');
const {PNG} = require('pngjs');
const h = require('../lib/harness');

const SOUND_SECONDS = 9.6;
// What each engine's MediaRecorder makes here: WebKitGTK's start() throws
// NotSupportedError without GStreamer plugins beyond Debian's base ones.
const RECORDS_WEBM = {chromium: true, firefox: true, webkit: false};

// The files the page hands over for download, kept on the page instead.
async function catchSaves(page) {
  await page.evaluate(() => {
    window.saved = [];
    intro.module.rlSave = (name, blob) => {
      blob.arrayBuffer().then((buffer) => {
        const bytes = new Uint8Array(buffer);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        window.saved.push({name, type: blob.type, size: blob.size, base64: btoa(text)});
      });
    };
  });
}

for (const engine of h.engines()) describe(`the page in real time (${engine})`, () => {
  const sound = {skip: h.noSound(engine) ?? false};
  let server, browser, page, log;
  before(async () => {
    server = await h.startServer();
    browser = await h.launchBrowser(engine); // no autoplay: the click must start the sound
    ({page, log} = await h.openPage(browser.browser, server.base));
    assert.equal(await page.evaluate(() => window.intro.ready), true);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  it('names the intro and offers a click to start', async () => {
    assert.equal(await page.title(), 'KOB Community Challenge 2021 Invitation');
    const text = await page.$eval('#panel', (panel) => panel.innerText);
    assert.match(text, /KOB Community Challenge 2021 Invitation/);
    assert.equal(await page.$eval('#start', (button) => button.textContent), 'Click to start');
  });

  it('the click starts the show', async () => {
    await page.click('#start');
    await h.waitFor(page, () => intro.frames > 0 && typeof intro.module.rlAudio === 'function', 10000,
                    'the first frame');
    assert.equal(await page.$eval('#panel', (panel) => panel.hidden), true);
  });

  it('the click starts the sound at 0.7', sound, async () => {
    const audio = await page.evaluate(() => intro.module.rlAudio());
    assert.equal(audio.state, 'running');
    assert.equal(audio.sources.length, 1);
    assert.equal(audio.sources[0].playing, true);
    assert.ok(Math.abs(audio.sources[0].gain - 0.7) < 1e-6, `gain ${audio.sources[0].gain}`);
  });

  it(`after the sound's ${SOUND_SECONDS} s it plays again from the start`, sound, async () => {
    let last = await page.evaluate(() => intro.module.rlAudio().sources[0].offset);
    const end = Date.now() + (SOUND_SECONDS + 4) * 1000;
    let restarted = null;
    while (!restarted && Date.now() < end) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      const source = await page.evaluate(() => intro.module.rlAudio().sources[0]);
      if (source.playing && source.offset < last - 1) restarted = source;
      last = source.offset;
    }
    assert.ok(restarted, 'the sound did not start again');
    assert.ok(restarted.offset < 1.0, `restarted at ${restarted.offset} s`);
  });

  it('F12 saves the frame as screenshot000.png', async () => {
    await catchSaves(page);
    await page.keyboard.press('F12');
    await h.waitFor(page, () => window.saved.length === 1, 5000, 'the screenshot');
    const file = await page.evaluate(() => window.saved[0]);
    assert.equal(file.name, 'screenshot000.png');
    assert.equal(file.type, 'image/png');
    const image = PNG.sync.read(Buffer.from(file.base64, 'base64'));
    assert.deepEqual([image.width, image.height], [720, 480]);
  });

  let recording;
  const noRecording = !RECORDS_WEBM[engine] && `${engine}: records no WebM here`;
  const pressCtrlF12 = async () => {
    await page.keyboard.down('Control');
    await page.keyboard.press('F12');
    await page.keyboard.up('Control');
  };

  it('Ctrl+F12 twice records a WebM', {skip: noRecording}, async () => {
       await catchSaves(page);
       await pressCtrlF12();
       await new Promise((resolve) => setTimeout(resolve, 1500));
       await pressCtrlF12();
       // A deadline, not a measure: on a busy machine the recorder's last data, the
       // file and its download take seconds after the second Ctrl+F12.
       await h.waitFor(page, () => window.saved.length === 1, 30000, 'the recording');
       const file = await page.evaluate(() => window.saved[0]);
       assert.equal(file.name, 'screenrec000.webm');
       assert.equal(file.type, 'video/webm');
       recording = Buffer.from(file.base64, 'base64');
       assert.ok(recording.length > 1000, `${recording.length} bytes`);
       assert.deepEqual([...recording.subarray(0, 4)], [0x1a, 0x45, 0xdf, 0xa3], 'a Matroska file');
       assert.ok(recording.toString('latin1').includes('V_VP'), 'a video track');
     });

  it('the recording has the sound', {skip: sound.skip || noRecording}, () => {
    const tracks = recording.toString('latin1');
    assert.ok(tracks.includes('A_OPUS') || tracks.includes('A_VORBIS'), 'an audio track');
  });

  it('Escape ends the show, the page says so, and it starts again', async () => {
    const ended = await page.evaluateHandle(() => intro.module);
    await page.keyboard.press('Escape');
    await h.waitFor(page, () => intro.state !== 'running', 5000, 'the end of the show');
    assert.equal(await page.$eval('#message', (p) => p.textContent), 'The show has ended.');
    // The program ended through its at-exit release, as on the desktop.
    assert.ok(log.includes('INFO: Window closed successfully'), 'the window was closed');
    assert.equal(await page.evaluate((old) => old.rlAudioContext.state, ended), 'closed');
    await h.waitFor(page, () => intro.state === 'ready', 10000, 'the next show');
    assert.equal(await page.$eval('#start', (b) => b.textContent), 'Start again');
    await page.click('#start');
    await h.waitFor(page, () => intro.frames > 10, 10000, 'frames of the new show');
  });

  it('the new show has its sound', sound, async () => {
    const audio = await page.evaluate(() => intro.module.rlAudio());
    assert.equal(audio.state, 'running');
    assert.equal(audio.sources[0].playing, true);
  });

  // Last: where it goes wrong, the show is stopped for the cases after it.
  it('Ctrl+F12 where nothing can be recorded: a WARNING, no file, the show goes on and Escape ends it',
     {skip: RECORDS_WEBM[engine] && `${engine}: records a WebM`}, async () => {
       await catchSaves(page);
       await pressCtrlF12();
       await new Promise((resolve) => setTimeout(resolve, 500));
       await pressCtrlF12();
       const frames = await page.evaluate(() => intro.frames);
       await new Promise((resolve) => setTimeout(resolve, 1000));
       const framesGoOn = (await page.evaluate(() => intro.frames)) > frames;
       await page.keyboard.press('Escape');
       const escapeEnds = await h.waitFor(page, () => intro.state !== 'running', 5000, 'the end')
         .then(() => true, () => false);
       // Seen all at once, so that a failure shows the whole state of the page.
       assert.deepEqual({
         framesGoOn, escapeEnds,
         pageErrors: log.filter((line) => line.startsWith('PAGEERROR')),
         warned: h.warnings(log).some((line) => /could not record: /.test(line)),
         saved: await page.evaluate(() => window.saved),
       }, {framesGoOn: true, escapeEnds: true, pageErrors: [], warned: true, saved: []});
     });
});

for (const engine of h.engines()) describe(`a browser without WebGL 2 (${engine})`, () => {
  it('gets a plain message alone, without a canvas', async () => {
    const server = await h.startServer();
    const browser = await h.launchBrowser(engine, {webgl2: false});
    try {
      const {page} = await h.openPage(browser.browser, server.base);
      assert.equal(await page.evaluate(() => window.intro.ready), false);
      assert.match(await page.$eval('#message', (p) => p.textContent), /needs WebGL 2/);
      assert.equal(await page.$eval('#canvas', (c) => c.hidden), true);
      // The message alone: hidden must win over the canvas's own display.
      const shown = await page.evaluate(() => ['canvas', 'fullscreen', 'panel'].map(
        (id) => document.getElementById(id).getClientRects().length > 0));
      assert.deepEqual(shown, [false, false, true]);
    } finally {
      await browser.close();
      await server.close();
    }
  });
});

for (const engine of h.engines()) describe(`the canvas size (${engine})`, () => {
  it('is the largest whole multiple of 720 x 480 that fits, and follows the window', async () => {
    const server = await h.startServer();
    const browser = await h.launchBrowser(engine);
    try {
      const {page} = await h.openPage(browser.browser, server.base);
      const cases = [[1280, 800, 720, 480], [1500, 1000, 1440, 960], [2200, 1500, 2160, 1440],
                     [600, 500, 600, 400]];
      for (const [width, height, expectedWidth, expectedHeight] of cases) {
        await page.setViewport({width, height});
        // A window of 2200 x 1500 on a busy machine has taken WebKit over 2 s.
        await h.waitFor(page, (w) => document.getElementById('canvas').clientWidth === w, 10000,
                        `the canvas at ${width} x ${height}`, expectedWidth);
        const size = await page.$eval('#canvas', (c) => [c.clientWidth, c.clientHeight,
                                                          getComputedStyle(c).imageRendering]);
        assert.deepEqual(size, [expectedWidth, expectedHeight, 'pixelated']);
      }
    } finally {
      await browser.close();
      await server.close();
    }
  });
});
