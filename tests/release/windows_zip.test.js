// windows_zip.test.js - the Windows zip, where the release has one (scripts/windows.sh
// builds intro.exe): intro.exe, gfx/, sfx/ and a readme with Windows line ends at its
// root, every entry dated by the last commit.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it} = require('node:test');
const r = require('./lib/release');

const ZIP = `kob-invitation-${r.VERSION}-windows-x64.zip`;
const made = fs.existsSync(path.join(r.DIST, ZIP));

describe('the Windows zip', () => {
  it('holds intro.exe, the assets and the readme', {skip: !made && 'this release has no Windows zip'}, () => {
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
});
