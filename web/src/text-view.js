// The PC's screen as text, for assistive technology: the 25 rows the module
// reads off the screen (the text --screen-text writes), the cursor, and,
// with the Screen reader switch, a polite live region that says what
// changed, as browser terminals do: what the program wrote, not the
// characters the user typed and has heard already, and not a row that keeps
// changing by itself (the rat's distance, the marquee's strips), which is
// read again on request. A row stands still only when the program has also
// gone on in its own (emulated) time, or waits: a slow or busy machine that
// leaves a row half drawn for a while never has it said in pieces.
'use strict';
const PcTextView = (() => {
  const kRows = 25;
  const kGapMs = 300;        // the live region speaks at most this often
  const kSettleMs = 200;     // a row is said once it has stood this long, in host and in emulated time
  const kAnswerMs = 1000;    // a change this soon after a key answers it
  const kOwnWindowMs = 10000, kOwnChanges = 2;  // changes of its own that make a row busy
  const kRateWindowMs = 1000, kRateSaid = 2;    // at most this often a row is said
  const kTypedMs = 3000;     // a typed character not echoed by then is forgotten
  const kLookAhead = 8;      // typed characters a program may drop unechoed

  // `list`: the <ol> of rows; `info`: the line that tells the screen's kind
  // and the cursor; `region`: the live region; `log`: where each thing said
  // goes, as {ms, text}, for tests.
  function create({ list, info, region, log }) {
    let text = Array(kRows).fill('');
    let graphics = false, cursor = null;
    const heard = Array(kRows).fill('');
    const changedAt = Array(kRows).fill(0);
    const changedTick = Array(kRows).fill(-Infinity);  // in emulated time
    const own = [...Array(kRows)].map(() => []);   // times of changes of its own
    const said = [...Array(kRows)].map(() => []);  // times it was said
    const busy = Array(kRows).fill(false);
    const answer = Array(kRows).fill(false);  // its last change answered a key
    // The columns of each row that echo typed characters not yet said as
    // part of it.
    const echoed = [...Array(kRows)].map(() => new Set());
    let typed = [];       // {ch, at} or {bs: true, at}, oldest first
    let lastKeyAt = -Infinity, lastSaidAt = -Infinity;
    let speaking = false, timer = 0, waiting = false;
    // The program's emulated time as last told: `at` at host time `since`,
    // going on at `speed` up to `until` (Infinity: until it says otherwise).
    let program = { at: 0, until: 0, since: 0, speed: 1 };
    const programNow = (now) => Math.min(program.until, program.at + Math.max(0, now - program.since) * program.speed);
    // How long row `r` has still to stand before it counts as still, in
    // host time (Infinity: until the program is heard of again).
    function toStand(r, now) {
      const host = kSettleMs - (now - changedAt[r]);
      const due = changedTick[r] + kSettleMs;
      const emulated = due <= programNow(now) ? 0 : due > program.until ? Infinity : (due - programNow(now)) / program.speed;
      return Math.max(host, emulated, 0);
    }
    const items = [];
    for (let r = 0; r < kRows; r++) {
      const li = document.createElement('li');
      list.append(li);
      items.push(li);
    }

    const describe = () => {
      const kind = graphics ? 'graphics screen, 320 by 200, its text in 25 rows of 40' : 'text screen, 80 by 25';
      if (!cursor) return kind;
      return kind + '; ' + (cursor.shown ? `cursor at row ${cursor.row}, column ${cursor.col}` : 'cursor hidden');
    };

    // What a row says: on the graphics screen without the cells of drawing
    // that no character matches.
    const spoken = (row) => (graphics ? row.replace(/\?/g, ' ') : row).replace(/\s+/g, ' ').trim();

    // What is new in `now` since `before`: what was added at its end, or
    // else the whole row; never the columns in `skip`.
    function phrase(before, now, skip) {
      const blank = (row) => [...row].map((ch, c) => (skip.has(c) ? ' ' : ch)).join('');
      before = blank(before);
      now = blank(now);
      let i = 0;
      while (i < now.length && now[i] === before[i]) i++;
      return spoken(before.slice(i)) === '' ? spoken(now.slice(i)) : spoken(now);
    }

    function say(lines) {
      if (!lines.length) return;
      lastSaidAt = performance.now();
      const text = lines.join('\n');
      log.push({ ms: Math.round(lastSaidAt), text });
      region.replaceChildren(...lines.map((l) => {
        const p = document.createElement('p');
        p.textContent = l;
        return p;
      }));
    }

    function takeTyped(match) {
      const i = typed.slice(0, kLookAhead).findIndex(match);
      if (i < 0) return false;
      typed.splice(0, i + 1);
      return true;
    }

    // Whether `before` became `now` by the echo of typed characters (or of
    // Backspace); the typed ones are used up, and the echo counts as heard.
    function echo(r, before, now) {
      let p = 0;
      while (p < now.length && now[p] === before[p]) p++;
      let s = 0;
      while (s < now.length - p && s < before.length - p && now[now.length - 1 - s] === before[before.length - 1 - s]) s++;
      const added = now.slice(p, now.length - s), gone = before.slice(p, before.length - s);
      for (let c = p; c < now.length - s; c++) echoed[r].delete(c);
      if (gone.trim() === '' && added.trim() !== '') {
        // The typed characters it begins with are their echo; what follows
        // them (the program's answer, written at once) is not.
        let k = 0;
        while (k < added.length && takeTyped((t) => t.ch !== undefined && t.ch.toLowerCase() === added[k].toLowerCase())) k++;
        for (let c = p; c < p + k; c++) echoed[r].add(c);
        if (k < added.trimEnd().length) return false;
      } else if (added.trim() === '' && gone.trim() !== '') {
        const saved = typed.slice();
        if (![...gone.trim()].every(() => takeTyped((t) => t.bs))) {
          typed = saved;
          return false;
        }
      } else {
        return false;
      }
      if (heard[r].length === before.length) heard[r] = heard[r].slice(0, p) + added + heard[r].slice(before.length - s);
      return true;
    }

    function schedule(ms) {
      if (!speaking || timer) return;
      timer = setTimeout(() => { timer = 0; tick(); }, Math.max(0, ms));
    }

    function tick() {
      const now = performance.now();
      if (now - lastSaidAt < kGapMs) return schedule(lastSaidAt + kGapMs - now);
      const lines = [];
      let next = Infinity;
      waiting = false;
      for (let r = 0; r < kRows; r++) {
        if (text[r] === heard[r] || busy[r]) continue;
        const wait = toStand(r, now);
        if (wait > 0) {
          waiting = true;
          next = Math.min(next, wait);
          continue;
        }
        said[r] = said[r].filter((t) => now - t < kRateWindowMs);
        if (!answer[r] && said[r].length >= kRateSaid) {
          busy[r] = true;
          continue;
        }
        const line = phrase(heard[r], text[r], echoed[r]);
        heard[r] = text[r];
        echoed[r].clear();
        said[r].push(now);
        if (line) lines.push(line);
      }
      say(lines);
      if (next < Infinity) schedule(next);
    }

    // The module's text: 25 rows, then the cursor's line (column, row,
    // shown or hidden, scan lines); `tick`: the emulated time of its picture.
    function update(all, isGraphics, tick) {
      const lines = all.split('\n');
      const rows = lines.slice(0, kRows);
      const [col, row, shown] = (lines[kRows] || '').split(' ');
      const now = performance.now();
      if (isGraphics !== graphics) {
        graphics = isGraphics;
        if (speaking) say([graphics ? 'graphics screen, 320 by 200' : 'text screen']);
      }
      typed = typed.filter((t) => now - t.at < kTypedMs);
      for (let r = 0; r < kRows; r++) {
        const before = text[r], after = rows[r] || '';
        if (after === before) continue;
        items[r].textContent = after;
        if (!speaking || echo(r, before, after)) continue;
        answer[r] = now - lastKeyAt < kAnswerMs;
        if (answer[r]) {
          busy[r] = false;
        } else if (now - changedAt[r] >= kSettleMs && tick - changedTick[r] >= kSettleMs) {
          // A change of its own to a row that stood still (not one drawn
          // bit by bit).
          own[r] = own[r].filter((t) => now - t < kOwnWindowMs);
          own[r].push(now);
          if (own[r].length >= kOwnChanges) busy[r] = true;
        }
        changedAt[r] = now;
        changedTick[r] = tick;
      }
      text = rows.concat(Array(Math.max(0, kRows - rows.length)).fill(''));
      if (!speaking) heard.splice(0, kRows, ...text);
      cursor = col ? { col: Number(col), row: Number(row), shown: shown === 'shown' } : null;
      for (let r = 0; r < kRows; r++) {
        if (cursor && cursor.shown && r === cursor.row - 1) items[r].setAttribute('aria-current', 'true');
        else items[r].removeAttribute('aria-current');
      }
      info.textContent = describe();
      schedule(0);
    }

    // A key the user typed: a character (or Backspace) waits to be seen in
    // its echo; any key makes what follows an answer.
    function typedKey(name) {
      const at = performance.now();
      lastKeyAt = at;
      if ([...name].length === 1) typed.push({ ch: name, at });
      else if (name === 'BS') typed.push({ bs: true, at });
      else if (name === 'Space') typed.push({ ch: ' ', at });
    }

    // The whole screen, said now; every row counts as heard.
    function readAll() {
      const lines = [describe(), ...text.map(spoken).filter(Boolean)];
      for (let r = 0; r < kRows; r++) {
        heard[r] = text[r];
        echoed[r].clear();
        busy[r] = false;
        own[r] = [];
        said[r] = [];
      }
      // Said again even when it is the same as the last thing said.
      region.replaceChildren();
      setTimeout(() => say(lines), 50);
    }

    // Where the program is in emulated time as it gives the page its turn
    // ({at, until, speed}, as above): a row waiting on it may be said now.
    function programAt(now) {
      program = { ...now, since: performance.now() };
      if (waiting) schedule(0);
    }

    // The program goes no further until it gives the page its turn again
    // (a paused recording holds it), or for good (it has ended): what it
    // left stands still.
    function stands() {
      programAt({ at: Infinity, until: Infinity, speed: 1 });
    }

    // A new run: its first screen answers its start.
    function reset() {
      typed = [];
      lastKeyAt = performance.now();
      program = { at: 0, until: 0, since: lastKeyAt, speed: 1 };
      changedTick.fill(-Infinity);
      for (let r = 0; r < kRows; r++) {
        busy[r] = false;
        own[r] = [];
        said[r] = [];
      }
    }

    function setSpeaking(on) {
      speaking = on;
      heard.splice(0, kRows, ...text);
      for (const e of echoed) e.clear();
      if (!on) {
        clearTimeout(timer);
        timer = 0;
        region.replaceChildren();
      }
    }

    return {
      update, typedKey, readAll, setSpeaking, reset, programAt, stands,
      // The 25 rows as --screen-text writes them.
      copy: () => text.join('\n') + '\n',
    };
  }

  return { create };
})();
