// release.js - what the release tests share: the folder release.sh wrote, the
// version, the browser tests' packages, and running commands.
'use strict';

const {execFileSync, spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const {createRequire} = require('node:module');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '../../..');
const DIST = process.env.RELEASE_DIST;
const VERSION = process.env.RELEASE_VERSION;
const EPOCH = Number(process.env.SOURCE_DATE_EPOCH); // the time every file carries
if (!DIST || !VERSION || !EPOCH) throw new Error('run these through tests/release/run.sh');

// puppeteer-core and pngjs are installed for the browser tests, in tests/web/.
const webRequire = createRequire(path.join(ROOT, 'tests/web/package.json'));

// Runs a command; resolves to {status, stdout, stderr} (no exception on failure).
function run(command, args, options = {}) {
  const result = spawnSync(command, args, {encoding: 'utf8', maxBuffer: 1 << 28, ...options});
  if (result.error) throw result.error;
  return {status: result.status, stdout: result.stdout, stderr: result.stderr};
}

// The standard output of a command that must succeed.
function output(command, args, options = {}) {
  return execFileSync(command, args, {encoding: 'utf8', maxBuffer: 1 << 28, ...options});
}

// Polls test() every `every` ms until it is true; fails after ms, a guard against a
// program that hangs, not a bound on its speed.
async function until(test, ms, what, every = 100) {
  const end = Date.now() + ms;
  while (!test()) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, every));
  }
}

// Starts the show and waits for its window, found by the xdotool search arguments
// `find` (given the process). Resolves to {intro, window, log(), exited}; the window is
// '' when the program ended first, with log() saying why.
async function startShow(command, args, options, find, ms) {
  const intro = spawn(command, args, {stdio: ['ignore', 'pipe', 'pipe'], ...options});
  let log = '';
  intro.stdout.on('data', (chunk) => { log += chunk; });
  intro.stderr.on('data', (chunk) => { log += chunk; });
  const exited = new Promise((resolve) => intro.on('exit', (code) => resolve(code)));
  let window = '';
  try {
    await until(() => {
      window = run('xdotool', ['search', '--onlyvisible', ...find(intro)]).stdout.trim();
      return window !== '' || intro.exitCode !== null;
    }, ms, 'the window');
  } catch (error) {
    intro.kill('SIGKILL');
    throw new Error(error.message + '\n' + log);
  }
  return {intro, window, log: () => log, exited};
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

module.exports = {ROOT, DIST, VERSION, EPOCH, ZIP_STAMP, zipEntries, webRequire, run, output, until, tempDir,
                  unzip, startShow};
