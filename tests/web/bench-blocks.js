// bench-blocks.js - how crisp the picture is when the page shows it magnified (not a
// test: it prints figures). The show runs to frame 300 on the page clock in a window
// where it is shown at a whole multiple n; a screenshot of the page is cut into the
// picture's n x n blocks, one per pixel of the show, and a block that is not one
// colour is smeared (the browser smoothed the magnification). Blocks under the Full
// screen button are counted apart. Run after scripts/web.sh --build-only:
//   node tests/web/bench-blocks.js [--engine chromium|firefox|webkit] [--scale 2|3]
// Firefox and WebKit need an X display (scripts/with-xvfb.sh).
'use strict';

const {PNG} = require('pngjs');
const h = require('./lib/harness');

// The window (CSS pixels, at one device pixel each) that shows the picture at n.
const WINDOWS = {2: {width: 1920, height: 1080}, 3: {width: 2400, height: 1600}};

function parseArgs(argv) {
  const options = {engine: h.benchOptions(argv).engine, scale: 2};
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--scale') options.scale = Number(argv[++i]);
    else throw new Error(`unknown argument '${argv[i]}'`);
  }
  if (!WINDOWS[options.scale]) throw new Error('--scale takes 2 or 3');
  return options;
}

// Counts the n x n blocks of box [left, top, width, height] in image that hold more
// than one colour, and of those the ones that meet the rectangle `under`.
function smearedBlocks(image, [left, top, width, height], n, under) {
  let smeared = 0, covered = 0;
  for (let by = top; by < top + height; by += n) {
    for (let bx = left; bx < left + width; bx += n) {
      const first = 4 * (by * image.width + bx);
      let one = true;
      for (let y = by; y < by + n && one; y++) {
        for (let x = bx; x < bx + n; x++) {
          const i = 4 * (y * image.width + x);
          if (image.data.readUInt32BE(i) !== image.data.readUInt32BE(first)) { one = false; break; }
        }
      }
      if (one) continue;
      smeared++;
      if (under && bx < under.right && bx + n > under.left && by < under.bottom && by + n > under.top) covered++;
    }
  }
  return {smeared, covered};
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const n = options.scale;
  const server = await h.startServer();
  const browser = await h.launchBrowser(options.engine);
  try {
    const {page} = await h.openPage(browser.browser, server.base + '?seed=1&clock=manual', WINDOWS[n]);
    await page.evaluate(() => window.intro.ready);
    await page.evaluate(() => { intro.start(); for (let i = 0; i < 300; i++) intro.tick(1000 / 60); });
    await new Promise((resolve) => setTimeout(resolve, 500)); // let the browser show it
    const {box, button} = await page.evaluate(() => {
      const rect = (element) => element.getBoundingClientRect().toJSON();
      const shown = document.getElementById('fullscreen');
      return {box: rect(document.getElementById('canvas')),
              button: shown && shown.getClientRects().length ? rect(shown) : null};
    });
    const image = PNG.sync.read(Buffer.from(await page.screenshot()));
    if (box.width !== 720 * n) throw new Error(`the picture is shown ${box.width} px wide, not ${720 * n}`);
    const r = smearedBlocks(image, [box.left, box.top, box.width, box.height], n, button);
    const blocks = 720 * 480;
    console.log(`${options.engine} at ${n}x (${WINDOWS[n].width} x ${WINDOWS[n].height}, screenshot ` +
                `${image.width} x ${image.height}): ${r.smeared} of ${blocks.toLocaleString('en')} ` +
                `${n} x ${n} blocks smeared (${(100 * r.smeared / blocks).toFixed(2)} %), ` +
                `${r.covered} of them under the Full screen button`);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
