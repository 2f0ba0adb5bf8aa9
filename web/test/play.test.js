// Playing a recording in the page, and a run shared by link: a link made in
// one browser plays to the same last screen in the other, a bad link is
// one clear line, and the pad pauses, speeds and takes over.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { deflateSync } from 'node:zlib';
import { launch, serve, settle } from './harness.js';

const rows = (tab) => tab.evaluate(() => [...document.querySelectorAll('#rows li')].map((li) => li.textContent).join('\n'));
const untilRow = (tab, text) => tab.waitFor((t) => [...document.querySelectorAll('#rows li')].some((li) => li.textContent.includes(t)), text);
const stubClipboard = (tab) => tab.evaluate(() => {
  navigator.clipboard.writeText = async (text) => { window.copied = text; };
});

// One server and one of each browser for every test here.
let web, chromium, firefox;
before(async () => {
  web = await serve();
  [chromium, firefox] = await Promise.all([launch('chromium'), launch('firefox')]);
});
after(async () => {
  await chromium?.close();
  await firefox?.close();
  await web?.stop();
});

test('a run shared from Chromium plays in Firefox to the same last screen', async () => {
  // The memory viewer's dump of F000:E000, then its text view.
  const tab = await chromium.open(web.url, '?program=memory_viewer&seed=7');
  await untilRow(tab, 'Segmento (Hex):');
  await tab.type('F000\n');
  await untilRow(tab, 'Desplazamiento:');
  await tab.type('E000\n');
  await untilRow(tab, 'Ver texto');
  await tab.type('t');
  await untilRow(tab, 'D. Absoluta');
  await settle(tab);
  await stubClipboard(tab);
  await tab.click('#share');
  await tab.waitFor(() => window.copied !== undefined);
  const link = await tab.evaluate(() => window.copied);
  assert.ok(link.startsWith(web.url + '#play='), link);
  const last = await rows(tab);
  const played = await firefox.open(web.url, link.slice(web.url.length));
  await played.waitFor(() => window.pc89.play?.ended, undefined, 10000);
  await settle(played);
  assert.equal(await played.evaluate(() => window.pc89.program), 'memory_viewer');
  assert.equal(await rows(played), last);
  assert.equal(await played.text('#play-time'), 'the recording has ended: the keys are yours');
  // The seed came along: the replay records it as the session did.
  assert.match(await played.evaluate(() => window.pc89.recording), /^<seed 7>/);
  assert.deepEqual([tab.errors, played.errors], [[], []]);
  await tab.close();
  await played.close();
});

const CUT = 'this link is cut or damaged, so its run cannot be played: ask for the link again, or for the recording file (Play opens it)';
const b64 = (bytes) => Buffer.from(bytes).toString('base64url');
const whole = b64(deflateSync('pc89 run\nfly\n<seed 1><timed><wait 3>' + '<Esc>'));
const LINKS = [
  ['cut short', whole.slice(0, -6), CUT],
  ['not base64url', whole.slice(0, 10) + '*' + whole.slice(10), CUT],
  ['deflated, but not a run', b64(deflateSync('hello')), CUT],
  ['over 8,000 characters', 'A'.repeat(8000),
    'this link is longer than 8,000 characters: ask for the recording file instead, and open it with Play'],
];
test('a bad link is one clear line, with the list of programs under it, in either browser', async () => {
  for (const [browser, [what, data, said]] of [chromium, firefox].flatMap((b) => LINKS.map((l) => [b, l]))) {
    const tab = await browser.open(web.url, '#play=' + data);
    await tab.waitFor(() => window.pc89.error !== null);
    assert.equal(await tab.text('#status'), said, what);
    assert.equal(await tab.visible('#menu'), true, what);
    assert.equal(await tab.evaluate(() => window.pc89.exitCode), null, `${what}: nothing ran`);
    assert.deepEqual(tab.errors, [], what);
    await tab.close();
  }
});

test('Play opens a recording: pause holds it, Faster speeds it, Take over gives the keys', async () => {
  const tab = await chromium.open(web.url, '?program=memory_viewer');
  await untilRow(tab, 'Segmento (Hex):');
  // F000 a second in, then E000 three seconds after.
  await tab.page.setInputFiles('#play-file', {
    name: 'memory_viewer.keys', mimeType: 'text/plain',
    buffer: Buffer.from('<seed 7><time-of-day 10:00:00.000000><timed>\n<wait 1>F000<Enter>\n<wait 3>E000<Enter>\n'),
  });
  await tab.waitFor(() => window.pc89.play?.lengthMs === 4000);
  await tab.click('#play-pause');
  assert.equal(await tab.text('#play-pause'), 'Play');
  const at = await tab.evaluate(() => window.pc89.play.atMs);
  await tab.wait(1500);
  assert.equal(await tab.evaluate(() => window.pc89.play.atMs), at, 'time stands still');
  assert.ok(!(await rows(tab)).includes('F000'), 'no key while paused');
  // Typed keys wait for Take over.
  await tab.press('7');
  assert.match(await tab.text('#note'), /a recording is playing: Take over to type/);
  await tab.click('#play-pause');
  await tab.click('#faster');
  await tab.click('#faster');
  assert.equal(await tab.evaluate(() => window.pc89.play.speed), 4);
  await untilRow(tab, 'F000');
  await tab.click('#take-over');
  assert.equal(await tab.text('#play-time'), 'taken over: the keys are yours');
  await tab.type('0010\n');
  await untilRow(tab, 'Ver texto');
  const screen = await rows(tab);
  assert.match(screen, /Desplazamiento: 0010/, 'the user\'s offset, not the recording\'s');
  assert.deepEqual(tab.errors, []);
  await tab.close();
});

test('a file that is not a recording is refused in one line, and no pad is left', async () => {
  const tab = await chromium.open(web.url, '?program=fly');
  await tab.waitFor(() => window.pc89.frames > 0);
  await tab.page.setInputFiles('#play-file', { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('<nonsense>\n') });
  await tab.waitFor(() => window.pc89.exitCode === 2);
  assert.match(await tab.text('#status'), /^pc89: the recording cannot be played: .*nonsense/);
  assert.equal(await tab.visible('#player'), false);
  await tab.close();
});
