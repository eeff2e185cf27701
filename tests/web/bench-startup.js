// bench-startup.js - how long the page takes from navigation to the first frame, with
// the show started as soon as the start button appears (not a test: it prints numbers).
// Each site folder gets a server of its own; after one uncounted run each, the runs
// alternate between the sites, each in a fresh browser context of one headless
// Chromium (WebKit: a fresh load in its one window), so that the sites share the
// machine's load alike.
//   node tests/web/bench-startup.js [--engine E] [--window WxH] [--runs N] [--log] SITE...
//                                          (default: build-web/site/, 7 runs)
// --log prints, for the last run of each site, every console line with its time.
'use strict';

const os = require('node:os');
const path = require('node:path');
const h = require('./lib/harness');
const measure = require('./lib/measure');

function parseArgs(argv) {
  const options = {runs: 7, log: false, sites: [], ...h.benchOptions(argv)};
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--runs') options.runs = Number(argv[++i]);
    else if (argv[i] === '--log') options.log = true;
    else options.sites.push(path.resolve(argv[i]));
  }
  if (!options.sites.length) options.sites.push(h.SITE);
  if (!(options.runs >= 1)) throw new Error('--runs takes a whole number of at least 1');
  return options;
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const servers = [];
  for (const site of options.sites) servers.push(await h.startServer({}, site, [measure.WATCH_START]));
  const browser = await h.launchBrowser(options.engine, {autoplay: true});
  const results = options.sites.map(() => []);
  try {
    // A first run of each, not counted: the browser's own first start-up is slower.
    for (const server of servers) await measure.startup(browser.browser, server.base, options.viewport);
    for (let i = 0; i < options.runs; i++) {
      for (let s = 0; s < options.sites.length; s++)
        results[s].push(await measure.startup(browser.browser, servers[s].base, options.viewport));
    }
  } finally {
    await browser.close();
    for (const server of servers) await server.close();
  }

  const load = os.loadavg().map((v) => v.toFixed(2)).join(' ');
  console.log(`${options.engine} at ${options.viewport.width} x ${options.viewport.height}: ` +
              `navigation to the first frame, start clicked as soon as it shows; ` +
              `median of ${options.runs} alternating runs; load average ${load}`);
  const firsts = results.map((runs) => h.median(runs.map((r) => r.first)));
  options.sites.forEach((site, s) => {
    const runs = results[s];
    const step = (name) => h.median(runs.map((r) => r[name])).toFixed(0).padStart(5);
    const ratio = s > 0 ? `  ${(firsts[s] / firsts[0]).toFixed(3)}x the first` : '';
    console.log(`${site}`);
    console.log(`  DOM loaded ${step('domContentLoaded')} ms, ready ${step('ready')} ms, ` +
                `clicked ${step('click')} ms, first frame ${step('first')} ms${ratio}`);
    console.log(`  first frame, each run: ${runs.map((r) => r.first.toFixed(0)).join(' ')}`);
    if (options.log) {
      for (const [ms, line] of runs[runs.length - 1].log)
        console.log(`  ${ms.toFixed(1).padStart(7)}  ${line}`);
    }
  });
}

main().catch((error) => { console.error(error); process.exit(1); });
