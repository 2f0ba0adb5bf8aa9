// The page around the WebAssembly module: the program list, the screen, the
// keys, the speaker and the buttons. The module pulls keys and pushes frames
// and tone changes through the Module.pc89* functions below.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const programName = params.get('program');

  // State that tests and curious users can read.
  const pc89 = (window.pc89 = {
    program: programName,
    exitCode: null,
    tones: [],
    error: null,
    frames: 0,
    nativeWidth: 0,
    nativeHeight: 0,
    firstFrameMs: null,
    keyLatencies: [],
    audio: 'off',
    sound: true,
  });

  const $ = (id) => document.getElementById(id);

  // Fetch and compile the module at once, while the rest of the page loads;
  // a run again reuses the compiled module.
  const wasmUrl = 'pc89.wasm?v=@VERSION@';
  const compiled = (async () => {
    const response = await fetch(wasmUrl);
    if (!response.ok) throw new Error('cannot load pc89.wasm (' + response.status + ')');
    if (WebAssembly.compileStreaming && (response.headers.get('Content-Type') || '').startsWith('application/wasm'))
      return WebAssembly.compileStreaming(response);
    return WebAssembly.compile(await response.arrayBuffer());
  })();

  function showError(text) {
    pc89.error = pc89.error ? pc89.error + '\n' + text : text;
    const status = $('status');
    status.textContent = text;
    status.className = 'error';
  }

  function fail(e) {
    const msg = String(e && e.message ? e.message : e);
    showError(location.protocol === 'file:'
      ? 'This page must be served over http (make serve-web, or any static web host): ' + msg
      : msg);
  }

  // ---- keys: KeyboardEvent.code gives the physical key (the scan code),
  // KeyboardEvent.key the character (to CP437), so any layout types right.
  const SCAN = {};
  const row = (codes, first) => codes.split(' ').forEach((c, i) => { SCAN[c] = first + i; });
  row('Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0 Minus Equal', 2);
  row('KeyQ KeyW KeyE KeyR KeyT KeyY KeyU KeyI KeyO KeyP BracketLeft BracketRight', 16);
  row('KeyA KeyS KeyD KeyF KeyG KeyH KeyJ KeyK KeyL Semicolon Quote Backquote', 30);
  row('Backslash KeyZ KeyX KeyC KeyV KeyB KeyN KeyM Comma Period Slash', 43);
  row('Numpad7 Numpad8 Numpad9 NumpadSubtract Numpad4 Numpad5 Numpad6 NumpadAdd Numpad1 Numpad2 Numpad3 Numpad0 NumpadDecimal', 71);
  Object.assign(SCAN, { Space: 57, NumpadMultiply: 55, NumpadDivide: 53, IntlBackslash: 86, IntlRo: 115, IntlYen: 125 });

  // Keys that carry no character: [character, scan] plain, with Ctrl, with Shift.
  const NAMED = {
    Escape: [[27, 1]], Backspace: [[8, 14], [127, 14]], Tab: [[9, 15], null, [0, 15]], Enter: [[13, 28], [10, 28]],
    ArrowUp: [[0, 72], [0, 141]], ArrowDown: [[0, 80], [0, 145]], ArrowLeft: [[0, 75], [0, 115]],
    ArrowRight: [[0, 77], [0, 116]], Home: [[0, 71], [0, 119]], End: [[0, 79], [0, 117]],
    PageUp: [[0, 73], [0, 132]], PageDown: [[0, 81], [0, 118]], Insert: [[0, 82], [0, 146]], Delete: [[0, 83], [0, 147]],
    F11: [[0, 133], [0, 137], [0, 135]], F12: [[0, 134], [0, 138], [0, 136]],
  };
  for (let i = 1; i <= 10; i++) NAMED['F' + i] = [[0, 58 + i], [0, 93 + i], [0, 83 + i]];

  const CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  function cp437(ch) {
    const u = ch.codePointAt(0);
    if (u >= 32 && u < 127) return u;
    const i = CP437_HIGH.indexOf(ch);
    return i >= 0 ? 128 + i : -1;
  }

  // 'break', [character, scan], or null for a key the PC would not see.
  function pcKey(e) {
    const ctrl = e.ctrlKey && !e.getModifierState('AltGraph');
    const alt = e.altKey && !e.getModifierState('AltGraph');
    if (ctrl && (e.code === 'KeyC' || e.key === 'c' || e.key === 'C' || e.code === 'Pause' || e.key === 'Cancel'))
      return 'break';
    const named = NAMED[e.key];
    if (named) {
      const k = (ctrl && named[1]) || (e.shiftKey && named[2]) || named[0];
      return k ? k.slice() : null;
    }
    if ([...e.key].length !== 1) return null;  // modifiers, dead keys, media keys
    const scan = SCAN[e.code] || 0;
    if (alt && !ctrl) {
      if (/^Digit\d$/.test(e.code)) return [0, 120 + ((+e.code[5] + 9) % 10)];
      if (e.code === 'Minus') return [0, 130];
      if (e.code === 'Equal') return [0, 131];
      return /^Key[A-Z]$/.test(e.code) ? [0, scan] : null;
    }
    if (ctrl) {
      const c = e.key.toUpperCase().charCodeAt(0);
      return c >= 64 && c <= 95 ? [c - 64, scan] : null;
    }
    const ch = cp437(e.key);
    return ch < 0 ? null : [ch, scan];
  }

  // For tests: what a key event (or a look-alike object) gives the PC.
  pc89.keyFor = (e) => pcKey({ key: '', code: '', ctrlKey: false, altKey: false, shiftKey: false,
    getModifierState: () => false, ...e });

  // The key queue: the module takes one key at a time as the BIOS has room.
  const keys = [];
  let breakPending = false;
  let sleeper = null;
  let keyShownFrom = null;  // the time of the oldest key not yet on a frame

  function wake(isKey) {
    if (sleeper && (sleeper.onKey || !isKey)) sleeper.wake();
  }

  function ctrlBreak() {
    breakPending = true;
    keys.length = 0;
    wake(false);
  }

  // Browsers let sound start only after a key or a click. Opening the sound
  // device can take tens of milliseconds, so it waits until the frame that
  // answers the key has been shown.
  let audioAsked = false;
  function askAudio() {
    if (audioAsked) return startAudio();
    audioAsked = true;
    requestAnimationFrame(() => setTimeout(startAudio, 0));
  }

  document.addEventListener('keydown', (e) => {
    // Once the program has ended, keys are the page's again (Enter on Run again).
    if (!running || e.metaKey) return;
    const k = pcKey(e);
    if (k) {
      e.preventDefault();
      if (k === 'break') ctrlBreak();
      else {
        keys.push({ key: k[0] | (k[1] << 8), at: e.timeStamp });
        wake(true);
      }
    }
    askAudio();
  });
  document.addEventListener('pointerdown', askAudio);

  // ---- the screen: the native raster, prescaled by whole pixels into the
  // canvas, which the browser then smooths to its 4:3 place on the page, so
  // no row or column looks doubled and the scaling costs the page nothing.
  const canvas = $('screen');
  const ctx = canvas.getContext('2d', { alpha: false });
  const native = document.createElement('canvas');
  const nativeCtx = native.getContext('2d');
  let image = null;
  let device = { w: 640, h: 480 };  // the canvas's place in device pixels

  function layout() {
    const stage = $('stage');
    const full = document.fullscreenElement === stage;
    const availW = full ? window.innerWidth : Math.min(window.innerWidth - 32, 1280);
    const availH = full ? window.innerHeight : window.innerHeight - stage.getBoundingClientRect().top - 16;
    const w = Math.max(320, Math.floor(Math.min(availW, availH * 4 / 3)));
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

  // ---- the speaker: a square wave at the PC's frequency, each start and
  // stop ramped over 1.5 ms so that it does not click.
  let soundOn = params.get('mute') !== '1';
  let audio = null;
  let tone = { hz: 0, actual: 0 };
  const kVolume = 0.12, kRamp = 0.0015;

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
      audio = { ctx, osc, gain, sounding: false };
      ctx.onstatechange = () => { pc89.audio = ctx.state; };
      pc89.audio = ctx.state;
      applyTone();
    } catch (e) {
      console.warn('no sound:', e);
    }
  }

  function applyTone() {
    if (!audio) return;
    const t = audio.ctx.currentTime;
    const g = audio.gain.gain;
    const on = soundOn && tone.hz > 0;
    g.cancelScheduledValues(t);
    g.setValueAtTime(g.value, t);
    if (on) audio.osc.frequency.setValueAtTime(tone.actual, t);
    g.linearRampToValueAtTime(on ? kVolume : 0, t + kRamp);
  }

  function setSound(on) {
    soundOn = pc89.sound = on;
    const b = $('sound');
    b.textContent = on ? 'Sound: on' : 'Sound: off';
    b.setAttribute('aria-pressed', String(on));
    applyTone();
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
        $('break').disabled = true;
        fail('the program failed: ' + what);
        $('again').hidden = false;
      },
      instantiateWasm(imports, receive) {
        compiled.then((m) => WebAssembly.instantiate(m, imports).then((inst) => receive(inst, m))).catch(fail);
        return {};
      },
      pc89Frame: frame,
      pc89TakeKey() {
        if (breakPending) {
          breakPending = false;
          return 0x10000;
        }
        const k = keys.shift();
        if (!k) return -1;
        if (keyShownFrom === null) keyShownFrom = k.at;
        return k.key;
      },
      pc89Tone(ms, hz, actual) {
        pc89.tones.push([ms, hz]);
        tone = { hz, actual };
        applyTone();
      },
      pc89Sleep(ms, onKey, wakeUp) {
        let done = false;
        const finish = () => {
          if (done) return;
          done = true;
          clearTimeout(timer);
          sleeper = null;
          wakeUp();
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
      pc89Program: addProgram,
      pc89Ended: ended,
    };
  }

  function ended(code) {
    running = false;
    $('break').disabled = true;
    pc89.exitCode = code;
    const status = $('status');
    if (!pc89.error) {
      status.textContent = 'ended with exit code ' + code;
      status.className = '';
    }
    $('again').hidden = false;
    $('again').focus();
  }

  function run() {
    pc89.exitCode = null;
    pc89.error = null;
    pc89.tones = [];
    keys.length = 0;
    breakPending = false;
    $('again').hidden = true;
    $('status').textContent = 'running';
    $('status').className = '';
    const args = [];
    const speed = params.get('speed'), seed = params.get('seed');
    if (speed) args.push('--speed', speed);
    if (seed) args.push('--seed', seed);
    args.push(programName);
    // The object handed in becomes the module itself (HEAPU8 appears on it).
    instance = hooks(args);
    running = true;
    $('break').disabled = false;
    Pc89Module(instance).catch(fail);
  }

  function addProgram(name, what) {
    const li = document.createElement('li');
    const a = document.createElement('a');
    a.href = '?program=' + encodeURIComponent(name);
    a.textContent = name;
    li.append(a, document.createTextNode(what));
    $('programs').append(li);
  }

  function noFocus(button, action) {
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', (e) => { action(e); button.blur(); });
  }

  function start() {
    if (typeof Pc89Module !== 'function') return fail('cannot load pc89.js');
    noFocus($('sound'), () => { askAudio(); setSound(!soundOn); });
    setSound(soundOn);
    if (!programName) {
      document.title = 'pc89: the programs';
      $('menu').hidden = false;
      for (const id of ['break', 'sound', 'full']) $(id).hidden = true;
      Pc89Module(hooks([])).catch(fail);
      return;
    }
    document.title = 'pc89: ' + programName;
    $('title').textContent = programName;
    $('stage').hidden = false;
    noFocus($('break'), ctrlBreak);
    noFocus($('full'), () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else $('stage').requestFullscreen().catch((e) => console.warn(e));
    });
    $('again').addEventListener('click', () => { $('again').blur(); run(); });
    document.addEventListener('fullscreenchange', layout);
    window.addEventListener('resize', layout);
    layout();
    run();
  }

  window.addEventListener('DOMContentLoaded', () => {
    // pc89.js is a deferred script: it has run by now, or failed to load.
    try {
      start();
    } catch (e) {
      fail(e);
    }
  });
})();
