// What every browser test needs: web/dist served on 127.0.0.1, the browsers
// (Debian's chromium through playwright-core, Debian's firefox-esr through
// puppeteer-core over WebDriver BiDi) behind one small interface, and helpers
// that wait on window.pc89 and read pixels off the page's canvas.
import { describe, before, after } from 'node:test';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

export const dist = fileURLToPath(new URL('../dist/', import.meta.url));
const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// Serves `root` (web/dist unless told), which setRoot changes, as a new
// build put on the server would; stop() drops every connection.
export async function serve(root = dist) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end('not found');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    server,
    url: `http://127.0.0.1:${server.address().port}/`,
    setRoot: (dir) => { root = dir; },
    stop: () => new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); }),
  };
}

function which(...names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error(`${names[0]} is not on PATH: run tools/setup-deps.sh build web`);
}

// Chromium's sandbox cannot start as root; anyone else keeps it.
const asRoot = process.getuid && process.getuid() === 0;

function chromiumOptions() {
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'];
  if (asRoot) args.push('--no-sandbox');
  return { executablePath: which('chromium', 'chromium-browser'), args, headless: true };
}

export const launchChromium = () => chromium.launch(chromiumOptions());

// A browser with a profile on disk, as a user's is (only such a one installs pages).
export const launchChromiumProfile = (dir, options) => chromium.launchPersistentContext(dir, { ...chromiumOptions(), ...options });

// The tests that run in every browser see it through this: a tab with the
// page, and what they do with it.
class Tab {
  constructor(page, engine) {
    this.page = page;
    this.engine = engine;
    this.errors = [];
    page.on('pageerror', (e) => this.errors.push(String(e)));
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }

  waitFor(fn, arg, timeout = 5000) {
    return this.engine === 'chromium'
      ? this.page.waitForFunction(fn, arg, { timeout, polling: 10 })
      : this.page.waitForFunction(fn, { timeout, polling: 10 }, arg);
  }

  // A key as playwright names it, with modifiers: 'Control+c'.
  async press(key) {
    if (this.engine === 'chromium') return this.page.keyboard.press(key);
    const parts = key.split('+');
    const last = parts.pop();
    for (const m of parts) await this.page.keyboard.down(m);
    await this.page.keyboard.press(last);
    for (const m of parts.reverse()) await this.page.keyboard.up(m);
  }

  type(text) { return this.page.keyboard.type(text); }
  click(selector) { return this.page.click(selector); }
  text(selector) { return this.evaluate((s) => document.querySelector(s).textContent, selector); }
  visible(selector) {
    return this.evaluate((s) => {
      const el = document.querySelector(s);
      return !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
    }, selector);
  }
  disabled(selector) { return this.evaluate((s) => document.querySelector(s).disabled, selector); }
  wait(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }
  close() { return this.page.close(); }
}

// A browser by name, with open(base, query) for a tab at 1024x800: the
// canvas then has 3 device pixels a column of the graphics screen and 1.5 of
// the text screen. `reducedMotion`: as a system set to reduce motion.
export async function launch(engine, { reducedMotion = false } = {}) {
  const viewport = { width: 1024, height: 800 };
  if (engine === 'chromium') {
    const browser = await launchChromium();
    return {
      async open(base, query) {
        const page = await browser.newPage({ viewport, reducedMotion: reducedMotion ? 'reduce' : 'no-preference' });
        const tab = new Tab(page, engine);
        await page.goto(base + query);
        return tab;
      },
      close: () => browser.close(),
    };
  }
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: which('firefox-esr', 'firefox'), headless: true,
    extraPrefsFirefox: {
      'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0,
      ...(reducedMotion ? { 'ui.prefersReducedMotion': 1 } : {}),
    },
  });
  return {
    async open(base, query) {
      // A context each, as playwright gives: nothing stored is shared.
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      const tab = new Tab(page, engine);
      tab.close = () => context.close();
      await page.goto(base + query);
      return tab;
    },
    close: () => browser.close(),
  };
}

