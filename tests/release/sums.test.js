// sums.test.js - SHA256SUMS names every other file of the release, and each matches.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const {describe, it} = require('node:test');
const r = require('./lib/release');

describe('SHA256SUMS', () => {
  it('holds the sum of every other release file, and each matches', () => {
    const listed = fs.readFileSync(`${r.DIST}/SHA256SUMS`, 'utf8').trim().split('\n')
      .map((line) => line.split(/\s+\*?/)[1]);
    const files = fs.readdirSync(r.DIST).filter((name) => name !== 'SHA256SUMS').sort();
    assert.deepEqual(listed, files);
    const check = r.run('sha256sum', ['--check', '--strict', 'SHA256SUMS'], {cwd: r.DIST});
    assert.equal(check.status, 0, check.stdout + check.stderr);
  });
});
