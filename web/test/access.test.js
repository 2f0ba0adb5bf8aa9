// The page for everyone, in every browser: the screen as rows of text and
// the live region that says what changes, the keyboard in and out of the
// screen, blink held steady, and axe-core's checks in every layout.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { inEachBrowser, settle, cellColors } from './harness.js';

const axePath = fileURLToPath(new URL('../node_modules/axe-core/axe.min.js', import.meta.url));

const rows = (tab) => tab.evaluate(() => [...document.querySelectorAll('#rows li')].map((li) => li.textContent));
const spoken = (tab) => tab.evaluate(() => window.pc89.spoken);
const untilRow = (tab, text) => tab.waitFor((t) => [...document.querySelectorAll('#rows li')].some((li) => li.textContent.includes(t)), text);

// The memory viewer's dump of F000:E000: the emulated ROM's signature.
const DUMP_ROW = '50 43 38 39 20 52 4F 4D 20 42 49 4F 53 20 31 2E          │PC89 ROM BIOS 1.│';

// Every test here runs as for a user whose system asks for reduced motion.
inEachBrowser((engine, open) => {
  test('the memory viewer by its text alone: the prompts, a dump said once, the typed digits not again, and out', async () => {
    const tab = await open('?program=memory_viewer&reader=1');
    await untilRow(tab, 'Segmento (Hex):');
    await tab.waitFor(() => window.pc89.spoken.some((s) => s.text.includes('Segmento (Hex):')));
    await tab.type('F000\n');
    await untilRow(tab, 'Desplazamiento:');
    await tab.type('E000\n');
    await untilRow(tab, 'Ver texto');
    // Long enough for anything that would be said twice.
    await tab.wait(1200);
    const screen = await rows(tab);
    assert.equal(screen.length, 25);
    assert.ok(screen.every((r) => [...r].length === 80), 'rows of 80');
    assert.equal(screen[6].trimEnd(), DUMP_ROW);
    // The cursor as --screen-cursor has it ("44 25 shown"), on the row that says so.
    assert.match(await tab.text('#screen-info'), /^text screen, 80 by 25; cursor at row 25, column 44$/);
    assert.equal(await tab.evaluate(() => document.querySelector('#rows li[aria-current]')?.textContent.trim()),
      '* Para terminar--> ESC.  * Ver texto--> T.');
    const said = await spoken(tab);
    const all = said.map((s) => s.text).join('\n');
    // The dump row said once, whole (in one piece, or in two as it was drawn).
    const count = (t) => all.split(t).length - 1;
    assert.deepEqual([count('50 43 38 39 20 52 4F 4D 20 42 49 4F 53 20 31 2E'), count('│PC89 ROM BIOS 1.│')], [1, 1], all);
    for (const typed of ['F000', 'E000', 'F0', 'E0']) assert.ok(!all.includes(typed), `"${typed}" said again:\n${all}`);
    assert.match(all, /Desplazamiento:/);
    // What the live region holds is what was said last.
    assert.equal(await tab.evaluate(() => [...document.getElementById('spoken').children].map((p) => p.textContent).join('\n')), said.at(-1).text);
    // Leave it: Esc asks, S ends.
    await tab.press('Escape');
    await tab.waitFor(() => window.pc89.spoken.some((s) => s.text.includes('¿Quiere terminar? (s/n).')));
    await tab.type('s');
    await tab.waitFor(() => window.pc89.exitCode !== null);
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), 0);
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test('the menu\'s rows hold OPCION:, Copy screen copies the 25 rows, the graphics screen says what it is', async () => {
    const tab = await open('?program=turtle_demos');
    await untilRow(tab, 'OPCION:');
    await tab.evaluate(() => {
      navigator.clipboard.writeText = async (text) => { window.copied = text; };
    });
    await tab.click('#copy');
    await tab.waitFor(() => window.copied !== undefined);
    const copied = await tab.evaluate(() => window.copied);
    assert.equal(copied, (await rows(tab)).join('\n') + '\n');
    assert.match(copied.split('\n')[20], /^ +OPCION: +$/);
    // The reader is off: nothing is said unasked, and F8 says the whole screen.
    await tab.press('F8');
    await tab.waitFor(() => window.pc89.spoken.length > 0);
    const [whole] = await spoken(tab);
    assert.match(whole.text, /^text screen, 80 by 25; cursor at row 21, column 22\n[\s\S]*4-->Fin del programa[\s\S]*OPCION:$/);
    await tab.type('1\n100\n90\n4\nn');
    await tab.waitFor(() => window.pc89.nativeWidth === 320);
    await settle(tab);
    assert.match(await tab.text('#screen-info'), /^graphics screen, 320 by 200/);
    assert.ok((await rows(tab)).every((r) => [...r].length === 40), 'rows of 40');
    assert.equal((await spoken(tab)).length, 1, 'still nothing said unasked');
    await tab.close();
  });

  test('the rat\'s "Distancia=" reaches the live region no more than twice a second', async () => {
    const tab = await open('?program=turtle_demos&reader=1&seed=3&speed=10');
    await untilRow(tab, 'OPCION:');
    await tab.type('3\n');
    await untilRow(tab, 'Distancia=');
    await tab.wait(3000);
    const times = (await spoken(tab)).filter((s) => s.text.includes('Distancia=')).map((s) => s.ms);
    assert.ok(times.length >= 1, 'said at least once');
    for (let i = 2; i < times.length; i++) assert.ok(times[i] - times[i - 2] >= 1000, `said at ${times.join(', ')} ms`);
    await tab.close();
  });

  test('on the screen every key goes to the program, Tab too; F6 leaves for the page\'s controls and comes back', async () => {
    const tab = await open('?program=turtle_demos');
    await untilRow(tab, 'OPCION:');
    const focused = () => tab.evaluate(() => {
      const el = document.activeElement;
      return { id: el.id, ring: el.matches(':focus-visible') && getComputedStyle(el).outlineStyle !== 'none' };
    });
    assert.equal((await focused()).id, 'screen');
    await tab.press('Tab');
    await tab.press('7');
    await tab.press('F6');
    const first = await focused();
    assert.deepEqual(first, { id: 'keys', ring: true });
    // Among the controls Tab moves the focus, and no key reaches the program.
    await tab.press('Tab');
    assert.deepEqual(await focused(), { id: 'help-button', ring: true });
    await tab.press('8');
    // Enter presses the focused button and leaves the focus on it.
    await tab.press('Enter');
    assert.equal(await tab.evaluate(() => document.getElementById('help').hidden), true);
    assert.equal((await focused()).id, 'help-button');
    await tab.press('F6');
    assert.equal((await focused()).id, 'screen');
    await tab.press('9');
    await tab.press('Control+c');
    await tab.waitFor(() => window.pc89.exitCode !== null);
    const keys = (await tab.evaluate(() => window.pc89.recording)).replace(/^<seed \d+><time-of-day [\d:.]+><timed>/, '').replace(/\n(<wait [\d.]+>)?/g, '');
    assert.equal(keys, '<Tab>79<Ctrl-Break><end ctrl-break>');
    await tab.close();
  });

  test('under reduced motion a blinking cell stands still, and the Blink switch sets it going', async () => {
    const tab = await open('?program=byte_editor');
    await settle(tab);
    assert.equal(await tab.text('#blink'), 'Blink: off');
    await tab.type('B800\n0001\n1\n');
    await settle(tab);
    await tab.type('m');
    await settle(tab);
    await tab.type('0\n');
    await untilRow(tab, '¿Continuar? s/n.');
    // "s/n." of "¿Continuar? s/n." (screen column 72, row 20) blinks; the cursor too.
    const phases = async () => {
      const seen = new Set();
      for (let i = 0; i < 12; i++) {
        seen.add(JSON.stringify([await cellColors(tab, 71, 19), await cellColors(tab, 0, 0)]));
        await tab.wait(60);
      }
      return seen.size;
    };
    assert.equal(await phases(), 1, 'one picture over 700 ms');
    assert.ok((await cellColors(tab, 71, 19))[0] > 0, 'shown, not hidden');
    await tab.click('#blink');
    assert.equal(await tab.text('#blink'), 'Blink: on');
    assert.equal(await phases(), 2, 'blinking again');
    await tab.close();
  });

  // Each layout as a user meets it: the list, a program with its help, with
  // its pad, a phone upright and on its side.
  const LAYOUTS = [
    ['the list, every help open', '', { width: 1024, height: 800 }, async (tab) => {
      await tab.waitFor(() => document.querySelectorAll('#programs details').length === 5);
      await tab.evaluate(() => { for (const d of document.querySelectorAll('#programs details')) d.open = true; });
    }],
    ['a program with its help', '?program=byte_editor', { width: 1024, height: 800 }, null],
    ['a program with its pad and the reader on', '?program=memory_viewer&reader=1', { width: 1024, height: 800 },
      (tab) => tab.click('#keys')],
    ['a phone upright', '?program=turtle_demos', { width: 390, height: 844 }, (tab) => tab.click('#keys')],
    ['a phone on its side', '?program=byte_editor', { width: 844, height: 390 }, (tab) => tab.click('#keys')],
  ];
  for (const [what, query, viewport, prepare] of LAYOUTS) {
    test(`axe-core finds nothing: ${what}`, async () => {
      const tab = await open(query);
      if (engine === 'chromium') await tab.page.setViewportSize(viewport);
      else await tab.page.setViewport(viewport);
      await tab.waitFor(() => window.pc89.frames > 0 || document.querySelectorAll('#programs a').length === 5);
      if (prepare) await prepare(tab);
      if (query) {
        await settle(tab);
        // The help shows beside or under the picture, its heading on the screen.
        const top = await tab.evaluate(() => document.querySelector('#help h2').getBoundingClientRect().top);
        assert.ok(top < viewport.height - 16, `the help begins at ${top}`);
      }
      await tab.page.addScriptTag({ path: axePath });
      const violations = await tab.evaluate(async () => (await window.axe.run()).violations.map((v) =>
        `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(violations, []);
      await tab.close();
    });
  }
}, { reducedMotion: true });
