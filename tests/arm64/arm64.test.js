// arm64.test.js - the arm64 build as an arm64 machine runs it, here under qemu-user
// (qemu-aarch64 -L /: the arm64 loader and libraries of Debian's multiarch) on arm64
// Mesa's llvmpipe, for each case of the table below: the intro in a window under
// Xvfb, where F12 saves a screenshot and Escape ends it with status 0; and
// intro-capture's frames 1, 90 and 600 and its sound against the amd64 build's.
// Under qemu a drawn frame takes about half a second of CPU: the waits here guard
// against a hang and say nothing of speed.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const {createRequire} = require('node:module');
const os = require('node:os');
const path = require('node:path');
const {describe, it, before, after} = require('node:test');
const {output, run, start, until} = require('../lib/process.js');

const ROOT = path.resolve(__dirname, '../..');
const BUILD = process.env.ARM64_BUILD; // build-arm64/: intro and intro-capture for arm64
const AMD64_CAPTURE = process.env.AMD64_CAPTURE; // the amd64 intro-capture
if (!BUILD || !AMD64_CAPTURE) throw new Error('run these through tests/arm64/run.sh');
// pngjs is installed for the browser tests, in tests/web/.
const {PNG} = createRequire(path.join(ROOT, 'tests/web/package.json'))('pngjs');

const QEMU = ['qemu-aarch64', '-L', '/'];
const CAPTURED = 600; // the frames captured, which the sound spans too
const COMPARED = [1, 90, 600]; // counted from 1: frame 1 is frame_000000.png
const HANG = 60 * 60 * 1000; // a guard against a hang, many times a run on a busy machine

// The machines an arm64 build meets, each as arm64 Mesa is made to behave: the
// environment both programs run in, and the INFO line that names the context
// they get. Each must show the show as the amd64 build does.
const CASES = [
  {name: 'llvmpipe as it is (OpenGL 4.5 core)', env: {},
   context: /INFO: {5}> Version: {2}4\.5 \(Core Profile\) Mesa/},
];

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// intro-capture's frames COMPARED and the sound of CAPTURED frames, as {status, log,
// folder}: the arm64 one under qemu-user or the amd64 one, in the environment given.
// One run a frame, each starting at its frame: the frames before it step the scene
// without drawing, which under qemu costs a fraction of drawing them; the sound alone
// draws nothing at all.
function capture(program, env) {
  const folder = tempDir('kob-arm64-capture-');
  const headless = {...env};
  delete headless.DISPLAY; // as it runs on a machine without one: EGL surfaceless
  const runs = [...COMPARED.map(n => ['--start', String(n - 1), '--frames', '1', path.join(folder, 'frames')]),
                ['--frames', String(CAPTURED), path.join(folder, 'sound.wav')]];
  let status = 0, log = '';
  for (const args of runs) {
    const result = run(program[0], [...program.slice(1), '--quiet', '--seed', '1', '--assets', ROOT, ...args],
                       {env: headless, timeout: HANG});
    log += result.stdout + result.stderr;
    if (result.status !== 0) {
      status = result.status;
      break;
    }
  }
  return {status, log, folder};
}

function frame(folder, n) {
  const name = `frame_${String(n - 1).padStart(6, '0')}.png`;
  return PNG.sync.read(fs.readFileSync(path.join(folder, 'frames', name)));
}

// Where two RGBA pictures differ: how many pixels, the largest difference of a
// channel and the first pixel that differs.
function pixelDifference(a, b) {
  let pixels = 0, largest = 0, first = null;
  for (let i = 0; i < a.data.length; i += 4) {
    let most = 0;
    for (let c = 0; c < 4; c++) most = Math.max(most, Math.abs(a.data[i + c] - b.data[i + c]));
    if (most === 0) continue;
    pixels++;
    largest = Math.max(largest, most);
    if (!first) first = `(${(i / 4) % a.width}, ${Math.floor(i / 4 / a.width)})`;
  }
  return {pixels, largest, first};
}

// Two WAV files of 16-bit samples: their 44-byte headers, and the samples that differ.
function soundDifference(a, b) {
  const samples = (a.length - 44) / 2;
  let differing = 0, largest = 0;
  for (let i = 0; i < samples; i++) {
    const d = Math.abs(a.readInt16LE(44 + 2 * i) - b.readInt16LE(44 + 2 * i));
    if (d) differing++;
    largest = Math.max(largest, d);
  }
  return {sameHeader: a.subarray(0, 44).equals(b.subarray(0, 44)), samples, differing, largest};
}

