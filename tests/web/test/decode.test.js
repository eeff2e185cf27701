// decode.test.js - the sound that the browser decodes while the page loads: the layer
// takes its samples only for an intact file, and they are its own decoder's but for
// float rounding.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it, before, after} = require('node:test');
const h = require('../lib/harness');

const ogg = fs.readFileSync(path.join(h.ROOT, 'sfx/100.ogg'));
const FRAMES = 423360; // 9.6 s at 44100 Hz
// The two decoders round their transforms differently; 2^-21 is four units in the last
// place at full scale, 126 dB below it (measured: at most 2^-22).
const ROUNDING = 2 ** -21;
// Where the browser's decodeAudioData gives a frame count other than the file's, the
// layer decodes the sound itself, as it does for any decoding it cannot match.
const WRONG_LENGTH = {webkit: "WebKit's decodeAudioData gives 423,361 frames, one more than the file's"};

function withFlippedByte(bytes, at) {
  const copy = Buffer.from(bytes);
  copy[at] ^= 0x01;
  return copy;
}

// Each case: the sound on the server, whether the page may decode it at all, and
// whether the layer is to take the browser's samples.
const CASES = [
  {name: 'the intact sound is taken from the browser', bytes: ogg, browser: true, taken: true},
  {name: 'without OfflineAudioContext the layer decodes it', bytes: ogg, browser: false,
   taken: false},
  {name: 'a flipped byte (a wrong page checksum) is decoded by the layer',
   bytes: withFlippedByte(ogg, ogg.length >> 1), browser: true, taken: false},
  {name: 'a file cut short is decoded by the layer', bytes: ogg.subarray(0, ogg.length - 1000),
   browser: true, taken: false},
];

// Put first in the page: keeps the AudioBuffers made for playing (not those of the
// OfflineAudioContext that decodes), and takes OfflineAudioContext away unless the
// page may decode with it.
function watchBuffers(allow) {
  if (!allow) delete window.OfflineAudioContext;
  window.madeBuffers = [];
  const create = BaseAudioContext.prototype.createBuffer;
  BaseAudioContext.prototype.createBuffer = function (...args) {
    const buffer = create.apply(this, args);
    if (this instanceof AudioContext) window.madeBuffers.push(buffer);
    return buffer;
  };
}

// Starts the show and returns the sound's samples as the layer handed them to the
// browser (the one long buffer its OpenAL made), one base64 string per channel.
async function loadedSound(browser, bytes, allowBrowserDecoding) {
  const site = await h.startServer({'/sfx/100.ogg': bytes}, h.SITE,
                                   [`(${watchBuffers})(${allowBrowserDecoding});`]);
  let sound;
  try {
    const {page} = await h.openPage(browser, site.base + '?clock=manual');
    assert.equal(await page.evaluate(() => window.intro.ready), true);
    sound = await page.evaluate(() => {
      intro.start();
      intro.tick(1000 / 60);
      const buffers = window.madeBuffers.filter((b) => b.length > 1000);
      const channels = buffers.length === 1 ? [0, 1].map((c) => {
        const bytes = new Uint8Array(buffers[0].getChannelData(c).buffer);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
      }) : [];
      return {count: buffers.length, frames: buffers[0]?.length, channels,
              taken: intro.module.rlDecodedTaken || []};
    });
    await page.close();
  } finally {
    await site.close();
  }
  sound.channels = sound.channels.map((text) => {
    const bytes = Buffer.from(text, 'base64');
    return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
  });
  return sound;
}

function largestDifference(a, b) {
  let largest = 0;
  for (let c = 0; c < a.length; c++)
    for (let i = 0; i < a[c].length; i++) largest = Math.max(largest, Math.abs(a[c][i] - b[c][i]));
  return largest;
}

for (const engine of h.engines()) describe(`the sound decoded while the page loads (${engine})`, () => {
  let browser;
  const layers = new Map(); // decoded by the browser or not -> the intact sound's samples
  const wrongLength = WRONG_LENGTH[engine];
  before(async () => {
    browser = await h.launchBrowser(engine, {autoplay: true});
  });
  after(async () => { await browser?.close(); });

  for (const c of CASES) {
    const taken = c.taken && !wrongLength;
    const name = c.taken && wrongLength ? `the intact sound is decoded by the layer (${wrongLength})` : c.name;
    it(name, async () => {
      const sound = await loadedSound(browser.browser, c.bytes, c.browser);
      assert.equal(sound.count, 1, 'one sound loaded');
      assert.deepEqual(sound.taken, taken ? ['sfx/100.ogg'] : []);
      if (c.bytes === ogg) {
        assert.equal(sound.frames, FRAMES);
        layers.set(c.browser, sound.channels);
      }
    });
  }

  it("the browser's samples are the layer's own but for rounding", {skip: wrongLength || false}, () => {
    const browserSamples = layers.get(true), layerSamples = layers.get(false);
    assert.ok(browserSamples && layerSamples, 'both intact cases ran');
    const largest = largestDifference(browserSamples, layerSamples);
    assert.ok(largest <= ROUNDING, `largest difference ${largest}`);
  });
});
