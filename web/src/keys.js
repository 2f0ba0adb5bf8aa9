// Keys for the PC from the host's keyboard, the pad on the screen and the
// system's soft keyboard. Each key is named as the key script spells it
// ("Enter", "F9", "Ctrl-End", or the character typed); the module turns the
// name into the BIOS pair (pc89_web_key), so the page has no scan codes.
'use strict';
const PcKeys = (() => {
  // Key names that the key script spells otherwise.
  const RENAMED = {
    Escape: 'Esc', Backspace: 'BS', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del',
  };
  const SAME = /^(Enter|Tab|Home|End|F[1-9]|F1[0-2])$/;
  // The physical keys, by what their place types on a US keyboard, which
  // gives the scan code; the keypad's are its cursor keys'.
  const PLACES = {
    Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Semicolon: ';', Quote: "'", Backquote: '`',
    Backslash: '\\', Comma: ',', Period: '.', Slash: '/', Space: ' ', NumpadEnter: 'Enter',
    Numpad0: 'Ins', Numpad1: 'End', Numpad2: 'Down', Numpad3: 'PgDn', Numpad4: 'Left', Numpad6: 'Right',
    Numpad7: 'Home', Numpad8: 'Up', Numpad9: 'PgUp', NumpadDecimal: 'Del',
  };
  const SHIFT = 1, CTRL = 2, ALT = 4;

  function place(code) {
    if (/^Key[A-Z]$/.test(code)) return code[3].toLowerCase();
    if (/^Digit\d$/.test(code)) return code[5];
    return PLACES[code] || '';
  }

  // 'break', {name, physical, mods}, or null for a key the PC would not see.
  function fromEvent(e) {
    const altGr = e.getModifierState && e.getModifierState('AltGraph');
    const ctrl = e.ctrlKey && !altGr, alt = e.altKey && !altGr;
    if (ctrl && (e.code === 'KeyC' || e.key === 'c' || e.key === 'C' || e.code === 'Pause' || e.key === 'Cancel'))
      return 'break';
    let name = RENAMED[e.key] || (SAME.test(e.key) ? e.key : null);
    if (!name) {
      if ([...e.key].length !== 1) return null;  // modifiers, dead keys, media keys
      name = e.key;
    }
    return { name, physical: place(e.code), mods: (e.shiftKey ? SHIFT : 0) | (ctrl ? CTRL : 0) | (alt ? ALT : 0) };
  }

  // ---- the pad: a button for each key the program answers.
  // A held key repeats as the PC's keyboard does: after half a second, 10.9 a second.
  const kRepeatDelayMs = 500, kRepeatMs = 92;
  const GLYPHS = { BS: '⌫', Enter: '↵', Left: '←', Right: '→', Up: '↑', Down: '↓' };

  function padButton(name, hint, send) {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.key = name;
    if (GLYPHS[name]) {
      const g = document.createElement('span');
      g.className = 'glyph';
      g.setAttribute('aria-hidden', 'true');
      g.textContent = GLYPHS[name];
      b.append(g);
    }
    // The visible label is the key's name as the key script spells it, so
    // screen readers and tests find it by that name.
    const label = document.createElement('span');
    label.textContent = name;
    b.append(label);
    if (hint) b.title = hint;
    if (name.length > 1) b.classList.add('named');

    let timer = 0, byPointer = false;
    const stop = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = 0;
      b.classList.remove('down');
    };
    b.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();  // keeps the focus (and the soft keyboard) where it is
      byPointer = true;
      if (b.setPointerCapture) b.setPointerCapture(e.pointerId);
      stop();
      b.classList.add('down');
      send({ name }, e.timeStamp);
      timer = setTimeout(() => { timer = setInterval(() => send({ name }), kRepeatMs); }, kRepeatDelayMs);
    });
    b.addEventListener('pointerup', stop);
    b.addEventListener('lostpointercapture', stop);
    b.addEventListener('pointercancel', () => { stop(); byPointer = false; });
    // A click without a pointer before it: the keyboard, or a screen reader.
    b.addEventListener('click', () => {
      if (byPointer) byPointer = false;
      else send({ name });
    });
    b.addEventListener('contextmenu', (e) => e.preventDefault());
    return b;
  }

  // `layout`: names by rows, "/" between rows; `hints`: "name:what it does; ...".
  function buildPad(pad, layout, hints, send) {
    const hint = {};
    for (const h of (hints || '').split(';')) {
      const i = h.indexOf(':');
      if (i > 0) hint[h.slice(0, i).trim()] = h.slice(i + 1).trim();
    }
    pad.replaceChildren();
    for (const row of layout.split('/')) {
      const r = document.createElement('div');
      r.className = 'row';
      for (const name of row.trim().split(/\s+/)) r.append(padButton(name, hint[name], send));
      pad.append(r);
    }
  }

  // ---- the soft keyboard: a text field whose characters go to the program
  // as they are typed. A word being composed reaches it letter by letter, and
  // what the keyboard takes back goes as Backspace.
  function softKeyboard(button, input, send) {
    let sent = '';
    const reset = () => { input.value = ''; sent = ''; };
    button.addEventListener('click', () => {
      input.hidden = false;
      reset();
      input.focus();
    });
    input.addEventListener('input', (e) => {
      const now = [...input.value], before = [...sent];
      let same = 0;
      while (same < now.length && same < before.length && now[same] === before[same]) same++;
      for (let i = before.length; i > same; i--) send({ name: 'BS' }, e.timeStamp);
      for (const ch of now.slice(same)) send({ name: ch === '\n' ? 'Enter' : ch }, e.timeStamp);
      sent = input.value;
      if (!e.isComposing) reset();
    });
    input.addEventListener('compositionend', reset);
    input.addEventListener('blur', () => { input.hidden = true; });
  }

  return { fromEvent, buildPad, softKeyboard };
})();
