// bench-compare.js - builds of the page side by side in one browser, headless Chromium
// unless --engine says otherwise (not a test: it prints figures). Each site folder gets
// a server of its own. After one uncounted start-up of each, every round runs each site
// once, the order turning from round to round so that neither always goes first: the
// uncapped frame rate on the page's manual clock, and navigation to the first frame with
// the show started the moment its button shows (lib/measure.js; each in a fresh browser
// context). Prints every round's figures, and each site's ratio to the first site's in
// the same round, pair by pair. scripts/bench.sh --web BASE builds BASE's page and runs
// this beside the current one.
//   node tests/web/bench-compare.js [--engine E] [--window WxH] [--rounds N] [--frames N]
//                                   [NAME=]SITE...     (3 rounds, 600 frames; NAME labels SITE)
'use strict';

const os = require('node:os');
const path = require('node:path');
const h = require('./lib/harness');
const measure = require('./lib/measure');

function parseArgs(argv) {
  const options = {rounds: 3, frames: 600, sites: [], ...h.benchOptions(argv)};
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--rounds') options.rounds = Number(argv[++i]);
    else if (argv[i] === '--frames') options.frames = Number(argv[++i]);
    else {
      const named = /^([^=/]+)=(.+)$/.exec(argv[i]);
      const dir = path.resolve(named ? named[2] : argv[i]);
      options.sites.push({name: named ? named[1] : path.basename(dir), dir});
    }
  }
  if (options.sites.length < 2) throw new Error('give at least two site folders');
  for (const key of ['rounds', 'frames']) {
    if (!Number.isInteger(options[key]) || options[key] < 1) throw new Error(`--${key} takes a whole number of at least 1`);
  }
  return options;
}

const fixed = (value, digits, width) => value.toFixed(digits).padStart(width);
const LABEL = 10; // 'round 10' and a space

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const {engine, viewport, rounds, frames, sites} = options;
  const servers = [];
  for (const site of sites) servers.push(await h.startServer({}, site.dir, [measure.WATCH_START]));
  const browser = await h.launchBrowser(engine, {autoplay: true});
  // results[round][site] = {fps, p50, p99, first}
  const results = [];
  try {
    // The browser's own first start-up is slower: one of each, not counted.
    for (const server of servers) await measure.startup(browser.browser, server.base, viewport);
    for (let round = 0; round < rounds; round++) {
      const row = [];
      const order = sites.map((_, s) => (s + round) % sites.length);
      for (const s of order) {
        const u = await measure.uncapped(browser.browser, servers[s].base, frames, viewport);
        const start = await measure.startup(browser.browser, servers[s].base, viewport);
        row[s] = {...u, first: start.first};
      }
      results.push(row);
    }
  } finally {
    await browser.close();
    for (const server of servers) await server.close();
  }

  const load = os.loadavg().map((v) => v.toFixed(2)).join(' ');
  console.log(`${engine} at ${viewport.width} x ${viewport.height}, ${rounds} rounds, ` +
              `${frames} uncapped frames a run; load average ${load}`);
  for (const site of sites) console.log(`  ${site.name}: ${site.dir}`);
  const width = Math.max(...sites.map((site) => site.name.length)) * 2 + 1;
  console.log(`${''.padEnd(LABEL)}${'site'.padEnd(width)}  uncapped fps   p50 ms   p99 ms   first frame ms`);
  const line = (label, name, r) => console.log(
    `${label.padEnd(LABEL)}${name.padEnd(width)}  ${fixed(r.fps, 1, 12)} ${fixed(r.p50, 2, 8)} ` +
    `${fixed(r.p99, 2, 8)} ${fixed(r.first, 0, 16)}`);
  const ratio = (label, name, r, base) => console.log(
    `${label.padEnd(LABEL)}${name.padEnd(width)}  ${fixed(r.fps / base.fps, 3, 11)}x ` +
    `${fixed(r.p50 / base.p50, 3, 7)}x ${fixed(r.p99 / base.p99, 3, 7)}x ${fixed(r.first / base.first, 3, 15)}x`);
  results.forEach((row, round) => {
    sites.forEach((site, s) => line(s === 0 ? `round ${round + 1}` : '', site.name, row[s]));
    sites.slice(1).forEach((site, i) => ratio('', `${site.name}/${sites[0].name}`, row[i + 1], row[0]));
  });
  const medians = sites.map((_, s) => Object.fromEntries(['fps', 'p50', 'p99', 'first'].map(
    (key) => [key, h.median(results.map((row) => row[s][key]))])));
  sites.forEach((site, s) => line(s === 0 ? 'median' : '', site.name, medians[s]));
  // The median of the pairs' ratios: each pair ran side by side, under the same load.
  sites.slice(1).forEach((site, i) => {
    const pairRatio = (key) => h.median(results.map((row) => row[i + 1][key] / row[0][key]));
    ratio('', `${site.name}/${sites[0].name}`,
          {fps: pairRatio('fps'), p50: pairRatio('p50'), p99: pairRatio('p99'), first: pairRatio('first')},
          {fps: 1, p50: 1, p99: 1, first: 1});
  });
}

main().catch((error) => { console.error(error); process.exit(1); });
