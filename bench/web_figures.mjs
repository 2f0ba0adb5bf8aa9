// The browser's figures for make bench, in headless Chromium: the page's
// first frame (window.pc89.firstFrameMs, from the start of the navigation)
// beside a page that draws one canvas frame, medians of RUNS fresh loads;
// and the gzipped size of everything the first load fetches.
// usage: node bench/web_figures.mjs DIST [RUNS]   (web/node_modules: npm ci)
// Prints "FIRST ms BLANK ms GZIP bytes RAW bytes WASM bytes".
import { gzipSync } from 'node:zlib';
import { serve, launchChromium } from '../web/test/harness.js';

const [dist, runsArg] = process.argv.slice(2);
const runs = Math.max(1, Number(runsArg) || 5);
const BLANK = `<!doctype html><canvas id="c" width="640" height="400"></canvas><script>
  const c = document.getElementById('c').getContext('2d');
  c.fillStyle = '#0000aa';
  c.fillRect(0, 0, 640, 400);
  requestAnimationFrame(() => { window.firstFrameMs = Math.round(performance.now()); });
</script>`;

const median = (v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];

const server = await serve(dist.endsWith('/') ? dist : dist + '/');
const browser = await launchChromium();
try {
  // Each load in a context of its own: nothing cached, as a first visit.
  const load = async (path, firstFrame, sizes) => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.route('**/blank.html', (r) => r.fulfill({ contentType: 'text/html', body: BLANK }));
    if (sizes) {
      page.on('response', async (response) => {
        try {
          const body = await response.body();
          sizes.push([new URL(response.url()).pathname, body.length, gzipSync(body, { level: 9 }).length]);
        } catch {}
      });
    }
    await page.goto(server.url + path);
    await page.waitForFunction(firstFrame, null, { timeout: 30000 });
    const ms = await page.evaluate(firstFrame);
    if (sizes) await page.waitForLoadState('networkidle');
    await context.close();
    return ms;
  };
  const pc89 = [], blank = [];
  const sizes = [];
  for (let i = 0; i < runs; ++i) {
    pc89.push(await load('?program=marquee', () => window.pc89 && window.pc89.firstFrameMs, i === 0 ? sizes : null));
    blank.push(await load('blank.html', () => window.firstFrameMs));
  }
  const gz = sizes.reduce((n, s) => n + s[2], 0), raw = sizes.reduce((n, s) => n + s[1], 0);
  const wasm = sizes.filter((s) => s[0].endsWith('.wasm')).reduce((n, s) => n + s[2], 0);
  console.log(`FIRST ${median(pc89)} BLANK ${median(blank)} GZIP ${gz} RAW ${raw} WASM ${wasm}`);
} finally {
  await browser.close();
  await server.stop();
}
