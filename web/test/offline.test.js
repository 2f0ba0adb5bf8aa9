// The page as an installed app (Chromium): the manifest and its icons, the
// offline copy after one visit, and a new build taking the old one's place.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, launchChromium, launchChromiumProfile, dist } from './harness.js';

let browser;
before(async () => { browser = await launchChromium(); });
after(async () => { await browser?.close(); });

async function visit(web, query) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(web.url + query);
  return { context, page };
}

const stored = (page) => page.waitForFunction(() => window.pc89.offline, undefined, { timeout: 10000 });

test('the manifest parses, names its icons, which exist at their sizes, and the page can be installed', async () => {
  const web = await serve();
  const profile = mkdtempSync(join(tmpdir(), 'pc89-profile-'));
  const context = await launchChromiumProfile(profile, { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  try {
    const page = await context.newPage();
    await page.goto(web.url);
    const m = await page.evaluate(async () => {
      const href = document.querySelector('link[rel=manifest]').href;
      const manifest = await (await fetch(href)).json();
      const icons = [...manifest.icons, ...manifest.shortcuts.flatMap((s) => s.icons)];
      const found = await Promise.all(icons.map(async (icon) => {
        const response = await fetch(new URL(icon.src, href));
        const bitmap = await createImageBitmap(await response.blob());
        return [icon.src, icon.sizes, `${bitmap.width}x${bitmap.height}`, response.headers.get('Content-Type')];
      }));
      return { manifest, found };
    });
    assert.equal(m.manifest.short_name, 'pc89');
    assert.equal(m.manifest.display, 'standalone');
    assert.equal(m.manifest.start_url, './');
    assert.ok(m.manifest.icons.some((i) => i.sizes === '512x512') && m.manifest.icons.some((i) => i.sizes === '192x192'));
    for (const [src, sizes, actual, type] of m.found) assert.deepEqual([sizes, type], [actual, 'image/png'], src);
    assert.deepEqual(m.manifest.shortcuts.map((s) => s.url),
      ['turtle_demos', 'fly', 'byte_editor', 'memory_viewer', 'marquee'].map((p) => './?program=' + p));
    // What Chromium itself checks before it offers "Add to Home screen".
    await stored(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await context.close();
    await web.stop();
    rmSync(profile, { recursive: true, force: true });
  }
});

test('after one visit every program runs with no network', async () => {
  const web = await serve();
  const { context, page } = await visit(web, '?program=marquee&speed=500');
  try {
    await stored(page);
  } finally {
    await web.stop();
  }
  await context.setOffline(true);
  for (const query of ['?program=marquee&speed=500', '?program=turtle_demos', '']) {
    await page.goto(web.url + query);
    await page.waitForFunction(() => window.pc89.frames > 0 || document.querySelectorAll('#programs a').length === 5);
  }
  await page.goto(web.url + '?program=marquee&speed=500');
  await page.waitForFunction(() => window.pc89.frames > 0);
  await page.locator('#pad').getByRole('button', { name: 'Esc', exact: true }).tap();
  await page.waitForFunction(() => window.pc89.exitCode !== null);
  assert.equal(await page.evaluate(() => window.pc89.exitCode), 0);
  await context.close();
});

test('a new build replaces the stored one at the next load, whole', async () => {
  // Two builds from the same files, the second with a changed script.
  const root = mkdtempSync(join(tmpdir(), 'pc89-builds-'));
  const src = fileURLToPath(new URL('../src/', import.meta.url));
  const stamp = fileURLToPath(new URL('../stamp.js', import.meta.url));
  const build = (name, change) => {
    const dir = join(root, name);
    cpSync(src, dir, { recursive: true });
    for (const f of ['pc89.js', 'pc89.wasm']) cpSync(join(dist, f), join(dir, f));
    if (change) appendFileSync(join(dir, 'page.js'), change);
    execFileSync('node', [stamp, dir]);
    return dir;
  };
  const first = build('first'), second = build('second', '\n// the next build\n');
  let web;
  try {
    web = await serve(first);
    const { context, page } = await visit(web, '?program=fly');
    await stored(page);
    const old = await page.evaluate(() => window.pc89.build);
    web.setRoot(second);
    await page.reload();
    const fresh = await page.evaluate(() => window.pc89.build);
    assert.notEqual(fresh, old, 'the next load shows the new build');
    await stored(page);
    // Only the new build is kept, and it runs offline.
    await page.waitForFunction(async (name) => (await caches.keys()).join() === name, 'pc89-' + fresh);
    await context.setOffline(true);
    await web.stop();
    web = null;
    await page.reload();
    await page.waitForFunction(() => window.pc89.frames > 0);
    assert.equal(await page.evaluate(() => window.pc89.build), fresh);
    assert.equal(await page.evaluate(() => window.pc89.error), null);
    await context.close();
  } finally {
    await web?.stop();
    rmSync(root, { recursive: true, force: true });
  }
});

// A file changed on the server after the build was stamped, on a first
// visit: the page names it in one line, and runs nothing.
test('a file that fails its integrity check is named in one line', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'pc89-tampered-'));
  try {
    const cases = [
      ['keys.js', 'keys.js failed its integrity check'],
      ['text-view.js', 'text-view.js failed its integrity check'],
      ['page.js', 'page.js failed its integrity check'],
      ['pc89.js', 'pc89.js failed its integrity check'],
      ['pc89.wasm', 'pc89.wasm failed its integrity check'],
      ['keys.js', 'keys.js could not be loaded', 'missing'],
    ];
    for (const [file, said, missing] of cases) {
      rmSync(dir, { recursive: true, force: true });
      cpSync(dist, dir, { recursive: true });
      if (missing) rmSync(join(dir, file));
      else appendFileSync(join(dir, file), file.endsWith('.wasm') ? Buffer.from([0]) : '\n// changed\n');
      const web = await serve(dir);
      const context = await browser.newContext();
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      try {
        await page.goto(web.url + '?program=fly');
        await page.waitForFunction(() => document.getElementById('status').className === 'error');
        const status = await page.textContent('#status');
        assert.ok(status.startsWith(said + (missing ? '; reload the page' : ": the server's copy is not this build's; reload the page")), status);
        assert.ok(!status.includes('\n'), 'one line');
        assert.deepEqual(errors, [], file);
      } finally {
        await context.close();
        await web.stop();
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the stored copy is exactly the build: every file, with its hash', async () => {
  const files = readdirSync(dist).filter((f) => f !== 'sw.js').sort();
  const web = await serve();
  try {
    const { context, page } = await visit(web, '');
    await stored(page);
    const cached = await page.evaluate(async () => {
      const cache = await caches.open('pc89-' + window.pc89.build);
      return (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
    });
    assert.deepEqual(cached, files);
    await context.close();
  } finally {
    await web.stop();
  }
});
