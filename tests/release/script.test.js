// script.test.js - release.sh refuses, before it builds anything, a folder that
// holds files of its own (they would be mixed into the release or replaced) and a
// command line it cannot use.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it} = require('node:test');
const r = require('./lib/release');

describe('release.sh', () => {
  it('refuses a folder with other files and a bad command line', () => {
    const folder = r.tempDir('kob-out-');
    fs.writeFileSync(path.join(folder, 'notes.txt'), 'mine');
    const cases = [
      {args: ['--out', folder], status: 1, text: /holds notes\.txt, which is no release file/},
      {args: ['--video-frames', '0'], status: 1, text: /'0' is not a whole number above 0/},
      {args: ['--bogus'], status: 1, text: /unknown option '--bogus'/},
    ];
    try {
      for (const c of cases) {
        const result = r.run('bash', [path.join(r.ROOT, 'scripts/release.sh'), ...c.args]);
        assert.equal(result.status, c.status, c.args.join(' '));
        assert.match(result.stderr, c.text);
        assert.doesNotMatch(result.stdout, /building/, 'it went on');
      }
      assert.deepEqual(fs.readdirSync(folder), ['notes.txt']);
    } finally {
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });
});
