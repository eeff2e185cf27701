// bench-startup.js - how long the page takes from navigation to the first frame, with
// the show started as soon as the start button appears (not a test: it prints numbers).
// Each site folder gets a server of its own; after one uncounted run each, the runs
// alternate between the sites, each in a fresh browser context of one headless
// Chromium, so that the sites share the machine's load alike.
//   node tests/web/bench-startup.js [--runs N] [--log] SITE...   (default: build-web/site/, 7 runs)
// --log prints, for the last run of each site, every console line with its time.
'use strict';

const os = require('node:os');
const path = require('node:path');
const h = require('./lib/harness');

// Runs in the page before its own scripts: times every console line, and clicks the
// start button the moment it is shown (the autoplay switch lets that start the sound).
function watchPage() {
  window.benchLog = [];
  for (const kind of ['log', 'warn', 'error']) {
    const original = console[kind].bind(console);
    console[kind] = (...args) => {
      window.benchLog.push([performance.now(), args.join(' ')]);
      original(...args);
    };
  }
  const clickWhenShown = () => {
    const button = document.getElementById('start');
    if (!button) return false;
    const check = () => {
      if (button.hidden || window.benchClickedAt !== undefined) return;
      window.benchClickedAt = performance.now();
      button.click();
    };
    new MutationObserver(check).observe(button, {attributes: true});
    check();
    return true;
  };
  document.addEventListener('DOMContentLoaded', clickWhenShown);
}

// One run: milliseconds since navigation start at each step.
async function run(browser, base) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 1280, height: 800});
    await page.evaluateOnNewDocument(watchPage);
    await page.goto(base, {waitUntil: 'domcontentloaded'});
    await h.waitFor(page, () => window.intro && intro.firstFrameMs !== null, 20000,
                    'the first frame');
    return await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      return {
        domContentLoaded: nav.domContentLoadedEventEnd,
        ready: intro.readyMs,
        click: window.benchClickedAt,
        first: intro.firstFrameMs,
        log: window.benchLog,
      };
    });
  } finally {
    await context.close();
  }
}

function parseArgs(argv) {
  const options = {runs: 7, log: false, sites: []};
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
  for (const site of options.sites) servers.push(await h.startServer({}, site));
  const browser = await h.launchBrowser('chromium', {autoplay: true});
  const results = options.sites.map(() => []);
  try {
    // A first run of each, not counted: the browser's own first start-up is slower.
    for (const server of servers) await run(browser.browser, server.base);
    for (let i = 0; i < options.runs; i++) {
      for (let s = 0; s < options.sites.length; s++)
        results[s].push(await run(browser.browser, servers[s].base));
    }
  } finally {
    await browser.close();
    for (const server of servers) await server.close();
  }

  const load = os.loadavg().map((v) => v.toFixed(2)).join(' ');
  console.log(`navigation to the first frame, start clicked as soon as it shows; ` +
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
