// The page on a phone (Chromium as one: touch, 390x844), driven by taps
// only: the pad holds each program's keys, the picture and the pad share the
// screen without covering each other, and the soft keyboard types text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launchChromium, pixel, nearestCga, cellColors, settle, checkSquare, BLUE, BROWN } from './harness.js';

let web, browser;
before(async () => {
  web = await serve();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await web?.stop();
});

const PORTRAIT = { width: 390, height: 844 }, LANDSCAPE = { width: 844, height: 390 };

async function phone(query, viewport = PORTRAIT) {
  const context = await browser.newContext({ viewport, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
  const page = await context.newPage();
  const tab = { page, errors: [], requests: [] };
  page.on('pageerror', (e) => tab.errors.push(String(e)));
  page.on('request', (r) => tab.requests.push(r.url()));
  // The harness's helpers read the page through these.
  tab.evaluate = (fn, arg) => page.evaluate(fn, arg);
  tab.waitFor = (fn, arg, timeout = 5000) => page.waitForFunction(fn, arg, { timeout, polling: 10 });
  tab.wait = (ms) => page.waitForTimeout(ms);
  tab.close = () => context.close();
  await page.goto(web.url + query);
  return tab;
}

// Taps the pad's keys by their names, as the key script spells them.
async function tap(tab, ...names) {
  for (const name of names) await tab.page.locator('#pad').getByRole('button', { name, exact: true }).tap();
}

// Where the picture, the pad and the help are, and whether anything covers the picture.
function geometry(tab) {
  return tab.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const c = box('screen');
    const uncovered = [[0.05, 0.05], [0.5, 0.5], [0.95, 0.95], [0.05, 0.95], [0.95, 0.05]].every(([fx, fy]) =>
      document.elementFromPoint(c.left + fx * c.width, c.top + fy * c.height)?.id === 'screen');
    const buttons = [...document.querySelectorAll('#pad button')].map((b) => b.getBoundingClientRect());
    return {
      canvas: c, pad: box('pad'), help: box('help'), uncovered,
      smallest: Math.min(...buttons.map((b) => Math.min(b.width, b.height))),
      widest: document.documentElement.scrollWidth,
      padTouch: getComputedStyle(document.getElementById('pad')).touchAction,
    };
  });
}

test('turtle_demos on a phone: the pad draws the square, under a picture as wide as the screen', async () => {
  const tab = await phone('?program=turtle_demos');
  await settle(tab);
  const g = await geometry(tab);
  assert.equal(Math.round(g.canvas.width), 390);
  assert.equal(Math.round(g.canvas.height), Math.round(390 * 3 / 4));
  assert.ok(g.pad.top >= g.canvas.bottom && g.help.top >= g.pad.bottom, JSON.stringify(g));
  assert.ok(g.uncovered, 'nothing covers the picture');
  assert.ok(g.smallest >= 44, `a pad key is ${g.smallest} px`);
  assert.equal(g.widest, 390, 'nothing wider than the screen');
  assert.equal(g.padTouch, 'none');
  const names = await tab.page.locator('#pad button').evaluateAll((bs) => bs.map((b) => b.textContent));
  assert.deepEqual(names.sort(), ['-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'BS', 'Enter', 'N', 'S'].map(
    (n) => ({ BS: '⌫BS', Enter: '↵Enter' })[n] || n).sort());

  await tap(tab, '1', 'Enter', '1', '0', '0', 'Enter', '9', '0', 'Enter', '4', 'Enter', 'N');
  await tab.waitFor(() => window.pc89.nativeWidth === 320);
  await settle(tab);
  assert.equal(await checkSquare(tab), null);
  // The taps went the way of keys, timed as keys are; they neither scrolled nor zoomed the page.
  assert.ok((await tab.evaluate(() => window.pc89.keyLatencies.length)) > 0);
  assert.deepEqual(await tab.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]), [0, 0, 1]);
  assert.deepEqual(tab.errors, []);
  // Everything came from the page's own host.
  assert.deepEqual(tab.requests.filter((u) => !u.startsWith(web.url)), []);
  await tab.close();
});

test('byte_editor on a phone: the pad edits a bit of B800 and the top-left character changes', async () => {
  const tab = await phone('?program=byte_editor');
  await settle(tab);
  // The top-left cell is a blank: all black.
  assert.deepEqual(await cellColors(tab, 0, 0), { 0: 64 });
  await tap(tab, 'B', '8', '0', '0', 'Enter', '0', 'Enter', '2', 'Enter', 'M', 'Enter', 'S', 'F9', 'F10');
  // Bit 0 of the blank flipped and stored: a "!" in cyan.
  await tab.waitFor(() => {
    const c = document.getElementById('screen');
    const w = c.width / 640, h = c.height / 200;
    const d = c.getContext('2d').getImageData(0, 0, Math.ceil(8 * w), Math.ceil(8 * h)).data;
    for (let i = 0; i < d.length; i += 4) if (d[i + 1] > 0x80 && d[i + 2] > 0x80) return true;
    return false;
  });
  const cell = await cellColors(tab, 0, 0);
  assert.ok(cell[3] > 4 && cell[0] > 40, JSON.stringify(cell));
  assert.equal(await tab.evaluate(() => window.pc89.exitCode), null);
  assert.deepEqual(tab.errors, []);
  await tab.close();
});

