// release.js - what the release tests share: the folder release.sh wrote, the
// version, the browser tests' packages, and the shows they start (over the tests'
// one process runner, tests/lib/process.js).
'use strict';

const fs = require('node:fs');
const {createRequire} = require('node:module');
const os = require('node:os');
const path = require('node:path');

const {output, run, start, until} = require('../../lib/process.js');

const ROOT = path.resolve(__dirname, '../../..');
const DIST = process.env.RELEASE_DIST;
const VERSION = process.env.RELEASE_VERSION;
const EPOCH = Number(process.env.SOURCE_DATE_EPOCH); // the time every file carries
// The architectures of the .deb files to test: release.sh makes both; a system
// without Debian's arm64 architecture is given its own alone.
const ARCHITECTURES = (process.env.RELEASE_ARCHITECTURES || 'amd64 arm64').trim().split(/\s+/);
if (!DIST || !VERSION || !EPOCH) throw new Error('run these through tests/release/run.sh');

// puppeteer-core and pngjs are installed for the browser tests, in tests/web/.
const webRequire = createRequire(path.join(ROOT, 'tests/web/package.json'));

// Starts the show and waits for its window, found by the xdotool search arguments
// `find` (given the process). Resolves to {intro, window, log(), exited}; the window is
// '' when the program ended first, with log() saying why.
async function startShow(command, args, options, find, ms) {
  const show = start(command, args, options);
  const intro = show.child;
  let window = '';
  try {
    await until(() => {
      window = run('xdotool', ['search', '--onlyvisible', ...find(intro)]).stdout.trim();
      return window !== '' || intro.exitCode !== null;
    }, ms, 'the window');
  } catch (error) {
    intro.kill('SIGKILL');
    throw new Error(error.message + '\n' + show.log());
  }
  return {intro, window, log: show.log, exited: show.exited};
}

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// An unpacked copy of a zip from the release.
function unzip(name) {
  const folder = tempDir('kob-unzip-');
  output('unzip', ['-q', path.join(DIST, name), '-d', folder]);
  return folder;
}

// A zip's entries in stored order: {mode, stamp, name}, stamp as unzip -Z -T
// prints it (yyyymmdd.hhmmss in the zip's local time, which release.sh makes UTC).
function zipEntries(name) {
  const listing = output('unzip', ['-Z', '-T', path.join(DIST, name)], {env: {...process.env, TZ: 'UTC'}});
  return listing.split('\n').filter((line) => /^[-d]r/.test(line)).map((line) => {
    const fields = line.split(/\s+/);
    return {mode: fields[0], stamp: fields.at(-2), name: fields.at(-1)};
  });
}

// SOURCE_DATE_EPOCH as zipEntries gives it. A zip's (MS-DOS) times count seconds in
// twos, and zip rounds an odd second up.
const ZIP_STAMP = new Date((EPOCH + (EPOCH % 2)) * 1000).toISOString().replace(/[-:]/g, '').replace('T', '.')
  .slice(0, 15);

module.exports = {ROOT, DIST, VERSION, EPOCH, ARCHITECTURES, ZIP_STAMP, zipEntries, webRequire, run, output,
                  until, tempDir, unzip, startShow};
