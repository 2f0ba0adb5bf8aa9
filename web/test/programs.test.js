// The programs through the page: what they draw reaches the canvas, what
// they sound reaches window.pc89.tones, and keys reach them quickly.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, open, waitFor, pixel, nearestCga, cellColors } from './harness.js';

let server, base, browser;
before(async () => {
  ({ server, url: base } = await serve());
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const BLACK = 0, BLUE = 1, RED = 4, BROWN = 6;

// Waits until the screen has been still for a moment (the program waits).
async function settle(page) {
  await waitFor(page, () => window.pc89.frames > 0);
  let frames = -1;
  for (;;) {
    const now = await page.evaluate(() => window.pc89.frames);
    if (now === frames) return;
    frames = now;
    await page.waitForTimeout(60);
  }
}

test('turtle_demos: the menu in brown on blue, and a key shows within 50 ms', async () => {
  const page = await open(browser, base, '?program=turtle_demos');
  await settle(page);
  // Outside the menu's window, and inside it on an empty row: blue.
  assert.equal(nearestCga(await pixel(page, 4, 4)), BLUE);
  assert.equal(nearestCga(await pixel(page, 320, 8 * 3 + 4)), BLUE);
  // "1-->Dibujar poligonos regulares" from screen column 19 of row 11: brown glyphs on blue.
  const one = await cellColors(page, 18, 10);
  assert.ok(one[BROWN] > 4 && one[BLUE] > 20, JSON.stringify(one));
  // The cursor blinks under the prompt's next cell (screen column 22, row 21).
  const seen = new Set();
  for (let i = 0; i < 12 && seen.size < 2; i++) {
    seen.add(nearestCga(await pixel(page, 21 * 8 + 3, 20 * 8 + 7)));
    await page.waitForTimeout(50);
  }
  assert.deepEqual([...seen].sort(), [BLUE, BROWN], 'the cursor blinks');
  // A key typed at the prompt is echoed on the next frame.
  await page.keyboard.press('7');
  await waitFor(page, () => window.pc89.keyLatencies.length > 0);
  const [latency] = await page.evaluate(() => window.pc89.keyLatencies);
  assert.ok(latency < 50, `key shown after ${latency} ms`);
  const seven = await cellColors(page, 8 + 13, 20);
  assert.ok(seven[BROWN] > 4, JSON.stringify(seven));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('turtle_demos: the square of side 100 in brown on blue, then back to the menu', async () => {
  const page = await open(browser, base, '?program=turtle_demos');
  await settle(page);
  await page.keyboard.type('1\n');
  await settle(page);
  await page.keyboard.type('100\n90\n4\nn');
  await waitFor(page, () => window.pc89.nativeWidth === 320);
  await settle(page);
  // Corners at (199, 149), (99, 149), (99, 49), (199, 49).
  for (const [x, y] of [[150, 149], [99, 100], [150, 49], [199, 100], [199, 149], [99, 49]])
    assert.equal(nearestCga(await pixel(page, x, y)), BROWN, `edge pixel ${x},${y}`);
  for (const [x, y] of [[150, 100], [150, 151], [201, 100], [97, 100], [10, 190]])
    assert.equal(nearestCga(await pixel(page, x, y)), BLUE, `pixel ${x},${y} off the edges`);
  await page.keyboard.press('Enter');
  await waitFor(page, () => window.pc89.nativeWidth === 640);
  await settle(page);
  assert.ok((await cellColors(page, 18, 10))[BROWN] > 4, 'the menu again');
  await page.keyboard.type('4\n');
  await waitFor(page, () => window.pc89.exitCode !== null);
  assert.equal(await page.evaluate(() => window.pc89.exitCode), 0);
  await page.close();
});

test('byte_editor: a byte of B800 changed with F9 and F10 shows on the canvas', async () => {
  const page = await open(browser, base, '?program=byte_editor');
  await settle(page);
  // The attribute of the top-left cell (B800:0001) is cyan on black.
  assert.equal(nearestCga(await pixel(page, 4, 4)), 0);
  await page.keyboard.type('B800\n0001\n1\n');
  await settle(page);
  await page.keyboard.type('m');
  await settle(page);
  await page.keyboard.type('0\n');
  await settle(page);
  // "s/n." of "¿Continuar? s/n." (screen column 72, row 20) blinks, black on red.
  const phases = new Set();
  for (let i = 0; i < 20 && phases.size < 2; i++) {
    const cell = await cellColors(page, 71, 19);
    assert.ok(cell[RED] > 40, JSON.stringify(cell));
    phases.add(cell[BLACK] > 0 ? 'shown' : 'hidden');
    await page.waitForTimeout(50);
  }
  assert.equal(phases.size, 2, 'the blinking text blinks');
  await page.keyboard.type('s');
  await settle(page);
  // Bit 4 of the attribute is the lowest bit of the background: blue.
  for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('F9');
  await page.keyboard.press('F10');
  await waitFor(page, () => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(2, 2, 1, 1).data;
    return d[0] === 0 && d[1] === 0 && d[2] === 0xAA;
  });
  assert.equal(nearestCga(await pixel(page, 4, 4)), BLUE);
  assert.equal(await page.evaluate(() => window.pc89.exitCode), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('fly: its tones reach window.pc89.tones and the sound device, ESC ends it', async () => {
  // Ten times the speed: a step every 250 ms.
  const page = await open(browser, base, '?program=fly&speed=10');
  await waitFor(page, () => window.pc89.frames > 0);
  await page.click('#screen');  // sound starts with the first click or key
  await waitFor(page, () => window.pc89.tones.length >= 3);
  assert.equal(await page.evaluate(() => window.pc89.audio), 'running');
  // Sound off: the page goes quiet, the tones go on being recorded.
  await page.click('#sound');
  assert.equal(await page.textContent('#sound'), 'Sound: off');
  assert.equal(await page.evaluate(() => window.pc89.sound), false);
  await waitFor(page, (n) => window.pc89.tones.length > n, await page.evaluate(() => window.pc89.tones.length));
  await page.keyboard.press('Escape');
  await waitFor(page, () => window.pc89.exitCode !== null);
  assert.equal(await page.evaluate(() => window.pc89.exitCode), 0);
  const tones = await page.evaluate(() => window.pc89.tones);
  for (const [ms, hz] of tones) {
    assert.ok([0, 40, 60, 100, 250].includes(hz), `tone of ${hz} Hz`);
    assert.ok(Number.isInteger(ms) && ms >= 0);
  }
  // Each first step's tone comes after the 2.5 s pause; the last change silences it.
  assert.ok(tones[0][0] >= 2500, JSON.stringify(tones[0]));
  assert.equal(tones.at(-1)[1], 0);
  for (let i = 1; i < tones.length; i++) assert.ok(tones[i][0] >= tones[i - 1][0]);
  await page.close();
});

test('turtle_demos: a malformed number ends the program with run-time error 106', async () => {
  const page = await open(browser, base, '?program=turtle_demos');
  await settle(page);
  await page.keyboard.type('1\n');
  await settle(page);
  await page.keyboard.type('12x\n');
  await waitFor(page, () => window.pc89.exitCode !== null);
  assert.equal(await page.evaluate(() => window.pc89.exitCode), 106);
  assert.match(await page.textContent('#status'), /exit code 106/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('turtle_demos: the page stays live in a long drawing, and Ctrl+C ends it there', async () => {
  const page = await open(browser, base, '?program=turtle_demos');
  await settle(page);
  await page.keyboard.type('1\n');
  await settle(page);
  // 65535 squares turned 0 degrees: about half a minute of drawing on the PC.
  await page.keyboard.type('40\n90\n4\ns-1\n');
  await waitFor(page, () => window.pc89.nativeWidth === 320);
  const frames = await page.evaluate(() => window.pc89.frames);
  await waitFor(page, (n) => window.pc89.frames > n + 5, frames);
  await page.keyboard.press('Control+c');
  await waitFor(page, () => window.pc89.exitCode !== null, undefined, 1000);
  assert.equal(await page.evaluate(() => window.pc89.exitCode), 255);
  await page.close();
});
