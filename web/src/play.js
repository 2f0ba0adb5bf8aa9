// Playing a recording in the page, and a run as a link. The recording (a
// timed key script, as Record saves it) is read by the module's own key
// script reader; this side holds it, pauses it, sets its speed and hands the
// keys over. A link holds the program and the whole script in its fragment
// (after the #, which browsers never send to a server), deflated and in
// base64url.
'use strict';
const PcPlay = (() => {
  const kMostLinkChars = 8000;
  const kHeader = 'pc89 run';
  const SPEEDS = [0.25, 0.5, 1, 2, 4, 8, 16];

  const toBase64Url = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  };
  const fromBase64Url = (text) => {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('not base64url');
    const s = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - text.length % 4) % 4));
    return Uint8Array.from(s, (c) => c.charCodeAt(0));
  };

  // Bytes through a compression stream; a stream that fails (a cut link)
  // rejects here, once.
  async function through(stream, bytes) {
    const writer = stream.writable.getWriter();
    for (const done of [writer.write(bytes), writer.close(), writer.closed, writer.ready]) done.catch(() => {});
    const reader = stream.readable.getReader(), parts = [];
    for (let r = await reader.read(); !r.done; r = await reader.read()) parts.push(r.value);
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  // The address that plays `script` of `program`: {link} or {error}.
  async function makeLink(program, script, base) {
    const bytes = new TextEncoder().encode(`${kHeader}\n${program}\n${script}`);
    const link = base + '#play=' + toBase64Url(await through(new CompressionStream('deflate'), bytes));
    if (link.length > kMostLinkChars)
      return { error: `this run is too long for a link (${link.length} characters, at most 8,000): save it with Record and send the file, which Play opens` };
    return { link };
  }

  // The run a link (`href`) holds in its fragment: {program, script}, null
  // for no run, or {error} in one line.
  async function readLink(href) {
    const at = href.indexOf('#play=');
    if (at < 0) return null;
    const data = href.slice(at + 6);
    const cut = { error: 'this link is cut or damaged, so its run cannot be played: ask for the link again, or for the recording file (Play opens it)' };
    if (href.length > kMostLinkChars)
      return { error: 'this link is longer than 8,000 characters: ask for the recording file instead, and open it with Play' };
    let text;
    try {
      text = new TextDecoder('utf-8', { fatal: true }).decode(await through(new DecompressionStream('deflate'), fromBase64Url(data)));
    } catch {
      return cut;
    }
    const first = text.indexOf('\n'), second = text.indexOf('\n', first + 1);
    if (first < 0 || second < 0 || text.slice(0, first) !== kHeader) return cut;
    return { program: text.slice(first + 1, second), script: text.slice(second + 1) };
  }

  // The state of a recording being played, and the pad that drives it:
  // `els` the pad's elements, `wake` wakes the module's sleep.
  function player(script, els, wake) {
    const p = {
      script, bytes: new TextEncoder().encode(script),
      lengthMs: 0, atMs: 0, speed: 1, paused: false, taken: false, ended: false, loaded: false,
      retime: false,  // the clock to be set again from now (a new speed, a pause ended)
      held: null,     // the module's wake-up, held while paused
    };
    const speedText = (s) => (s < 1 ? `1/${1 / s}` : String(s)) + '×';
    const seconds = (ms) => (ms / 1000).toFixed(1) + ' s';
    let shownAt = 0;
    p.show = (force) => {
      const now = performance.now();
      if (!force && now - shownAt < 250) return;
      shownAt = now;
      els.time.textContent = p.taken ? 'taken over: the keys are yours'
        : p.ended ? 'the recording has ended: the keys are yours'
        : `${p.paused ? 'paused' : 'playing'}: ${seconds(p.atMs)} of ${seconds(p.lengthMs)} at ${speedText(p.speed)}`;
      els.pause.textContent = p.paused ? 'Play' : 'Pause';
      els.pause.setAttribute('aria-pressed', String(p.paused));
      const done = p.taken || p.ended;
      for (const b of [els.pause, els.slower, els.faster, els.take]) b.disabled = done;
      if (!done) {
        els.slower.disabled = p.speed === SPEEDS[0];
        els.faster.disabled = p.speed === SPEEDS.at(-1);
      }
    };
    const retime = () => {
      p.retime = true;
      wake();
    };
    p.setPaused = (on) => {
      p.paused = on;
      if (!on) {
        p.retime = true;
        const held = p.held;
        p.held = null;
        if (held) held();
      }
      p.show(true);
    };
    p.step = (by) => {
      p.speed = SPEEDS[Math.max(0, Math.min(SPEEDS.length - 1, SPEEDS.indexOf(p.speed) + by))];
      retime();
      p.show(true);
    };
    p.takeOver = () => {
      p.taken = true;
      if (p.paused) p.setPaused(false);
      wake();
      p.show(true);
    };
    p.hooks = {
      pc89PlaySize: () => p.bytes.length,
      pc89PlayCopy: (to) => p.module.HEAPU8.set(p.bytes, to),
      pc89PlayLength: (ms) => { p.lengthMs = ms; p.loaded = true; p.show(true); },
      pc89PlayAt: (ms) => { p.atMs = ms; p.show(false); },
      pc89PlayEnd: () => { p.ended = true; p.show(true); },
      pc89PlayTaken: () => p.taken,
      pc89PlaySpeed: () => {
        if (!p.retime) return 0;
        p.retime = false;
        return p.speed;
      },
    };
    return p;
  }

  // No recording: the module asks and is told so.
  const NONE = {
    pc89PlaySize: () => -1, pc89PlayCopy() {}, pc89PlayLength() {}, pc89PlayAt() {}, pc89PlayEnd() {},
    pc89PlayTaken: () => false, pc89PlaySpeed: () => 0,
  };

  return { makeLink, readLink, player, NONE };
})();
