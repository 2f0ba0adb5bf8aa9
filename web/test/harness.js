// What every browser test needs: web/dist served on 127.0.0.1, Debian's
// chromium driven by playwright-core, and helpers that wait on window.pc89
// and read pixels off the page's canvas.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const dist = fileURLToPath(new URL('../dist/', import.meta.url));
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

export async function serve() {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(dist, path.endsWith('/') ? path + 'index.html' : path);
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end('not found');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('chromium is not on PATH: run tools/setup-deps.sh build web');
}

export async function launch() {
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), args, headless: true });
}

// A page at 1024x800, so the canvas is 960x720: 3 device pixels a column of
// the graphics screen and 1.5 of the text screen.
export async function open(browser, base, query) {
  const page = await browser.newPage({ viewport: { width: 1024, height: 800 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  await page.goto(base + query);
  return page;
}

export const waitFor = (page, fn, arg, timeout = 5000) => page.waitForFunction(fn, arg, { timeout, polling: 10 });

// The colour [r, g, b] of native pixel (x, y) as the canvas shows it: the
// centre of its area on the canvas.
export async function pixel(page, x, y) {
  return page.evaluate(([x, y]) => {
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
// row of the current screen) shows on the canvas, read in one go.
export async function cellColors(page, col, row) {
  const samples = await page.evaluate(([col, row]) => {
    const c = document.getElementById('screen');
    const w = window.pc89.nativeWidth, h = window.pc89.nativeHeight;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = [];
    for (let y = row * 8; y < row * 8 + 8; y++)
      for (let x = col * 8; x < col * 8 + 8; x++) {
        const i = (Math.floor((y + 0.5) * c.height / h) * c.width + Math.floor((x + 0.5) * c.width / w)) * 4;
        out.push([d[i], d[i + 1], d[i + 2]]);
      }
    return out;
  }, [col, row]);
  const counts = {};
  for (const rgb of samples) {
    const k = nearestCga(rgb);
    counts[k] = (counts[k] || 0) + 1;
  }
  return counts;
}
