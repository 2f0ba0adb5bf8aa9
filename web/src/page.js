// The page around the WebAssembly module: the program list and each
// program's help, the screen, the keys, the speaker, the buttons and the
// offline copy. The module pulls keys and pushes frames and tone changes
// through the Module.pc89* functions below.
'use strict';
(function () {
  // A script before this one was refused: index.html says which.
  if (window.pc89Refused && window.pc89Refused.length) return;
  const params = new URLSearchParams(location.search);
  // A shared run's link names its own program (PcPlay.readLink).
  let programName = params.get('program') || null;
  // Only for the waits the help tells of: the module itself checks the option.
  const speed = Number(params.get('speed')) > 0 ? Number(params.get('speed')) : 1;

  // State that tests and curious users can read.
  const pc89 = (window.pc89 = {
    build: '@VERSION@',
    program: programName,
    exitCode: null,
    tones: [],
    scheduled: [],
    error: null,
    frames: 0,
    nativeWidth: 0,
    nativeHeight: 0,
    firstFrameMs: null,
    keyLatencies: [],
    audio: 'off',
    sound: true,
    offline: false,  // this build is stored for use without a network
    spoken: [],      // what the live region said: {ms, text}
    blink: true,     // blinking characters and the cursor blink on the canvas
    reader: false,   // the Screen reader switch
  });

  const $ = (id) => document.getElementById(id);

  // Fetch and compile the module at once, while the rest of the page loads;
  // a run again reuses the compiled module. The hash is this build's, so a
  // module of another build is refused rather than run with this page.
  const wasmUrl = 'pc89.wasm?v=@VERSION@';
  const compiled = (async () => {
    let response;
    try {
      response = await fetch(wasmUrl, { integrity: '@SRI:pc89.wasm@' });
    } catch (e) {
      // A refused hash and a lost network look alike here: asked again
      // without the check, the file answers only in the first case.
      const there = await fetch(wasmUrl, { cache: 'no-store' }).then((r) => r.ok, () => false);
      if (!there) throw e;
      throw new Error("pc89.wasm failed its integrity check: the server's copy is not this build's; reload the page, and if this stays, put the whole build (web/dist) on the server again");
    }
    if (!response.ok) throw new Error('cannot load pc89.wasm (' + response.status + ')');
    if (WebAssembly.compileStreaming && (response.headers.get('Content-Type') || '').startsWith('application/wasm'))
      return WebAssembly.compileStreaming(response);
    return WebAssembly.compile(await response.arrayBuffer());
  })();

  function setStatus(text, kind) {
    const status = $('status');
    status.textContent = text;
    status.className = kind || '';
  }

  function showError(text) {
    pc89.error = pc89.error ? pc89.error + '\n' + text : text;
    setStatus(text, 'error');
  }

  function fail(e) {
    const msg = String(e && e.message ? e.message : e);
    showError(location.protocol === 'file:'
      ? 'This page must be served over http (make serve-web, or any static web host): ' + msg
      : msg);
  }

  // ---- keys: the key queue. The module takes all that wait at each turn of
  // the program into the machine's keyboard; each is named (keys.js) and
  // becomes a BIOS pair only then.
  const keys = [];
  let breakPending = false;
  // The run's key recording, as the module writes it: a whole key script at
  // every moment, which pc89 --keys-file plays back.
  let recording = '';
  Object.defineProperty(pc89, 'recording', { get: () => recording });
  let sleeper = null;
  // The recording being played (PcPlay.player), or null.
  let play = null;
  Object.defineProperty(pc89, 'play', {
    get: () => play && (({ lengthMs, atMs, speed, paused, taken, ended }) => ({ lengthMs, atMs, speed, paused, taken, ended }))(play),
  });
  let keyShownFrom = null;  // the time of the oldest key not yet on a frame

  function wake(isKey) {
    if (sleeper && (sleeper.onKey || !isKey)) sleeper.wake();
  }

  function ctrlBreak() {
    breakPending = true;
    keys.length = 0;
    wake(false);
  }

  // character | scan << 8, or -1 for a key the PC has not. The names go on the
  // module's stack for the call (ccall would wait for a sleeping program).
  const utf8 = new TextEncoder();
  function mapKey(named) {
    const m = instance;
    const top = m.stackSave();
    try {
      const put = (text) => {
        const bytes = utf8.encode(text);
        const at = m.stackAlloc(bytes.length + 1);
        m.HEAPU8.set(bytes, at);
        m.HEAPU8[at + bytes.length] = 0;
        return at;
      };
      return m._pc89_web_key(put(named.name), put(named.physical || ''), named.mods || 0);
    } finally {
      m.stackRestore(top);
    }
  }

  function typeKey(named, at) {
    if (!running) return;
    if (play && !play.taken && !play.ended) return showNote('a recording is playing: Take over to type');
    keys.push({ named, at: at === undefined ? performance.now() : at });
    textView.typedKey(named.name);
    wake(true);
    if (named.name === 'Esc') noteEsc();
  }

  // For tests: what a key event (or a look-alike object) gives the PC.
  pc89.keyFor = (e) => {
    const k = PcKeys.fromEvent({ key: '', code: '', ctrlKey: false, altKey: false, shiftKey: false,
      getModifierState: () => false, ...e });
    if (!k || k === 'break') return k;
    const code = mapKey(k);
    return code < 0 ? null : [code & 0xFF, code >> 8];
  };

  // Browsers let sound start only after a key or a click. Opening the sound
  // device can take tens of milliseconds, so it waits until the frame that
  // answers the key has been shown.
  let audioAsked = false;
  function askAudio() {
    if (audioAsked) return startAudio();
    audioAsked = true;
    requestAnimationFrame(() => setTimeout(startAudio, 0));
  }

  // While the screen has the focus every key goes to the program but these
  // two, which no program answers (of the function keys they use F9 and F10):
  // F6 moves between the screen and the page's controls, as it moves between
  // the parts of a window in browsers and desktop programs; F8 reads the
  // screen aloud.
  const kLeaveKey = 'F6', kReadKey = 'F8';

  function toggleFocus() {
    if (document.activeElement !== canvas) {
      canvas.focus();
      return;
    }
    const inside = document.fullscreenElement || document;
    const first = [...inside.querySelectorAll('header .tools button, #side button, #side')]
      .find((b) => !b.disabled && b.getClientRects().length > 0);
    if (first) first.focus();
  }

  document.addEventListener('keydown', (e) => {
    // Once the program has ended, keys are the page's again (Enter on Run again).
    if (!running || e.metaKey) return;
    askAudio();
    const plain = !e.ctrlKey && !e.altKey && !e.shiftKey;
    if (plain && (e.key === kLeaveKey || e.key === kReadKey)) {
      e.preventDefault();
      if (e.key === kLeaveKey) toggleFocus();
      else readScreen();
      return;
    }
    const k = PcKeys.fromEvent(e);
    if (!k) return;
    if (k === 'break') {
      e.preventDefault();
      ctrlBreak();
      return;
    }
    // The page's controls keep their keys (Tab, Enter, Space); with the focus
    // nowhere, Tab goes to them too.
    const at = document.activeElement;
    if (at !== canvas && at !== $('type') && at && at !== document.body) return;
    if (k.name === 'Tab' && at !== canvas) return;
    e.preventDefault();
    typeKey(k, e.timeStamp);
  });
  document.addEventListener('pointerdown', askAudio);

  // Some programs look at the keys only now and then: while Esc waits to be
  // seen, the page says for how long it may.
  function noteEsc() {
    const help = helpFor(programName);
    if (!help || !help.dataset.esc) return;
    const s = Number(help.dataset.escWait) / speed;
    const shown = s >= 10 ? String(Math.round(s)) : String(Math.max(0.1, Math.round(s * 10) / 10));
    const text = help.dataset.esc.replace('{s}', shown + ' s');
    showNote(text);
  }

  // Beside the pad where there is one, so the header keeps its height.
  function showNote(text) {
    if ($('side').hidden) setStatus(text, 'note');
    else {
      $('note').textContent = text;
      $('note').hidden = false;
      layout();
    }
  }

  // ---- the screen: the native raster, prescaled by whole pixels into the
  // canvas, which the browser then smooths to its 4:3 place on the page, so
  // no row or column looks doubled and the scaling costs the page nothing.
  const canvas = $('screen');
  const textView = PcTextView.create({ list: $('rows'), info: $('screen-info'), region: $('spoken'), log: pc89.spoken });
  const ctx = canvas.getContext('2d', { alpha: false });
  const native = document.createElement('canvas');
  const nativeCtx = native.getContext('2d');
  let image = null;
  let device = { w: 640, h: 480 };  // the canvas's place in device pixels

  // In portrait the picture takes the whole width and the pad and the help go
  // under it; in landscape it takes the height and they go beside it.
  const kGap = 8, kSideMin = 280, kWidest = 1280;
  function layout() {
    const stage = $('stage');
    if (stage.hidden) return;
    const full = document.fullscreenElement === stage;
    const vw = full ? stage.clientWidth : document.documentElement.clientWidth;
    const vh = full ? stage.clientHeight : window.innerHeight;
    const top = full ? 0 : document.querySelector('header').offsetHeight;
    const side = $('side');
    side.hidden = $('pad-box').hidden && $('help').hidden && $('player').hidden;
    const landscape = vw > vh;
    stage.classList.toggle('landscape', landscape);
    stage.classList.toggle('portrait', !landscape);
    let w;
    if (landscape) {
      const availH = vh - top - 2 * kGap;
      w = Math.min(vw - 2 * kGap - (side.hidden ? 0 : kSideMin + kGap), availH * 4 / 3, full ? Infinity : kWidest);
      side.style.maxHeight = availH + 'px';
    } else {
      w = Math.min(full ? vw : stage.clientWidth, (vh - top) * 4 / 3);
      side.style.maxHeight = '';
    }
    w = Math.max(160, Math.floor(w));
    const h = Math.round(w * 3 / 4);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    const dpr = window.devicePixelRatio || 1;
    device = { w: Math.round(w * dpr), h: Math.round(h * dpr) };
    if (image) draw();
  }

  function draw() {
    const kx = Math.max(1, Math.ceil(device.w / native.width));
    const ky = Math.max(1, Math.ceil(device.h / native.height));
    if (canvas.width !== native.width * kx || canvas.height !== native.height * ky) {
      canvas.width = native.width * kx;
      canvas.height = native.height * ky;
    }
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(native, 0, 0, canvas.width, canvas.height);
  }

  function frame(ptr, width, height) {
    if (!image || image.width !== width || image.height !== height) {
      native.width = pc89.nativeWidth = width;
      native.height = pc89.nativeHeight = height;
      image = nativeCtx.createImageData(width, height);
    }
    image.data.set(instance.HEAPU8.subarray(ptr, ptr + width * height * 4));
    nativeCtx.putImageData(image, 0, 0);
    draw();
    const now = performance.now();
    if (pc89.frames++ === 0) pc89.firstFrameMs = Math.round(now);
    if (keyShownFrom !== null) {
      pc89.keyLatencies.push(Math.round(now - keyShownFrom));
      keyShownFrom = null;
    }
  }

  // ---- the speaker: a square wave at the PC's frequency. Each change sounds
  // at its own time: the module says when it is due on the host's clock, and
  // it is scheduled on the audio clock at that time plus a fixed latency, so
  // that a tone lasts as long as the program made it, whenever the page got
  // it. Starting from and falling to silence ramp over 1.5 ms: neither clicks.
  let soundOn = params.get('mute') !== '1';
  let audio = null;
  let tone = { hz: 0, actual: 0 };  // the latest change
  const kVolume = 0.12;
  // The sound device's timing, from the module (in seconds): latency, how far
  // the clocks may part before silence moves, and the ramp. Read once its
  // runtime is up; nothing sounds before then.
  let timing = null;

  function startAudio() {
    if (audio) {
      if (audio.ctx.state === 'suspended') audio.ctx.resume();
      return;
    }
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    try {
      const ctx = new AC();
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.type = 'square';
      gain.gain.value = 0;
      osc.connect(gain).connect(ctx.destination);
      osc.start();
      // offset: audio-clock seconds minus host seconds; latency: how much
      // later changes sound; level: where the scheduled gain ends;
      // silentFrom: when the last silence begins.
      audio = { ctx, osc, gain, offset: null, latency: 0, level: 0, silentFrom: 0 };
      ctx.onstatechange = () => { pc89.audio = ctx.state; };
      pc89.audio = ctx.state;
      if (soundOn && tone.hz > 0) toneAt(ctx.currentTime, tone.actual, kVolume);
    } catch (e) {
      console.warn('no sound:', e);
    }
  }

  // The audio clock's time of host time `ms` (performance.now()), plus the
  // latency beyond the context's own. The relation is kept steady, so that
  // tones keep their lengths, and is brought up to date only where a tone
  // starts after silence (by at most half that silence when it moves
  // earlier). A change whose time has passed sounds at once, and what follows
  // keeps its spacing.
  function audioTimeAt(ms, afterSilence) {
    const ctx = audio.ctx;
    const stamp = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
    const heard = stamp && stamp.performanceTime > 0 ? stamp.contextTime : ctx.currentTime;
    const now = heard - (stamp && stamp.performanceTime > 0 ? stamp.performanceTime : performance.now()) / 1000;
    if (audio.offset === null) {
      audio.offset = now;
      audio.latency = timing.latency + Math.max(0, ctx.currentTime - heard);
    }
    let at = ms / 1000 + audio.offset + audio.latency;
    if (afterSilence && Math.abs(now - audio.offset) > timing.tolerance) {
      const gap = at - audio.silentFrom;
      const moved = Math.max(at + now - audio.offset, audio.silentFrom + Math.max(gap / 2, Math.min(gap, timing.ramp)));
      audio.offset += moved - at;
      at = moved;
    }
    if (at < ctx.currentTime) {
      // Late: from now on with some room, so that the next change is not.
      const moved = ctx.currentTime + timing.ramp;
      audio.offset += moved - at;
      at = moved;
    }
    return at;
  }

  // From audio-clock time `at` on: `hz` at gain `level`, ramped from the last.
  function toneAt(at, hz, level) {
    const g = audio.gain.gain;
    if (hz > 0) audio.osc.frequency.setValueAtTime(hz, at);
    if (level === audio.level) return;
    g.setValueAtTime(audio.level, at);
    g.linearRampToValueAtTime(level, at + timing.ramp);
    if (level === 0) audio.silentFrom = at;
    audio.level = level;
  }

  function scheduleTone(dueMs) {
    if (!audio || !soundOn) return;
    const level = tone.hz > 0 ? kVolume : 0;
    const at = audioTimeAt(dueMs, level > 0 && audio.level === 0);
    pc89.scheduled.push([at, tone.hz]);
    toneAt(at, tone.actual, level);
  }

  // Whatever sounds or waits to sound ramps down now.
  function silenceNow() {
    if (!audio || !timing) return;
    const t = audio.ctx.currentTime;
    const g = audio.gain.gain;
    g.cancelScheduledValues(t);
    g.setValueAtTime(g.value, t);
    g.linearRampToValueAtTime(0, t + timing.ramp);
    audio.level = 0;
    audio.silentFrom = t;
  }

  function setSound(on) {
    soundOn = pc89.sound = on;
    const b = $('sound');
    b.textContent = on ? 'Sound: on' : 'Sound: off';
    b.setAttribute('aria-pressed', String(on));
    if (!on) silenceNow();
    else if (audio && tone.hz > 0) toneAt(audio.ctx.currentTime, tone.actual, kVolume);
  }

  const yieldChannel = new MessageChannel();

  // ---- the module's side of the calls.
  let instance = null;
  let running = false;

  function hooks(args) {
    return {
      arguments: args,
      print: (text) => console.log(text),
      printErr: (text) => { console.error(text); showError(text); },
      onAbort: (what) => {
        running = false;
        silenceNow();
        $('break').disabled = true;
        fail('the program failed: ' + what);
        $('again').hidden = false;
      },
      instantiateWasm(imports, receive) {
        compiled.then((m) => WebAssembly.instantiate(m, imports).then((inst) => receive(inst, m))).catch(fail);
        return {};
      },
      // `this`: the module (the menu's too, which is not `instance`).
      onRuntimeInitialized() {
        timing = timing || {
          latency: this._pc89_web_tone_latency(),
          tolerance: this._pc89_web_tone_tolerance(),
          ramp: this._pc89_web_tone_ramp(),
        };
      },
      pc89Frame: frame,
      pc89TakeKey() {
        if (breakPending) {
          breakPending = false;
          return 0x10000;
        }
        for (let k = keys.shift(); k; k = keys.shift()) {
          const code = mapKey(k.named);
          if (code < 0) continue;
          if (keyShownFrom === null) keyShownFrom = k.at;
          return code;
        }
        return -1;
      },
      pc89Tone(ms, hz, actual, dueInMs) {
        pc89.tones.push([ms, hz]);
        tone = { hz, actual };
        scheduleTone(performance.now() + dueInMs);
      },
      pc89Sleep(ms, onKey, wakeUp, programTime) {
        textView.programAt(programTime);
        let done = false;
        const release = () => {
          if (done) return;
          done = true;
          clearTimeout(timer);
          sleeper = null;
          wakeUp();
        };
        // A paused recording holds the module here until it plays on (the
        // pause button releases it); only Ctrl-Break goes through.
        const finish = () => {
          if (play && play.paused && !breakPending) {
            play.held = release;
            textView.stands();
          } else {
            release();
          }
        };
        // A turn of the page with no delay: timers are clamped to 4 ms.
        let timer = 0;
        if (ms > 0) timer = setTimeout(finish, Math.min(ms, 1e9));
        else {
          yieldChannel.port1.onmessage = finish;
          yieldChannel.port2.postMessage(0);
        }
        sleeper = { onKey: !!onKey, wake: () => Promise.resolve().then(finish) };
        if (breakPending || (onKey && keys.length)) sleeper.wake();
      },
      pc89Record(text) { recording += text; },
      pc89Text: (text, graphics, tick) => textView.update(text, !!graphics, tick),
      pc89Steady: () => !pc89.blink,
      pc89Program: addProgram,
      pc89Ended: ended,
      ...(play ? play.hooks : PcPlay.NONE),
    };
  }

  function ended(code) {
    running = false;
    textView.stands();
    if (restart) {
      // Ended to make way for a recording: it plays from the start.
      restart = false;
      setTimeout(run, 0);
      return;
    }
    if (play && !play.loaded) {
      // The recording was refused (the message says why): no pad for it.
      play = null;
      $('player').hidden = true;
      layout();
    }
    $('break').disabled = true;
    $('type').blur();
    pc89.exitCode = code;
    $('note').hidden = true;
    if (!pc89.error) setStatus('ended with exit code ' + code);
    $('again').hidden = $('stage').hidden;
    if (!$('stage').hidden) $('again').focus();
  }

  function run() {
    pc89.exitCode = null;
    pc89.error = null;
    pc89.tones = [];
    pc89.scheduled = [];
    keys.length = 0;
    breakPending = false;
    recording = '';
    $('again').hidden = true;
    setStatus('running');
    const args = [];
    const speedArg = params.get('speed'), seed = params.get('seed');
    if (speedArg) args.push('--speed', speedArg);
    if (seed) args.push('--seed', seed);
    // Always recorded, so that the Record button can save the session so far.
    args.push('--record-keys', 'page');
    // The name goes last: the module looks it up before it reads any option.
    args.push(programName);
    // A recording plays from its start at every run (Run again too).
    if (play) play = newPlayer(play.script);
    // The object handed in becomes the module itself (HEAPU8 appears on it).
    instance = hooks(args);
    if (play) play.module = instance;
    $('player').hidden = !play;
    layout();
    running = true;
    $('break').disabled = false;
    canvas.focus({ preventScroll: true });
    textView.reset();
    Pc89Module(instance).catch(fail);
  }

  // ---- playing a recording, and sharing a run by link.
  let restart = false;

  const newPlayer = (script) => PcPlay.player(script, {
    time: $('play-time'), pause: $('play-pause'), slower: $('slower'), faster: $('faster'), take: $('take-over'),
  }, () => wake(false));

  // A new run plays `script`; the program running ends first.
  function startPlay(script) {
    play = newPlayer(script);
    if (running) {
      restart = true;
      ctrlBreak();
    } else {
      run();
    }
  }

  function playPad() {
    noFocus($('play-open'), () => $('play-file').click());
    $('play-file').addEventListener('change', async () => {
      const file = $('play-file').files[0];
      $('play-file').value = '';
      if (file) startPlay(await file.text());
    });
    noFocus($('play-pause'), () => {
      if (!play) return;
      play.setPaused(!play.paused);
      // A sleep under way ends now, to be held.
      if (play.paused) wake(false);
    });
    noFocus($('slower'), () => play && play.step(-1));
    noFocus($('faster'), () => play && play.step(1));
    noFocus($('take-over'), () => {
      if (!play) return;
      play.takeOver();
      canvas.focus();
    });
    noFocus($('share'), async () => {
      const text = recording.endsWith('\n') ? recording : recording + '\n';
      const made = await PcPlay.makeLink(programName, text, location.href.replace(/[?#].*$/, ''));
      if (made.error) return showNote(made.error);
      pc89.shared = made.link;
      try {
        await navigator.clipboard.writeText(made.link);
        showNote('the link to this run is copied: it plays the run in the page, and what it holds is never sent to a server');
      } catch {
        showNote('the browser would not copy the link: it is in the address bar now, copy it from there');
        history.replaceState(null, '', made.link);
      }
    });
  }

  // The Record button: the session so far as a key script, downloaded.
  function saveRecording() {
    const text = recording.endsWith('\n') ? recording : recording + '\n';
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    a.download = programName + '.keys';
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  // ---- the menu, and the help beside each program and its picture.
  function helpFor(name) {
    const t = name && document.getElementById('help-' + name);
    return t && t.tagName === 'TEMPLATE' ? t : null;
  }

  function addProgram(name, what) {
    const li = document.createElement('li');
    const icon = document.createElement('img');
    icon.src = 'icon-' + encodeURIComponent(name) + '.png';
    icon.alt = '';
    icon.width = icon.height = 64;
    icon.onerror = () => icon.remove();
    const text = document.createElement('div');
    const a = document.createElement('a');
    a.href = '?program=' + encodeURIComponent(name);
    a.textContent = name;
    text.append(a, document.createTextNode(what));
    const help = helpFor(name);
    if (help) {
      const details = document.createElement('details');
      const summary = document.createElement('summary');
      summary.textContent = 'How to use it';
      details.append(summary, help.content.cloneNode(true), $('help-page').content.cloneNode(true));
      text.append(details);
    }
    li.append(icon, text);
    $('programs').append(li);
    // Asked for a program the module does not know: the menu under the message.
    if (programName) showMenu();
  }

  function showMenu() {
    document.title = 'pc89: the programs';
    $('licences').replaceChildren($('help-licences').content.cloneNode(true));
    $('menu').hidden = false;
    $('stage').hidden = true;
    for (const el of document.querySelectorAll('header .tools')) el.hidden = true;
  }

  // A button clicked leaves the focus where it was (on the screen, mostly);
  // one pressed from the keyboard keeps it.
  function noFocus(button, action) {
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', (e) => {
      action(e);
      if (e.detail) button.blur();
    });
  }

  function remembered(key, fallback) {
    try {
      const v = localStorage.getItem(key);
      return v === null ? fallback : v === '1';
    } catch {
      return fallback;
    }
  }

  // A switch, remembered for the next visit: `apply(on)` shows its state.
  function switchButton(button, key, initial, apply) {
    const set = (on) => {
      button.setAttribute('aria-pressed', String(on));
      apply(on);
    };
    noFocus(button, () => {
      const on = button.getAttribute('aria-pressed') !== 'true';
      set(on);
      try { localStorage.setItem(key, on ? '1' : '0'); } catch {}
    });
    set(initial);
  }

  // The screen as text, and the live region that says what changes.
  function readScreen() {
    textView.readAll();
  }

  async function copyScreen() {
    const text = textView.copy();
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      // No clipboard for the page (an old browser, or no permission): the rows selected for a copy by hand.
      const area = document.createElement('textarea');
      area.value = text;
      document.body.append(area);
      area.select();
      const ok = document.execCommand && document.execCommand('copy');
      area.remove();
      if (!ok) return showNote('the browser would not copy: select the rows of the text view and copy them');
    }
    showNote('the screen is copied: 25 rows of text');
  }

  function accessibility() {
    const reader = params.get('reader');
    switchButton($('reader'), 'pc89.reader', reader === '1' || (reader !== '0' && remembered('pc89.reader', false)), (on) => {
      pc89.reader = on;
      $('reader').textContent = on ? 'Screen reader: on' : 'Screen reader: off';
      textView.setSpeaking(on);
    });
    // Steady under reduced motion unless the switch says otherwise.
    const calm = window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)');
    switchButton($('blink'), 'pc89.blink', remembered('pc89.blink', !(calm && calm.matches)), (on) => {
      pc89.blink = on;
      $('blink').textContent = on ? 'Blink: on' : 'Blink: off';
      // The module draws the next frame as it is now shown.
      wake(false);
    });
    noFocus($('read'), readScreen);
    noFocus($('copy'), copyScreen);
  }

  // A button that shows or hides `box`, remembered for the next visit.
  function toggle(button, box, key, fallback) {
    const set = (on) => {
      box.hidden = !on;
      button.setAttribute('aria-pressed', String(on));
      layout();
    };
    noFocus(button, () => {
      const on = box.hidden;
      set(on);
      try { localStorage.setItem(key, on ? '1' : '0'); } catch {}
    });
    set(remembered(key, fallback));
  }

  function showProgram() {
    document.title = 'pc89: ' + programName;
    $('title').textContent = programName;
    $('stage').hidden = false;
    const help = helpFor(programName);
    if (help) {
      const heading = document.createElement('h2');
      heading.textContent = 'How to use ' + programName;
      $('help').replaceChildren(heading, help.content.cloneNode(true), $('help-page').content.cloneNode(true),
        $('help-licences').content.cloneNode(true));
      PcKeys.buildPad($('pad'), help.dataset.pad, help.dataset.hints, typeKey);
    }
    const touch = window.matchMedia && matchMedia('(pointer: coarse)').matches;
    toggle($('keys'), $('pad-box'), 'pc89.keys', touch);
    toggle($('help-button'), $('help'), 'pc89.help', true);
    PcKeys.softKeyboard($('soft'), $('type'), typeKey);
    noFocus($('break'), ctrlBreak);
    accessibility();
    playPad();
    noFocus($('record'), saveRecording);
    noFocus($('full'), () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else $('stage').requestFullscreen().catch((e) => console.warn(e));
    });
    $('again').addEventListener('click', () => { $('again').blur(); run(); });
    document.addEventListener('fullscreenchange', layout);
    window.addEventListener('resize', layout);
    if (window.ResizeObserver) {
      const watch = new ResizeObserver(() => layout());
      watch.observe($('stage'));
      watch.observe(document.querySelector('header'));
    }
    layout();
  }

  // ---- the offline copy: a service worker keeps this build's files.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    const workers = navigator.serviceWorker;
    workers.register('sw.js').catch((e) => console.warn('no offline copy:', e));
    // Stored when the worker in control holds this build (it takes control
    // only once it holds all of it).
    workers.addEventListener('message', (e) => {
      pc89.offline = !!e.data && e.data.build === pc89.build;
      $('offline-note').hidden = !pc89.offline;
    });
    const ask = () => { if (workers.controller) workers.controller.postMessage('build?'); };
    workers.addEventListener('controllerchange', ask);
    ask();
  }

  // Where the browser offers to install the page, the menu has a button for it.
  let installPrompt = null;
  window.addEventListener('beforeinstallprompt', (e) => {
    e.preventDefault();
    installPrompt = e;
    $('install').hidden = false;
  });

  async function start() {
    keepOffline();
    // Opened from the home screen already: no need to say how to put it there.
    if (window.matchMedia && matchMedia('(display-mode: standalone)').matches) $('install-note').hidden = true;
    $('install').addEventListener('click', () => {
      $('install').hidden = true;
      if (installPrompt) installPrompt.prompt();
      installPrompt = null;
    });
    if (typeof Pc89Module !== 'function') return fail('cannot load pc89.js');
    noFocus($('sound'), () => { askAudio(); setSound(!soundOn); });
    setSound(soundOn);
    // A shared run: the link names the program and holds the recording.
    const shared = await PcPlay.readLink(location.href);
    if (shared && shared.error) {
      showMenu();
      Pc89Module(hooks([])).catch(fail);
      return showError(shared.error);
    }
    if (shared) {
      programName = pc89.program = shared.program;
      play = newPlayer(shared.script);
    }
    if (!programName) {
      showMenu();
      Pc89Module(hooks([])).catch(fail);
      return;
    }
    showProgram();
    run();
  }

  window.addEventListener('DOMContentLoaded', () => {
    // pc89.js is a deferred script: it has run by now, or was refused.
    if (window.pc89Refused.length) return;
    start().catch(fail);
  });
})();
