// The programs through the page, in every browser: what they draw reaches
// the canvas, what they sound reaches window.pc89.tones, and keys reach them
// quickly.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inEachBrowser, pixel, nearestCga, cellColors, settle, checkSquare, BLACK, BLUE, RED, BROWN } from './harness.js';

inEachBrowser((engine, open) => {
  // turtle_demos at the polygons' questions.
  async function polygonScreen() {
    const tab = await open('?program=turtle_demos');
    await settle(tab);
    await tab.type('1\n');
    await settle(tab);
    return tab;
  }

  test('turtle_demos: the menu in brown on blue, and a key typed shows on the next frames', async () => {
    const tab = await open('?program=turtle_demos');
    await settle(tab);
    // Outside the menu's window, and inside it on an empty row: blue.
    assert.equal(nearestCga(await pixel(tab, 4, 4)), BLUE);
    assert.equal(nearestCga(await pixel(tab, 320, 8 * 3 + 4)), BLUE);
    // "1-->Dibujar poligonos regulares" from screen column 19 of row 11: brown glyphs on blue.
    const one = await cellColors(tab, 18, 10);
    assert.ok(one[BROWN] > 4 && one[BLUE] > 20, JSON.stringify(one));
    // The cursor blinks under the prompt's next cell (screen column 22, row 21).
    const seen = new Set();
    for (let i = 0; i < 12 && seen.size < 2; i++) {
      seen.add(nearestCga(await pixel(tab, 21 * 8 + 3, 20 * 8 + 7)));
      await tab.wait(50);
    }
    assert.deepEqual([...seen].sort(), [BLUE, BROWN], 'the cursor blinks');
    // A key typed at the prompt is echoed on the next frame.
    await tab.press('7');
    await tab.waitFor(() => window.pc89.keyLatencies.length > 0);
    const [latency] = await tab.evaluate(() => window.pc89.keyLatencies);
    // Shown by the frames that follow it, not by a later wake-up; how soon
    // is a figure for make bench, not for a test on a busy machine.
    assert.ok(latency < 1000, `key shown after ${latency} ms`);
    const seven = await cellColors(tab, 8 + 13, 20);
    assert.ok(seven[BROWN] > 4, JSON.stringify(seven));
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  // The Record button saves the keys that reached the program as a key script.
  test('turtle_demos: Record downloads the session so far as a timed key script', async () => {
    const tab = await polygonScreen();
    await tab.type('100\n90\n4\nn');
    await tab.waitFor(() => window.pc89.nativeWidth === 320);
    await settle(tab);
    await tab.press('Control+c');
    await tab.waitFor(() => window.pc89.exitCode !== null);
    await tab.evaluate(() => {
      HTMLAnchorElement.prototype.click = function () { window.saved = { name: this.download, href: this.href }; };
    });
    await tab.click('#record');
    const saved = await tab.evaluate(async () => ({ ...window.saved, text: await (await fetch(window.saved.href)).text() }));
    assert.equal(saved.name, 'turtle_demos.keys');
    assert.match(saved.text, /^<seed \d+><time-of-day \d\d:\d\d:\d\d\.\d{6}><timed>\n/);
    // Each key at its emulated time: the waits apart, just the keys typed, and how the session ended.
    assert.equal(saved.text.replace(/^<seed \d+><time-of-day [\d:.]+><timed>/, '').replace(/\n(<wait [\d.]+>)?/g, ''),
      '1<Enter>100<Enter>90<Enter>4<Enter>n<Ctrl-Break><end ctrl-break>');
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test('turtle_demos: the square of side 100 in brown on blue, then back to the menu', async () => {
    const tab = await polygonScreen();
    await tab.type('100\n90\n4\nn');
    await tab.waitFor(() => window.pc89.nativeWidth === 320);
    await settle(tab);
    // Corners at (199, 149), (99, 149), (99, 49), (199, 49).
    assert.equal(await checkSquare(tab), null);
    await tab.press('Enter');
    await tab.waitFor(() => window.pc89.nativeWidth === 640);
    await settle(tab);
    assert.ok((await cellColors(tab, 18, 10))[BROWN] > 4, 'the menu again');
    await tab.type('4\n');
    await tab.waitFor(() => window.pc89.exitCode !== null);
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), 0);
    await tab.close();
  });

  test('byte_editor: a byte of B800 changed with F9 and F10 shows on the canvas', async () => {
    const tab = await open('?program=byte_editor');
    await settle(tab);
    // The attribute of the top-left cell (B800:0001) is cyan on black.
    assert.equal(nearestCga(await pixel(tab, 4, 4)), 0);
    await tab.type('B800\n0001\n1\n');
    await settle(tab);
    await tab.type('m');
    await settle(tab);
    await tab.type('0\n');
    await settle(tab);
    // "s/n." of "¿Continuar? s/n." (screen column 72, row 20) blinks, black on red.
    const phases = new Set();
    for (let i = 0; i < 20 && phases.size < 2; i++) {
      const cell = await cellColors(tab, 71, 19);
      assert.ok(cell[RED] > 40, JSON.stringify(cell));
      phases.add(cell[BLACK] > 0 ? 'shown' : 'hidden');
      await tab.wait(50);
    }
    assert.equal(phases.size, 2, 'the blinking text blinks');
    await tab.type('s');
    await settle(tab);
    // Bit 4 of the attribute is the lowest bit of the background: blue.
    for (let i = 0; i < 4; i++) await tab.press('ArrowLeft');
    await tab.press('F9');
    await tab.press('F10');
    await tab.waitFor(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(2, 2, 1, 1).data;
      return d[0] === 0 && d[1] === 0 && d[2] === 0xAA;
    });
    assert.equal(nearestCga(await pixel(tab, 4, 4)), BLUE);
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), null);
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test('fly: its tones reach window.pc89.tones and the sound device, ESC ends it', async () => {
    // Ten times the speed: a step every 250 ms.
    const tab = await open('?program=fly&speed=10');
    await tab.waitFor(() => window.pc89.frames > 0);
    await tab.click('#screen');  // sound starts with the first click or key
    await tab.waitFor(() => window.pc89.tones.length >= 3);
    // Without a sound server Firefox keeps its audio context suspended.
    const audio = await tab.evaluate(() => window.pc89.audio);
    assert.ok(audio === 'running' || (engine === 'firefox' && audio === 'suspended'), `audio ${audio}`);
    // Sound off: the page goes quiet, the tones go on being recorded.
    await tab.click('#sound');
    assert.equal(await tab.text('#sound'), 'Sound: off');
    assert.equal(await tab.evaluate(() => window.pc89.sound), false);
    await tab.waitFor((n) => window.pc89.tones.length > n, await tab.evaluate(() => window.pc89.tones.length));
    await tab.press('Escape');
    await tab.waitFor(() => window.pc89.exitCode !== null);
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), 0);
    const tones = await tab.evaluate(() => window.pc89.tones);
    for (const [ms, hz] of tones) {
      assert.ok([0, 40, 60, 100, 250].includes(hz), `tone of ${hz} Hz`);
      assert.ok(Number.isInteger(ms) && ms >= 0);
    }
    // Each first step's tone comes after the 2.5 s pause; the last change silences it.
    assert.ok(tones[0][0] >= 2500, JSON.stringify(tones[0]));
    assert.equal(tones.at(-1)[1], 0);
    for (let i = 1; i < tones.length; i++) assert.ok(tones[i][0] >= tones[i - 1][0]);
    await tab.close();
  });

  test('fly: each tone is scheduled at its own time, and Ctrl-Break ends it ramped down', async () => {
    const tab = await open('?program=fly&speed=10');
    await tab.waitFor(() => window.pc89.frames > 0);
    await tab.click('#screen');  // sound starts with the first click or key
    await tab.waitFor(() => window.pc89.scheduled.length >= 6 || window.pc89.audio === 'suspended');
    await tab.click('#break');
    await tab.waitFor(() => window.pc89.exitCode !== null);
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), 255);
    const { tones, scheduled, audio } = await tab.evaluate(() => {
      const { tones, scheduled, audio } = window.pc89;
      return { tones, scheduled, audio };
    });
    // Without a sound server Firefox keeps its audio context suspended: its clock stands still.
    if (audio === 'running') {
      // The page schedules the latest changes, since the sound started; the last silences the tone.
      const heard = tones.slice(tones.length - scheduled.length);
      assert.deepEqual(scheduled.map(([, hz]) => hz), heard.map(([, hz]) => hz));
      assert.equal(scheduled.at(-1)[1], 0);
      // Each at its emulated time (whole milliseconds, ten times as fast), wherever the page got it.
      for (let i = 2; i < scheduled.length; i++) {
        const want = (heard[i][0] - heard[i - 1][0]) / 10 / 1000, got = scheduled[i][0] - scheduled[i - 1][0];
        assert.ok(Math.abs(got - want) < 0.0005, `change ${i}: ${got} s after the one before, not ${want} s`);
      }
    }
    await tab.close();
  });

  test('turtle_demos: a malformed number ends the program with run-time error 106', async () => {
    const tab = await polygonScreen();
    await tab.type('12x\n');
    await tab.waitFor(() => window.pc89.exitCode !== null);
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), 106);
    assert.match(await tab.text('#status'), /exit code 106/);
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test('turtle_demos: the page stays live in a long drawing, and Ctrl+C ends it there', async () => {
    const tab = await polygonScreen();
    // 65535 squares turned 0 degrees: about half a minute of drawing on the PC.
    await tab.type('40\n90\n4\ns-1\n');
    await tab.waitFor(() => window.pc89.nativeWidth === 320);
    const frames = await tab.evaluate(() => window.pc89.frames);
    await tab.waitFor((n) => window.pc89.frames > n + 5, frames);
    await tab.press('Control+c');
    await tab.waitFor(() => window.pc89.exitCode !== null, undefined, 1000);
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), 255);
    await tab.close();
  });
});
