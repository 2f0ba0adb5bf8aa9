// The live region's timing, on a fake clock: a row is said once it stands
// still in host time and in the program's own, so that a host that leaves
// the program no turn for a while never has a half-drawn row said.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const source = readFileSync(new URL('../src/text-view.js', import.meta.url), 'utf8');

// The text view in a page of its own: elements that hold only what the view
// sets, and timers that run as the fake clock is moved on.
function page() {
  let now = 0, timers = [], id = 0;
  const element = () => ({
    textContent: '', children: [],
    append(...c) { this.children.push(...c); },
    replaceChildren(...c) { this.children = c; },
    setAttribute() {}, removeAttribute() {},
  });
  const context = vm.createContext({
    document: { createElement: element },
    performance: { now: () => now },
    setTimeout: (f, ms) => { timers.push({ at: now + ms, f, id: ++id }); return id; },
    clearTimeout: (t) => { timers = timers.filter((x) => x.id !== t); },
  });
  const PcTextView = vm.runInContext(source + '\nPcTextView', context);
  const log = [];
  const view = PcTextView.create({ list: element(), info: element(), region: element(), log });
  view.setSpeaking(true);
  view.reset();
  const advance = (ms) => {
    const end = now + ms;
    for (;;) {
      timers.sort((a, b) => a.at - b.at || a.id - b.id);
      if (!timers.length || timers[0].at > end) break;
      const t = timers.shift();
      now = Math.max(now, t.at);
      t.f();
    }
    now = end;
  };
  return { view, log, advance, now: () => now };
}

const ROW = '50 43 38 39 20 52 4F 4D 20 42 49 4F 53 20 31 2E │PC89 ROM BIOS 1.│';
const HALF = ROW.slice(0, 22);
const screen = (row) => [row, ...Array(24).fill(''), '1 1 shown'].join('\n');

// Each case: what the module does, as [host ms to wait first, what], where
// what is a screen (its text and the emulated ms of its picture) or the
// program's time as it gives the page its turn ({at, until}); then what the
// live region says, in order.
const cases = [
  ['a fast host: the row drawn in two turns is said once, whole',
    [[0, { text: HALF, tick: 0 }], [0, { at: 10, until: 10 }], [15, { text: ROW, tick: 17 }],
      [0, { at: 30, until: Infinity }], [1000]],
    [ROW]],
  ['a starved host: half a row stands 600 ms while the program moves 5 ms on, still said once, whole',
    [[0, { text: HALF, tick: 0 }], [0, { at: 5, until: 5 }], [600, { at: 10, until: 10 }], [50, { text: ROW, tick: 17 }],
      [0, { at: 30, until: Infinity }], [1000]],
    [ROW]],
  ['a row that the program itself left half drawn (a delay of its own) is said as it was drawn',
    [[0, { text: HALF, tick: 0 }], [0, { at: 5, until: 1005 }], [1000, { text: ROW, tick: 1005 }],
      [0, { at: 1010, until: Infinity }], [1000]],
    [HALF.trim(), ROW.slice(22)]],
  ['a message, then the program sleeps on its own deadline: said while it sleeps',
    [[0, { text: ROW, tick: 0 }], [0, { at: 5, until: 3005 }], [1000]],
    [ROW]],
  ['the program ends, or a paused recording holds it, mid-row: what it left is said',
    [[0, { text: HALF, tick: 0 }], [0, { at: 5, until: 5 }], [0, 'stands'], [1000]],
    [HALF.trim()]],
];

test('the live region says a row once it stands still in host and emulated time', () => {
  for (const [name, steps, expected] of cases) {
    const { view, log, advance } = page();
    for (const [wait, what] of steps) {
      advance(wait);
      if (what === 'stands') view.stands();
      else if (what && what.text !== undefined) view.update(screen(what.text), false, what.tick);
      else if (what) view.programAt({ ...what, speed: 1 });
    }
    assert.deepEqual(log.map((s) => s.text), expected, name);
  }
});

// While the program is starved, nothing is said before its time moves on;
// on a fast host the row is said as soon as it has stood 200 ms.
test('a row is said 200 ms after it stood still, not sooner, and not before the program moved on', () => {
  const fast = page();
  fast.view.update(screen(ROW), false, 0);
  fast.view.programAt({ at: 5, until: Infinity, speed: 1 });
  fast.advance(199);
  assert.equal(fast.log.length, 0);
  fast.advance(2);
  assert.deepEqual(fast.log.map((s) => [s.ms, s.text]), [[200, ROW]]);

  const starved = page();
  starved.view.update(screen(ROW), false, 0);
  starved.view.programAt({ at: 5, until: 5, speed: 1 });
  starved.advance(2000);
  assert.equal(starved.log.length, 0);
  starved.view.programAt({ at: 210, until: 210, speed: 1 });
  starved.advance(0);
  assert.deepEqual(starved.log.map((s) => [s.ms, s.text]), [[2000, ROW]]);
});