test('marquee on a phone: Esc says how long it may wait, and ends it with 0', async () => {
  // A pass of the strips is 75 s of its time: 1.5 s at fifty times the speed.
  const tab = await phone('?program=marquee&speed=50');
  await tab.waitFor(() => window.pc89.frames > 0);
  await tap(tab, 'Esc');
  assert.equal(await tab.page.textContent('#note'), 'Esc is seen once per pass of the strips: the marquee ends within about 1.5 s.');
  assert.ok(await tab.page.isVisible('#note'));
  await tab.waitFor(() => window.pc89.exitCode !== null, undefined, 10000);
  assert.equal(await tab.evaluate(() => window.pc89.exitCode), 0);
  assert.match(await tab.page.textContent('#status'), /exit code 0/);
  assert.equal(await tab.page.isVisible('#note'), false);
  await tab.close();
});

test('in landscape the picture fills the height and the pad stands beside it', async () => {
  const tab = await phone('?program=byte_editor', LANDSCAPE);
  await settle(tab);
  const g = await geometry(tab);
  const header = await tab.evaluate(() => document.querySelector('header').getBoundingClientRect().bottom);
  assert.ok(Math.abs(g.canvas.bottom - (390 - 8)) <= 1 && g.canvas.top >= header, JSON.stringify(g));
  assert.equal(Math.round(g.canvas.height), Math.round(g.canvas.width * 3 / 4));
  assert.ok(g.pad.left >= g.canvas.right && g.pad.right <= 844, JSON.stringify(g));
  // The help follows the pad, its heading on the screen.
  const help = await tab.evaluate(() => document.querySelector('#help h2').getBoundingClientRect());
  assert.ok(help.left >= g.canvas.right && help.top < 390 - 16, JSON.stringify(help));
  assert.ok(g.uncovered, 'nothing covers the picture');
  assert.ok(g.smallest >= 44, `a pad key is ${g.smallest} px`);
  await tab.close();
});

test('a held key repeats as a held key of the PC does, and stops when let go', async () => {
  const tab = await phone('?program=turtle_demos');
  await settle(tab);
  const r = await tab.page.locator('#pad').getByRole('button', { name: '1', exact: true }).boundingBox();
  const point = { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  const cdp = await tab.page.context().newCDPSession(tab.page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await tab.wait(900);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await settle(tab);
  // Echoed after "OPCION: " from screen column 22 of row 21: the first, and
  // after half a second the repeats.
  const ones = async () => {
    let n = 0;
    while (((await cellColors(tab, 21 + n, 20, 6))[BROWN] || 0) > 4) n++;
    return n;
  };
  const held = await ones();
  assert.ok(held >= 2, `${held} typed`);
  await tab.wait(300);
  assert.equal(await ones(), held, 'no more after it was let go');
  await tab.close();
});

test('the soft keyboard types into the program, letter by letter, composed words too', async () => {
  const tab = await phone('?program=turtle_demos');
  await settle(tab);
  await tab.page.locator('#soft').tap();
  assert.equal(await tab.evaluate(() => document.activeElement.id), 'type');
  // A keyboard that composes: "1", then "12", then the word is committed.
  const cdp = await tab.page.context().newCDPSession(tab.page);
  await cdp.send('Input.imeSetComposition', { text: '1', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.imeSetComposition', { text: '12', selectionStart: 2, selectionEnd: 2 });
  await cdp.send('Input.insertText', { text: '12' });
  await tab.page.keyboard.insertText('3');
  await settle(tab);
  // Echoed after "OPCION: " (screen column 22 of row 21 on): 1, 2, 3, each once.
  for (const col of [21, 22, 23]) assert.ok((await cellColors(tab, col, 20, 6))[BROWN] > 4, `column ${col}`);
  assert.equal((await cellColors(tab, 24, 20, 6))[BROWN] || 0, 0, 'nothing typed twice');
  await tap(tab, 'Enter');
  // "123" chose option 1: the polygons' cyan box.
  await tab.waitFor(() => window.pc89.frames > 0);
  await settle(tab);
  assert.equal(nearestCga(await pixel(tab, 320, 100)), 3);
  assert.notEqual(nearestCga(await pixel(tab, 4, 4)), 3, 'inside the blue border');
  assert.equal(nearestCga(await pixel(tab, 4, 4)), BLUE);
  await tab.close();
});
