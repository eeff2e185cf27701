// robust.test.js - nothing a key or a click reaches can stop the show: a browser call
// that throws or refuses (made to, where this engine would not) gives a WARNING line
// in the layer's format, no file is saved for a recording that failed, and the show
// goes on to the end that Escape asks for.
'use strict';

const assert = require('node:assert/strict');
const {describe, it} = require('node:test');
const h = require('../lib/harness');

// Ctrl+F12 twice, a frame after each press (keys are taken in the frame).
const RECORD = [['Control', 'F12'], ['Control', 'F12']];

// Each case: what is broken on the page before the keys, the keys, and the line.
const cases = [
  {
    name: 'a MediaRecorder whose start throws (WebKit without its codecs)',
    breakIt: () => {
      MediaRecorder.prototype.start = () => {
        throw new DOMException('MediaRecorder is not supported', 'NotSupportedError');
      };
    },
    keys: RECORD,
    warning: /^WARNING: SYSTEM: \[screenrec000\.webm\] The browser could not record: NotSupportedError/,
  },
  {
    name: 'a browser without MediaRecorder',
    breakIt: () => { delete window.MediaRecorder; },
    keys: RECORD,
    warning: /^WARNING: SYSTEM: \[screenrec000\.webm\] The browser could not record: it has no MediaRecorder$/,
  },
  {
    name: 'a recording of 0 bytes (WebKit with only MP4)',
    breakIt: () => {
      window.MediaRecorder = class {
        static isTypeSupported(type) { return type === 'video/mp4'; }
        constructor() { this.state = 'inactive'; this.mimeType = 'video/mp4'; }
        start() { this.state = 'recording'; }
        stop() {
          this.state = 'inactive';
          setTimeout(() => this.onstop());
        }
      };
    },
    keys: RECORD,
    warning: /^WARNING: SYSTEM: \[screenrec000\.mp4\] The browser could not record: the recording is empty$/,
  },
  {
    name: 'a download that throws',
    breakIt: () => {
      URL.createObjectURL = () => { throw new DOMException('no downloads here', 'SecurityError'); };
    },
    keys: [['F12']],
    warning: /^WARNING: SYSTEM: \[screenshot000\.png\] Could not be saved: SecurityError: no downloads here$/,
  },
  {
    name: 'full screen that throws',
    breakIt: () => {
      Element.prototype.requestFullscreen = () => { throw new TypeError('not now'); };
    },
    keys: [['f']],
    warning: /^WARNING: PAGE: Could not enter full screen: TypeError: not now$/,
  },
  {
    name: 'full screen that is refused',
    breakIt: () => {
      Element.prototype.requestFullscreen = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
    },
    keys: [['f']],
    warning: /^WARNING: PAGE: Could not enter full screen: NotAllowedError: refused$/,
  },
  {
    name: 'a sound that cannot resume',
    breakIt: () => {
      AudioContext.prototype.resume = () => { throw new DOMException('no sound', 'InvalidStateError'); };
    },
    // Suspended, as it is before a gesture (Chromium counts the test's own calls as
    // one and starts it at once): emscripten then resumes it as the sound plays on.
    // WebKit's suspend() of a context that never ran does not settle: wait 1 s at most.
    afterStart: () => Promise.race([intro.module.rlAudioContext.suspend(),
                                    new Promise((resolve) => setTimeout(resolve, 1000))]),
    keys: [['a']],
    warning: /^WARNING: AUDIO: Could not resume the sound: InvalidStateError: no sound$/,
  },
];

for (const engine of h.engines()) describe(`a failing browser call does not stop the show (${engine})`, () => {
  const suite = h.suiteBrowser(engine);

  for (const c of cases) {
    // A case that hangs fails instead of holding up the pass.
    it(c.name, {timeout: 120000}, async () => {
      const {page, log} = await suite.open('?clock=manual');
      try {
        assert.equal(await page.evaluate(() => window.intro.ready), true);
        await page.evaluate(c.breakIt);
        await page.evaluate(() => {
          window.saved = [];
          // A download is caught as the link is clicked.
          HTMLAnchorElement.prototype.click = function() { window.saved.push(this.download); };
          intro.start();
          intro.tick(1000 / 60);
        });
        if (c.afterStart) await page.evaluate(c.afterStart);
        for (const keys of c.keys) {
          for (const key of keys) await page.keyboard.down(key);
          for (const key of [...keys].reverse()) await page.keyboard.up(key);
          await page.evaluate(() => intro.tick(1000 / 60));
        }
        const end = Date.now() + 5000;
        while (!log.some((line) => c.warning.test(line)) && Date.now() < end) {
          await page.evaluate(() => intro.tick(1000 / 60));
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        assert.ok(log.some((line) => c.warning.test(line)), `no ${c.warning} in:\n${h.warnings(log).join('\n')}`);
        assert.deepEqual(await page.evaluate(() => window.saved), [], 'a file was saved');
        // The show goes on, and Escape still ends it as it should.
        const frames = await page.evaluate(() => {
          const before = intro.frames;
          for (let i = 0; i < 10; i++) intro.tick(1000 / 60);
          return intro.frames - before;
        });
        assert.equal(frames, 10);
        await page.keyboard.press('Escape');
        await page.evaluate(() => intro.tick(1000 / 60));
        await h.waitFor(page, () => intro.state !== 'running', 5000, 'the end of the show');
        assert.equal(await page.evaluate(() => intro.exitStatus), 0);
        assert.ok(log.includes('INFO: Window closed successfully'));
        assert.deepEqual(log.filter((line) => line.startsWith('PAGEERROR')), []);
      } finally {
        await page.close();
      }
    });
  }
});