// The environment of the programs: this one's, with the case's; no sound device.
function environment(extra) {
  return {...process.env, ALSOFT_DRIVERS: 'null', ...extra};
}

let amd64;
before(() => {
  amd64 = capture([AMD64_CAPTURE], environment({}));
  assert.equal(amd64.status, 0, amd64.log);
});
after(() => fs.rmSync(amd64.folder, {recursive: true, force: true}));

for (const c of CASES) {
  describe(`arm64 under qemu-user, ${c.name}`, () => {
    it('runs the intro in a window; F12 saves a screenshot; Escape ends it with status 0', async () => {
      // The intro reads gfx/ and sfx/ from its working folder, and F12 writes there.
      const folder = tempDir('kob-arm64-intro-');
      for (const kind of ['gfx', 'sfx']) fs.symlinkSync(path.join(ROOT, kind), path.join(folder, kind));
      const show = start(QEMU[0], [...QEMU.slice(1), path.join(BUILD, 'intro')], {cwd: folder, env: environment(c.env)});
      const intro = show.child;
      const ended = () => intro.exitCode !== null; // each wait ends early if the intro does
      try {
        let window = '';
        await until(() => {
          window = run('xdotool', ['search', '--onlyvisible', '--pid', String(intro.pid)]).stdout.trim();
          return window !== '' || ended();
        }, HANG, 'the window');
        assert.notEqual(window, '', show.log());
        // The tile is the last thing start-up makes before the first frame.
        await until(() => show.log().includes('Texture loaded successfully (64x64)') || ended(), HANG,
                    'the first frame');
        assert.ok(!ended(), show.log());
        assert.match(show.log(), c.context);
        output('xdotool', ['key', '--window', window, 'F12']);
        const shot = path.join(folder, 'screenshot000.png');
        await until(() => fs.existsSync(shot) || ended(), HANG, shot);
        assert.ok(fs.existsSync(shot), show.log());
        output('xdotool', ['key', '--window', window, 'Escape']);
        assert.equal(await show.exited, 0, show.log());
        assert.ok(show.log().includes('Window closed successfully'), show.log());
        assert.doesNotMatch(show.log(), /WARNING|ERROR/);

        const image = PNG.sync.read(fs.readFileSync(shot));
        assert.deepEqual([image.width, image.height], [720, 480]);
        const colours = new Set();
        for (let i = 0; i < image.data.length; i += 4 * 97) colours.add(image.data.readUInt32BE(i));
        assert.ok(colours.size > 10, `${colours.size} colours: not the show`);
      } finally {
        if (!ended()) intro.kill('SIGKILL');
        fs.rmSync(folder, {recursive: true, force: true});
      }
    });

    describe('intro-capture', () => {
      // Made by the first test that asks, so that a run whose test name pattern
      // leaves this case out does not wait minutes for it.
      let made;
      const arm64 = () => (made ??= capture([...QEMU, path.join(BUILD, 'intro-capture')], environment(c.env)));
      after(() => made && fs.rmSync(made.folder, {recursive: true, force: true}));

      it(`draws frames ${COMPARED.join(', ')} as the amd64 build does, pixel for pixel`, () => {
        const {status, log, folder} = arm64();
        assert.equal(status, 0, log);
        assert.match(log, c.context);
        for (const n of COMPARED) {
          const d = pixelDifference(frame(folder, n), frame(amd64.folder, n));
          assert.equal(d.pixels, 0, `frame ${n}: ${d.pixels} pixels differ, by up to ${d.largest}, ` +
                                    `the first at ${d.first}`);
        }
      });

      // Debian's arm64 libvorbis is built with fused multiply-adds, which AArch64
      // always has and x86-64's baseline lacks, so its decoded samples differ from
      // amd64's in the last bit of the float (1.8e-7 at most). Where one lies at a
      // rounding boundary of the mix's 16 bits, it lands on the next step: measured,
      // 242 of the 882000 samples of 600 frames, each by 1. A fault of the mix (a
      // sample late, a gain, a resampling) moves most samples by far more.
      it('mixes the sound as the amd64 build does, within one step in 16 bits', () => {
        const {status, log, folder} = arm64();
        assert.equal(status, 0, log);
        const a = fs.readFileSync(path.join(folder, 'sound.wav'));
        const b = fs.readFileSync(path.join(amd64.folder, 'sound.wav'));
        assert.equal(a.length, b.length);
        const d = soundDifference(a, b);
        assert.ok(d.sameHeader, 'the WAV headers differ');
        assert.ok(d.largest <= 1 && d.differing <= d.samples / 1000,
                  `${d.differing} of ${d.samples} samples differ, by up to ${d.largest}`);
      });
    });
  });
}
