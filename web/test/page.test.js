// The page itself, in every browser: the program list and the help, starting
// and ending programs, the keys, the buttons, the layout, and the weight of it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { inEachBrowser, dist, pixel, nearestCga, BLUE } from './harness.js';

const PROGRAMS = ['turtle_demos', 'fly', 'byte_editor', 'memory_viewer', 'marquee'];

test('the whole build (page, script, module, worker, icons) is under 300 KB gzipped', () => {
  const files = readdirSync(dist);
  const kb = files.map((f) => gzipSync(readFileSync(dist + f), { level: 9 }).length / 1024);
  const total = kb.reduce((a, b) => a + b);
  assert.ok(total < 300, files.map((f, i) => `${f} ${kb[i].toFixed(1)} KB`).join(', '));
});

inEachBrowser((engine, open) => {
  test('the page without a program lists the five, each with its help', async () => {
    const tab = await open('');
    await tab.waitFor((n) => document.querySelectorAll('#programs a').length === n, PROGRAMS.length);
    const links = await tab.evaluate(() =>
      [...document.querySelectorAll('#programs a')].map((a) => [a.textContent, a.getAttribute('href')]));
    assert.deepEqual(links, PROGRAMS.map((p) => [p, '?program=' + p]));
    // Each entry explains its program: the keys, how to end it, and for the
    // four that ask the Spanish prompts in English.
    const help = await tab.evaluate(() => [...document.querySelectorAll('#programs li')].map((li) => li.textContent));
    help.forEach((text, i) => assert.match(text, /Keys[\s\S]*How to end it/, PROGRAMS[i]));
    assert.match(help[0], /“?OPCION:”?[\s\S]*option/);
    assert.match(help[0], /Quieres giros\? s\/n[\s\S]*do you want turns/);
    assert.match(help[0], /Lado=[\s\S]*side[\s\S]*Angulo=[\s\S]*angle[\s\S]*Numero de lados=[\s\S]*number of sides/);
    assert.match(help[2], /¿Quiere terminar\? \(s\/n\)\.[\s\S]*do you want to quit/);
    assert.match(help[4], /once per pass of its strips, about\s+every 75 s/);
    assert.equal(await tab.visible('#stage'), false);
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  // Each program starts, shows its first frame soon, keeps running, and
  // Ctrl-Break (the keys or the button) ends it with 255, its screen left.
  for (const [i, program] of PROGRAMS.entries()) {
    const how = i % 2 ? 'the button' : 'Ctrl+C';
    test(`${program} starts and ${how} ends it with 255`, async () => {
      const tab = await open('?program=' + program);
      await tab.waitFor(() => window.pc89.frames > 0);
      const first = await tab.evaluate(() => window.pc89.firstFrameMs);
      // The start-up budget (300 ms) is make bench's, beside a blank page's
      // first frame; here the frame must come without anything else to wake it.
      assert.ok(first < 3000, `first frame after ${first} ms`);
      await tab.wait(200);
      assert.equal(await tab.evaluate(() => window.pc89.exitCode), null, 'still running');
      if (how === 'Ctrl+C') await tab.press('Control+c');
      else await tab.click('#break');
      await tab.waitFor(() => window.pc89.exitCode !== null);
      assert.equal(await tab.evaluate(() => window.pc89.exitCode), 255);
      assert.match(await tab.text('#status'), /exit code 255/);
      assert.equal(await tab.visible('#again'), true);
      assert.equal(await tab.disabled('#break'), true);
      assert.equal(await tab.evaluate(() => window.pc89.program), program);
      assert.deepEqual(tab.errors, []);
      await tab.close();
    });
  }

  test('after the end the last screen stays, and Run again starts the program afresh', async () => {
    // A pass of the marquee is 75 s of its time: at 500 times the speed, ESC ends it quickly.
    const tab = await open('?program=marquee&speed=500');
    await tab.waitFor(() => window.pc89.frames > 0);
    await tab.press('Escape');
    await tab.waitFor(() => window.pc89.exitCode !== null);
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), 0);
    // The blue screen of the marquee is still there.
    assert.equal(nearestCga(await pixel(tab, 320, 100)), BLUE);
    const frames = await tab.evaluate(() => window.pc89.frames);
    // Run again has the focus: Enter presses it.
    await tab.press('Enter');
    await tab.waitFor((n) => window.pc89.exitCode === null && window.pc89.frames > n, frames);
    assert.equal(await tab.visible('#again'), false);
    await tab.press('Control+c');
    await tab.waitFor(() => window.pc89.exitCode === 255);
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  // Only a program's name runs: anything else, an option included, is named
  // in the message and the menu is offered under it.
  for (const name of ['nosuch', '--help', '--speed']) {
    test(`?program=${name} is refused with a clear message and the menu`, async () => {
      const tab = await open('?program=' + encodeURIComponent(name));
      await tab.waitFor(() => window.pc89.exitCode !== null);
      assert.equal(await tab.evaluate(() => window.pc89.exitCode), 2);
      assert.equal(await tab.text('#status'), `pc89: unknown program '${name}'; pick one from the list`);
      await tab.waitFor((n) => document.querySelectorAll('#programs a').length === n, PROGRAMS.length);
      assert.equal(await tab.visible('#menu'), true);
      assert.equal(await tab.visible('#stage'), false);
      assert.equal(await tab.visible('#again'), false);
      await tab.close();
    });
  }

  test('keys: the physical key gives the scan code, the character comes from the layout', async () => {
    const tab = await open('?program=marquee');
    await tab.waitFor(() => window.pc89.frames > 0);
    const cases = [
      [{ key: 'a', code: 'KeyA' }, [97, 30]],
      [{ key: 'A', code: 'KeyA', shiftKey: true }, [65, 30]],
      [{ key: 'z', code: 'KeyY' }, [122, 21]],            // a German layout
      [{ key: 'ñ', code: 'Semicolon' }, [0xA4, 39]],      // a Spanish layout: CP437 A4
      [{ key: '¿', code: 'Equal' }, [0xA8, 13]],
      [{ key: '7', code: 'Numpad7' }, [55, 71]],
      [{ key: ' ', code: 'Space' }, [32, 57]],
      [{ key: 'Escape', code: 'Escape' }, [27, 1]],
      [{ key: 'Enter', code: 'NumpadEnter' }, [13, 28]],
      [{ key: 'Backspace', code: 'Backspace' }, [8, 14]],
      [{ key: 'F9', code: 'F9' }, [0, 67]],
      [{ key: 'F10', code: 'F10' }, [0, 68]],
      [{ key: 'F12', code: 'F12' }, [0, 134]],
      [{ key: 'ArrowLeft', code: 'ArrowLeft' }, [0, 75]],
      [{ key: 'ArrowLeft', code: 'Numpad4' }, [0, 75]],   // the keypad without NumLock
      [{ key: 'Delete', code: 'Delete' }, [0, 83]],
      [{ key: 'End', code: 'End', ctrlKey: true }, [0, 117]],
      [{ key: 'a', code: 'KeyA', ctrlKey: true }, [1, 30]],
      [{ key: 'Backspace', code: 'Backspace', ctrlKey: true }, [127, 14]],   // as in the window
      [{ key: 'Tab', code: 'Tab', ctrlKey: true, shiftKey: true }, [0, 148]],
      [{ key: '2', code: 'Digit2', ctrlKey: true }, [0, 3]],
      [{ key: ' ', code: 'Space', ctrlKey: true }, [32, 57]],
      [{ key: 'x', code: 'KeyX', altKey: true }, [0, 45]],
      [{ key: '1', code: 'Digit1', altKey: true }, [0, 120]],
      [{ key: 'c', code: 'KeyC', ctrlKey: true }, 'break'],
      [{ key: 'Cancel', code: 'Pause', ctrlKey: true }, 'break'],
      [{ key: '€', code: 'KeyE' }, null],                   // not in CP437
      [{ key: 'Dead', code: 'BracketLeft' }, null],
      [{ key: 'Shift', code: 'ShiftLeft' }, null],
      [{ key: 'Unidentified', code: '' }, null],            // a soft keyboard's: its text comes as input
    ];
    const got = await tab.evaluate((cases) => cases.map(([e]) => window.pc89.keyFor(e)), cases);
    cases.forEach(([e, want], i) => assert.deepEqual(got[i], want, JSON.stringify(e)));
    await tab.close();
  });

  test('the canvas is 4:3, prescaled by whole pixels, beside the help or filling the page', async () => {
    const tab = await open('?program=marquee');
    await tab.waitFor(() => window.pc89.frames > 0);
    const shape = () => tab.evaluate(() => {
      const c = document.getElementById('screen').getBoundingClientRect();
      const s = document.getElementById('side').getBoundingClientRect();
      const screen = document.getElementById('screen');
      return { w: c.width, h: c.height, cw: screen.width, ch: screen.height, right: c.right, side: s.width ? s.left : null };
    });
    // The help beside the picture, not over it.
    let { w, h, cw, ch, right, side } = await shape();
    assert.equal(h, Math.round(w * 3 / 4));
    assert.ok(w >= 640 && side !== null && side >= right, `canvas ${w} wide, ends at ${right}, help from ${side}`);
    assert.deepEqual([cw % 640, ch % 200, cw >= w, ch >= h], [0, 0, true, true], `canvas ${cw}x${ch}`);
    // The help put away: the picture fills the page.
    await tab.click('#help-button');
    ({ w, h, side } = await shape());
    assert.equal(side, null, 'nothing beside the picture');
    assert.ok(w >= 900, `canvas ${w} wide in a 1024 wide page`);
    await tab.click('#full');
    await tab.waitFor(() => document.fullscreenElement === document.getElementById('stage'));
    await tab.waitFor(() => {
      const s = document.getElementById('stage'), c = document.getElementById('screen');
      return Math.abs(c.clientWidth - s.clientWidth + 16) < 2 || Math.abs(c.clientHeight - s.clientHeight + 16) < 2;
    });
    ({ w, h } = await shape());
    assert.equal(h, Math.round(w * 3 / 4));
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), null, 'the buttons did not stop the program');
    // The choice holds at the next visit.
    await tab.evaluate(() => document.exitFullscreen());
    assert.equal(await tab.evaluate(() => localStorage.getItem('pc89.help')), '0');
    await tab.close();
  });
});
