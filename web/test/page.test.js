// The page itself: the program list, starting and ending programs, the keys,
// the buttons, and how fast it answers.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { serve, launch, open, waitFor, pixel, nearestCga } from './harness.js';

let server, base, browser;
before(async () => {
  ({ server, url: base } = await serve());
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const PROGRAMS = ['turtle_demos', 'fly', 'byte_editor', 'memory_viewer', 'marquee'];

test('the page without a program lists the five, each linking to its run', async () => {
  const page = await open(browser, base, '');
  await waitFor(page, (n) => document.querySelectorAll('#programs a').length === n, PROGRAMS.length);
  const links = await page.$$eval('#programs a', (as) => as.map((a) => [a.textContent, a.getAttribute('href')]));
  assert.deepEqual(links, PROGRAMS.map((p) => [p, '?program=' + p]));
  assert.equal(await page.isVisible('#stage'), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('all five programs come in under 300 KB of wasm and js, gzipped', () => {
  const files = ['pc89.wasm', 'pc89.js', 'page.js'];
  const kb = files.map((f) => gzipSync(readFileSync(new URL('../dist/' + f, import.meta.url)), { level: 9 }).length / 1024);
  const total = kb.reduce((a, b) => a + b);
  assert.ok(total < 300, files.map((f, i) => `${f} ${kb[i].toFixed(1)} KB`).join(', '));
});

// Each program starts, shows its first frame soon, keeps running, and
// Ctrl-Break (the keys or the button) ends it with 255, its screen left.
for (const [i, program] of PROGRAMS.entries()) {
  const how = i % 2 ? 'the button' : 'Ctrl+C';
  test(`${program} starts and ${how} ends it with 255`, async () => {
    const page = await open(browser, base, '?program=' + program);
    await waitFor(page, () => window.pc89.frames > 0);
    const first = await page.evaluate(() => window.pc89.firstFrameMs);
    assert.ok(first < 300, `first frame after ${first} ms`);
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.pc89.exitCode), null, 'still running');
    if (how === 'Ctrl+C') await page.keyboard.press('Control+c');
    else await page.click('#break');
    await waitFor(page, () => window.pc89.exitCode !== null);
    assert.equal(await page.evaluate(() => window.pc89.exitCode), 255);
    assert.match(await page.textContent('#status'), /exit code 255/);
    assert.equal(await page.isVisible('#again'), true);
    assert.equal(await page.isDisabled('#break'), true);
    assert.equal(await page.evaluate(() => window.pc89.program), program);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('after the end the last screen stays, and Run again starts the program afresh', async () => {
  // A pass of the marquee is 75 s of its time: at 500 times the speed, ESC ends it quickly.
  const page = await open(browser, base, '?program=marquee&speed=500');
  await waitFor(page, () => window.pc89.frames > 0);
  await page.keyboard.press('Escape');
  await waitFor(page, () => window.pc89.exitCode !== null);
  assert.equal(await page.evaluate(() => window.pc89.exitCode), 0);
  // The blue screen of the marquee is still there.
  assert.equal(nearestCga(await pixel(page, 320, 100)), 1);
  const frames = await page.evaluate(() => window.pc89.frames);
  // Run again has the focus: Enter presses it.
  await page.keyboard.press('Enter');
  await waitFor(page, (n) => window.pc89.exitCode === null && window.pc89.frames > n, frames);
  assert.equal(await page.isVisible('#again'), false);
  await page.keyboard.press('Control+c');
  await waitFor(page, () => window.pc89.exitCode === 255);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an unknown program is named in a clear message', async () => {
  const page = await open(browser, base, '?program=nosuch');
  await waitFor(page, () => window.pc89.exitCode !== null);
  assert.equal(await page.evaluate(() => window.pc89.exitCode), 2);
  assert.match(await page.textContent('#status'), /unknown program 'nosuch'/);
  await page.close();
});

test('keys: the physical key gives the scan code, the character comes from the layout', async () => {
  const page = await open(browser, base, '?program=marquee');
  const cases = [
    [{ key: 'a', code: 'KeyA' }, [97, 30]],
    [{ key: 'A', code: 'KeyA', shiftKey: true }, [65, 30]],
    [{ key: 'z', code: 'KeyY' }, [122, 21]],            // a German layout
    [{ key: 'ñ', code: 'Semicolon' }, [0xA4, 39]],      // a Spanish layout: CP437 A4
    [{ key: '¿', code: 'Equal' }, [0xA8, 13]],
    [{ key: '7', code: 'Numpad7' }, [55, 71]],
    [{ key: 'Escape', code: 'Escape' }, [27, 1]],
    [{ key: 'Enter', code: 'NumpadEnter' }, [13, 28]],
    [{ key: 'Backspace', code: 'Backspace' }, [8, 14]],
    [{ key: 'F9', code: 'F9' }, [0, 67]],
    [{ key: 'F10', code: 'F10' }, [0, 68]],
    [{ key: 'ArrowLeft', code: 'ArrowLeft' }, [0, 75]],
    [{ key: 'ArrowLeft', code: 'Numpad4' }, [0, 75]],   // the keypad without NumLock
    [{ key: 'End', code: 'End', ctrlKey: true }, [0, 117]],
    [{ key: 'a', code: 'KeyA', ctrlKey: true }, [1, 30]],
    [{ key: 'x', code: 'KeyX', altKey: true }, [0, 45]],
    [{ key: '1', code: 'Digit1', altKey: true }, [0, 120]],
    [{ key: 'c', code: 'KeyC', ctrlKey: true }, 'break'],
    [{ key: 'Cancel', code: 'Pause', ctrlKey: true }, 'break'],
    [{ key: '€', code: 'KeyE' }, null],                   // not in CP437
    [{ key: 'Dead', code: 'BracketLeft' }, null],
    [{ key: 'Shift', code: 'ShiftLeft' }, null],
  ];
  const got = await page.evaluate((cases) => cases.map(([e]) => window.pc89.keyFor(e)), cases);
  cases.forEach(([e, want], i) => assert.deepEqual(got[i], want, JSON.stringify(e)));
  await page.close();
});

test('the canvas is 4:3, prescaled by whole pixels, and fills the page or the screen', async () => {
  const page = await open(browser, base, '?program=marquee');
  await waitFor(page, () => window.pc89.frames > 0);
  const shape = () => page.$eval('#screen', (c) => [c.clientWidth, c.clientHeight, c.width, c.height]);
  let [w, h, cw, ch] = await shape();
  assert.equal(h, Math.round(w * 3 / 4));
  assert.ok(w >= 900, `canvas ${w} wide in a 1024 wide page`);
  assert.deepEqual([cw % 640, ch % 200, cw >= w, ch >= h], [0, 0, true, true], `canvas ${cw}x${ch}`);
  await page.click('#full');
  await waitFor(page, () => document.fullscreenElement === document.getElementById('stage'));
  [w, h] = await shape();
  assert.equal(h, Math.round(w * 3 / 4));
  assert.ok(w === 1024 || h === 800, `full screen canvas ${w}x${h}`);
  assert.equal(await page.evaluate(() => window.pc89.exitCode), null, 'the button did not stop the program');
  await page.close();
});