// Both browsers, or those named in PC89_BROWSERS (chromium,firefox).
export const ENGINES = (process.env.PC89_BROWSERS || 'chromium,firefox').split(',').filter(Boolean);

// The tests `body` declares, once in each browser: body(engine, open), where
// open(query) gives a tab with the page served from web/dist; `options` as
// launch takes them.
export function inEachBrowser(body, options) {
  for (const engine of ENGINES) describe(engine, () => {
    let web, browser;
    before(async () => {
      web = await serve();
      browser = await launch(engine, options);
    });
    after(async () => {
      await browser?.close();
      await web?.stop();
    });
    body(engine, (query) => browser.open(web.url, query));
  });
}

// The colour [r, g, b] of native pixel (x, y) as the canvas shows it: the
// centre of its area on the canvas.
export async function pixel(tab, x, y) {
  return tab.evaluate(([x, y]) => {
    const c = document.getElementById('screen');
    const w = window.pc89.nativeWidth, h = window.pc89.nativeHeight;
    const px = Math.floor((x + 0.5) * c.width / w), py = Math.floor((y + 0.5) * c.height / h);
    const d = c.getContext('2d').getImageData(px, py, 1, 1).data;
    return [d[0], d[1], d[2]];
  }, [x, y]);
}

export const CGA = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xAA], [0x00, 0xAA, 0x00], [0x00, 0xAA, 0xAA],
  [0xAA, 0x00, 0x00], [0xAA, 0x00, 0xAA], [0xAA, 0x55, 0x00], [0xAA, 0xAA, 0xAA],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
  [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF],
];
export const BLACK = 0, BLUE = 1, RED = 4, BROWN = 6;

// The CGA colour index nearest to what the canvas shows (smoothing blurs edges only).
export function nearestCga([r, g, b]) {
  let best = 0, bestD = Infinity;
  CGA.forEach(([cr, cg, cb], i) => {
    const d = (r - cr) ** 2 + (g - cg) ** 2 + (b - cb) ** 2;
    if (d < bestD) { best = i; bestD = d; }
  });
  return best;
}

// How many native pixels of each CGA colour an 8x8 cell (0-based column and
// row of the current screen) shows on the canvas, read in one go; `lines`:
// only its top lines (6 leave out the text cursor).
export async function cellColors(tab, col, row, lines = 8) {
  const samples = await tab.evaluate(([col, row, lines]) => {
    const c = document.getElementById('screen');
    const w = window.pc89.nativeWidth, h = window.pc89.nativeHeight;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = [];
    for (let y = row * 8; y < row * 8 + lines; y++)
      for (let x = col * 8; x < col * 8 + 8; x++) {
        const i = (Math.floor((y + 0.5) * c.height / h) * c.width + Math.floor((x + 0.5) * c.width / w)) * 4;
        out.push([d[i], d[i + 1], d[i + 2]]);
      }
    return out;
  }, [col, row, lines]);
  const counts = {};
  for (const rgb of samples) {
    const k = nearestCga(rgb);
    counts[k] = (counts[k] || 0) + 1;
  }
  return counts;
}

// Waits until the screen has been still for a moment (the program waits).
export async function settle(tab) {
  await tab.waitFor(() => window.pc89.frames > 0);
  let frames = -1;
  for (;;) {
    const now = await tab.evaluate(() => window.pc89.frames);
    if (now === frames) return;
    frames = now;
    await tab.wait(60);
  }
}

// The brown corners and edges of the square of side 100 from (199, 149), on blue.
export async function checkSquare(tab) {
  for (const [x, y] of [[150, 149], [99, 100], [150, 49], [199, 100], [199, 149], [99, 49]])
    if (nearestCga(await pixel(tab, x, y)) !== BROWN) return `edge pixel ${x},${y} is not brown`;
  for (const [x, y] of [[150, 100], [150, 151], [201, 100], [97, 100], [10, 190]])
    if (nearestCga(await pixel(tab, x, y)) !== BLUE) return `pixel ${x},${y} off the edges is not blue`;
  return null;
}
