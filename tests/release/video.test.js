// video.test.js - the video as a video site gets it. ffprobe: 2160 x 1440 H.264 in
// yuv420p at 60 fps with every frame captured, BT.709 tagged, AAC at 44.1 kHz, and
// the moov atom before the mdat (faststart). And its pictures: a frame scaled back
// down to 720 x 480 (each 3 x 3 block averaged) matches intro-capture's frame as
// closely as H.264 and 4:2:0 chroma allow, measured as PSNR over R, G and B, and
// matches the frame after it far worse, so a frame out of place shows.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it, before, after} = require('node:test');
const r = require('./lib/release');
const {PNG} = r.webRequire('pngjs');

const VIDEO = path.join(r.DIST, `kob-invitation-${r.VERSION}-2160x1440.mp4`);
const FRAMES = 180; // tests/release/run.sh asks release.sh for 3 s
const WIDTH = 720, HEIGHT = 480;
// Measured on frames 1 to 180: 42.2 to 44.8 dB; the next frame gives 22 to 28 dB.
const MIN_PSNR = 40;

// The frame with 0-based index n of the video, scaled down, as RGB bytes.
function videoFrame(n) {
  return r.output('ffmpeg', ['-v', 'error', '-i', VIDEO, '-vf',
    `select=eq(n\\,${n}),scale=${WIDTH}:${HEIGHT}:flags=area+accurate_rnd+full_chroma_int`,
    '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], {encoding: 'buffer'});
}

// PSNR (dB), mean and largest absolute difference over R, G and B.
function difference(rgb, png) {
  let squares = 0, sum = 0, largest = 0;
  for (let p = 0; p < WIDTH * HEIGHT; p++) {
    for (let c = 0; c < 3; c++) {
      const d = Math.abs(rgb[3 * p + c] - png.data[4 * p + c]);
      squares += d * d;
      sum += d;
      largest = Math.max(largest, d);
    }
  }
  const count = WIDTH * HEIGHT * 3;
  return {psnr: 10 * Math.log10((255 * 255) / (squares / count)), mean: sum / count, largest};
}

// The top-level boxes of an MP4 file, in order.
function topBoxes(file) {
  const fd = fs.openSync(file, 'r');
  const size = fs.fstatSync(fd).size;
  const header = Buffer.alloc(16);
  const boxes = [];
  for (let at = 0; at < size;) {
    fs.readSync(fd, header, 0, 16, at);
    let length = header.readUInt32BE(0);
    if (length === 1) length = Number(header.readBigUInt64BE(8));
    if (length === 0) length = size - at;
    boxes.push(header.toString('latin1', 4, 8));
    at += length;
  }
  fs.closeSync(fd);
  return boxes;
}

describe('the video', () => {
  it('is 2160 x 1440 H.264 yuv420p at 60 fps with every frame, and AAC at 44.1 kHz', () => {
    const probe = JSON.parse(r.output('ffprobe', ['-v', 'error', '-count_frames', '-show_streams',
      '-of', 'json', VIDEO]));
    const video = probe.streams.find((s) => s.codec_type === 'video');
    const audio = probe.streams.find((s) => s.codec_type === 'audio');
    assert.deepEqual(
      [video.codec_name, video.pix_fmt, video.width, video.height, video.r_frame_rate,
       video.avg_frame_rate, Number(video.nb_read_frames), video.color_space, video.color_primaries,
       video.color_transfer],
      ['h264', 'yuv420p', 2160, 1440, '60/1', '60/1', FRAMES, 'bt709', 'bt709', 'bt709']);
    assert.deepEqual([audio.codec_name, audio.sample_rate, audio.channels], ['aac', '44100', 2]);
    // The sound lasts as long as the pictures, to within one AAC frame.
    assert.ok(Math.abs(Number(audio.duration) - FRAMES / 60) <= 1024 / 44100, audio.duration);
  });

  it('has its moov atom before the mdat (faststart)', () => {
    const boxes = topBoxes(VIDEO);
    assert.ok(boxes.includes('moov') && boxes.includes('mdat'), boxes.join(' '));
    assert.ok(boxes.indexOf('moov') < boxes.indexOf('mdat'), boxes.join(' '));
  });

  describe('scaled back down', () => {
    const picked = [0, 61, 150]; // the first (a key frame), a P frame, a late one
    let reference;
    before(() => {
      reference = r.tempDir('kob-frames-');
      r.output(process.env.INTRO_CAPTURE, ['--quiet', '--assets', r.ROOT, '--frames',
        String(Math.max(...picked) + 2), reference], {env: {...process.env, DISPLAY: ''}});
    });
    after(() => fs.rmSync(reference, {recursive: true, force: true}));

    it(`matches intro-capture's frames at ${MIN_PSNR} dB or more, the next frame far less`, () => {
      const read = (n) => PNG.sync.read(fs.readFileSync(
        path.join(reference, `frame_${String(n).padStart(6, '0')}.png`)));
      for (const n of picked) {
        const frame = videoFrame(n);
        const same = difference(frame, read(n));
        const next = difference(frame, read(n + 1));
        const shown = `frame ${n + 1}: ${same.psnr.toFixed(1)} dB, mean ${same.mean.toFixed(2)}, ` +
                      `largest ${same.largest}; against the next ${next.psnr.toFixed(1)} dB`;
        console.log(shown);
        assert.ok(same.psnr >= MIN_PSNR, shown);
        assert.ok(next.psnr < same.psnr - 10, shown);
      }
    });
  });
});
