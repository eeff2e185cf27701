// windows_zip.test.js - the Windows zip as a user gets it: intro.exe, gfx/, sfx/ and
// a readme with Windows line ends at its root, every entry dated by the last commit;
// unpacked into a folder of its own, intro.exe runs there under Wine, F12 saves a
// screenshot beside it, as the readme says, and Escape ends it.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it} = require('node:test');
const r = require('./lib/release');

const ZIP = `kob-invitation-${r.VERSION}-windows-x64.zip`;
const TITLE = 'KOB Community Challenge 2021 Invitation';

describe('the Windows zip', () => {
  it('holds intro.exe, the assets and the readme', () => {
    const folder = r.unzip(ZIP);
    try {
      const names = r.output('sh', ['-c', 'cd "$1" && find . -mindepth 1 | sort', 'sh', folder])
        .trim().split('\n').map((name) => name.slice(2));
      assert.deepEqual(names, [
        'README.txt', 'gfx', 'gfx/16x_bubble.png', 'gfx/actors.png', 'gfx/colormask.fs',
        'gfx/kob.png', 'gfx/mask.png', 'intro.exe', 'sfx', 'sfx/100.ogg']);
      for (const name of names.filter((n) => n.includes('/')))
        assert.deepEqual(fs.readFileSync(path.join(folder, name)), fs.readFileSync(path.join(r.ROOT, name)), name);
      assert.equal(fs.readFileSync(path.join(folder, 'intro.exe')).toString('latin1', 0, 2), 'MZ');
      const readme = fs.readFileSync(path.join(folder, 'README.txt'), 'utf8');
      assert.match(readme, /double-click intro\.exe/);
      assert.equal(readme.split('\n').length - 1, readme.split('\r\n').length - 1, 'a line without CR');
      for (const entry of r.zipEntries(ZIP)) assert.equal(entry.stamp, r.ZIP_STAMP, entry.name);
    } finally {
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });

  it('runs intro.exe where it is unpacked; F12 saves beside it; Escape ends it', async () => {
    const folder = r.unzip(ZIP);
    // Wine's prefix and, without a sound card, ALSA's null device (scripts/with-wine.sh).
    const show = await r.startShow('bash', [path.join(r.ROOT, 'scripts/with-wine.sh'), 'wine', 'intro.exe'],
                                   {cwd: folder}, () => ['--name', `^${TITLE}$`], 120000);
    const {intro, window, exited} = show;
    try {
      assert.notEqual(window, '', show.log());
      await r.until(() => show.log().includes('Texture loaded successfully (64x64)'), 60000, 'the first frame');
      // Wine may hold back a key that comes during a swap: each key's effect is waited
      // for before the next.
      const shot = path.join(folder, 'screenshot000.png');
      await r.until(() => {
        if (!fs.existsSync(shot)) r.run('xdotool', ['key', '--window', window, 'F12']);
        return fs.existsSync(shot);
      }, 60000, shot, 2000);
      r.output('xdotool', ['key', '--window', window, 'Escape']);
      assert.equal(await exited, 0, show.log());

      // The intro's own lines; with-wine.sh and Wine may add lines of theirs (the
      // prefix made on first use, say).
      const lines = show.log().split(/\r?\n/).filter((line) => /^(INFO|WARNING|ERROR|FATAL): /.test(line));
      assert.equal(lines[0], 'INFO: Initializing raylib 3.5', show.log());
      assert.equal(lines.at(-1), 'INFO: Window closed successfully', show.log());
      assert.deepEqual(lines.filter((line) => /^(WARNING|ERROR)/.test(line)), []);
      assert.deepEqual([...fs.readFileSync(shot).subarray(1, 4)].map((c) => String.fromCharCode(c)).join(''), 'PNG');
    } finally {
      if (intro.exitCode === null) intro.kill('SIGKILL');
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });
});
