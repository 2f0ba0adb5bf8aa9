#!/usr/bin/env python3
"""pc89 in every real terminal installed here, each under its own Xvfb (foot
under a headless Wayland compositor): a fixed session of the key-echo test
program in each, checked from screenshots and from the terminal's own
answers. It checks that every key of the table arrives (the program records
them), that the colours are the CGA's (or their nearest), that the graphics
screen shows and is centred, that a pixel picture is a whole multiple of the
PC's 320x240 and that after the end the title, the cursor style, the colours
and the meta key mode are as the user had them.

Usage: check_terminals.py BUILD_DIR [TERMINAL...]; prints a table and exits 1
if any installed terminal failed, 77 if none is installed.
"""
import glob
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "pc89-check"
# The multiplexers' server and session: this run's own, so that two runs never share one.
SESSION_NAME = "pc89check-%d" % os.getpid()
# No step may hang the matrix: a helper that does not answer within STEP
# seconds has failed, a terminal's whole session is given up after SESSION
# seconds, and terminals not reached after MATRIX seconds fail unrun.
STEP = 20
SESSION = 120
MATRIX = 20 * 60
# How long the blinking word is looked for: nine blink periods.
BLINK_LOOK = 5


class SessionTimeout(Exception):
    pass


def call(argv, timeout=STEP, **kw):
    """subprocess.run that gives up: a helper stuck (xdotool waiting for a
    focus that never comes, a screenshot of a window gone) is a failed step.
    Its input is /dev/null, never whatever this was started with."""
    try:
        return subprocess.run(argv, timeout=timeout, stdin=subprocess.DEVNULL, **kw)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(argv, 124, "" if kw.get("text") else b"", "")
    except OSError:  # not installed
        return subprocess.CompletedProcess(argv, 127, "" if kw.get("text") else b"", "")


def give_up(signum, frame):
    raise SessionTimeout("the session took over %d s" % SESSION)

# (what xdotool types, what the recording names): the keys pc89 takes from
# every terminal. None of them is one the program reacts to (g, b, q, !).
KEYS = [
    ("a", "a"), ("shift+z", "Z"), ("7", "7"), ("Return", "<Enter>"), ("Tab", "<Tab>"),
    ("BackSpace", "<BS>"), ("Up", "<Up>"), ("Down", "<Down>"), ("Left", "<Left>"), ("Right", "<Right>"),
    ("Home", "<Home>"), ("End", "<End>"), ("Insert", "<Ins>"), ("Delete", "<Del>"),
    ("Prior", "<PgUp>"), ("Next", "<PgDn>"),
] + [("F%d" % n, "<F%d>" % n) for n in range(1, 13)] + [
    ("shift+F1", "<Shift-F1>"), ("ctrl+F5", "<Ctrl-F5>"), ("ctrl+Left", "<Ctrl-Left>"),
    ("ctrl+End", "<Ctrl-End>"), ("alt+x", "<Alt-X>"), ("alt+F4", "<Alt-F4>"), ("shift+Tab", "<Shift-Tab>"),
]

# Keys a terminal keeps for itself by default, with the setting that frees
# each (docs/terminal.md): not sent, and named in the notes.
KEPT = {
    "mlterm": {"shift+F1"},  # splits its screen; ~/.mlterm/key
    "urxvt": {"shift+F1"},   # sends F11's sequence; URxvt.keysym.S-F1
    "konsole": {"F11", "shift+F1", "ctrl+F5"},  # full screen, What's This, and its own; its shortcut settings
}

# Files a terminal reads from a home of its own for the run: the settings
# that free the keys it would otherwise keep (named in docs/terminal.md).
HOMES = {
    "xfce4-terminal (VTE)": {
        ".config/xfce4/terminal/terminalrc": "[Configuration]\nShortcutsNoHelpkey=TRUE\nShortcutsNoMenukey=TRUE\n"
                                             "ShortcutsNoMnemonics=TRUE\nMiscMenubarDefault=FALSE\n",
        ".config/xfce4/terminal/accels.scm": '(gtk_accel_path "<Actions>/terminal-window/fullscreen" "")\n',
    },
}

# The user's own state, set before the run and asked for after it: the
# cursor style and two colours, one of those pc89 sets (130, brown's of the
# 256). Under a multiplexer, which pc89 asks for no colours, 131: there the
# picture is drawn in the user's own 130.
def user_setup(entries):
    return "\\e[5 q" + "".join("\\e]4;%d;rgb:%02x/%02x/%02x\\e\\\\" % (e, e % 256, 2, 3) for e in entries)


MULTIPLEXED = ["xterm", "-tn", "xterm-256color", "-geometry", "120x42", "-fa", "Monospace", "-fs", "10", "-T", TITLE,
               "-xrm", "XTerm*metaSendsEscape: true", "-e"]


def xterm_like(*argv):
    return lambda run: list(argv) + ["-e", "bash", run]


TERMINALS = [
    # name, executable, command line for a run script, how it is hosted
    ("xterm", "xterm", xterm_like("xterm", "-tn", "xterm-256color", "-geometry", "120x42", "-fa", "Monospace",
                                  "-fs", "10", "-T", TITLE), "x"),
    ("xterm -ti vt340", "xterm", xterm_like("xterm", "-ti", "vt340", "-tn", "xterm-256color", "-geometry", "120x42",
                                            "-fa", "Monospace", "-fs", "10", "-T", TITLE), "x"),
    ("mlterm", "mlterm", lambda run: ["mlterm", "-g", "120x42", "-T", TITLE, "-e", "bash", run], "x"),
    ("kitty", "kitty", lambda run: ["kitty", "-o", "remember_window_size=no", "-o", "initial_window_width=1200",
                                    "-o", "initial_window_height=820", "-T", TITLE, "bash", run], "x"),
    ("alacritty", "alacritty", lambda run: ["alacritty", "-t", TITLE, "-o", "window.dimensions.columns=120",
                                            "-o", "window.dimensions.lines=42", "-e", "bash", run], "x"),
    ("st", "st", lambda run: ["st", "-t", TITLE, "-g", "120x42", "-e", "bash", run], "x"),
    ("urxvt", "urxvt", lambda run: ["urxvt", "-geometry", "120x42", "-title", TITLE, "-e", "bash", run], "x"),
    ("xfce4-terminal (VTE)", "xfce4-terminal", lambda run: ["xfce4-terminal", "--disable-server", "--geometry",
                                                            "120x42", "-T", TITLE, "-x", "bash", run], "x"),
    ("konsole", "konsole", lambda run: ["konsole", "--nofork", "-p", "TerminalColumns=120", "-p", "TerminalRows=42",
                                        "-p", "LocalTabTitleFormat=" + TITLE, "-p", "RemoteTabTitleFormat=" + TITLE,
                                        "-e", "bash", run], "x"),
    # A multiplexer cannot turn on the outer xterm's meta-sends-Esc: that is
    # the xterm's own setting (docs/terminal.md).
    ("tmux in xterm", "tmux", lambda run: MULTIPLEXED + ["tmux", "-L", SESSION_NAME, "-f", run + ".tmux.conf",
                                                         "new-session", "bash", run], "x"),
    ("GNU screen in xterm", "screen", lambda run: MULTIPLEXED + ["screen", "-c", "/dev/null", "-S", SESSION_NAME,
                                                                 "bash", run], "x"),
    ("foot (Wayland)", "foot", lambda run: ["foot", "-W", "120x42", "-T", TITLE, "bash", run], "wayland"),
]


def rgb_close(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos:pos + 3 * w * h]


class Shot:
    def __init__(self, path):
        self.w, self.h, self.px = read_ppm(path)

    def at(self, x, y):
        i = 3 * (y * self.w + x)
        return tuple(self.px[i:i + 3])

    def count(self, rgb, tolerance):
        """How many pixels are near `rgb` (fonts are smoothed: few are exact)."""
        if not hasattr(self, "histogram"):
            self.histogram = {}
            for i in range(0, len(self.px), 3):
                key = self.px[i:i + 3]
                self.histogram[key] = self.histogram.get(key, 0) + 1
        return sum(n for c, n in self.histogram.items() if rgb_close(c, rgb, tolerance))

    def extent(self):
        """The box of the picture's coloured pixels (its two lines span it
        whole; the terminal's own background, borders and scroll bar are
        grey): x0, y0, x1, y1."""
        xs, ys = [], []
        for y in range(0, self.h, 2):
            row = self.px[3 * y * self.w:3 * (y + 1) * self.w]
            for x in range(self.w):
                p = row[3 * x:3 * x + 3]
                if max(p) - min(p) > 80:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs), max(ys)


def parse_answers(path):
    """The cursor style, the two colours and the meta mode as the terminal answered."""
    try:
        text = open(path, "rb").read().decode("latin-1")
    except OSError:
        return None
    out = {}
    import re
    m = re.search(r"\x1bP1\$r(\d) q", text)
    out["cursor"] = m.group(1) if m else "?"
    for entry in re.findall(r"\x1b\]4;(\d+);", text):
        m = re.search(r"\x1b\]4;%s;(rgb:[0-9a-fA-F/]+)" % entry, text)
        out["colour " + entry] = m.group(1).lower() if m else "?"
    m = re.search(r"\x1b\[\?1036;(\d)\$y", text)
    out["meta"] = m.group(1) if m else "?"
    return out


def recorded_keys(path):
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return []
    keys, i = [], 0
    while i < len(text):
        if text[i] == "<":
            j = text.index(">", i)
            token = text[i:j + 1]
            i = j + 1
            if not any(token.startswith(p) for p in ("<wait", "<seed", "<time-of-day", "<timed", "<end")):
                keys.append(token)
        elif text[i] == "\n":
            i += 1
        else:
            keys.append(text[i])
            i += 1
    return keys


class Display:
    """An X server (Xvfb) or a headless Wayland compositor of its own."""

    def __init__(self, kind, tmp):
        self.kind, self.tmp, self.procs = kind, tmp, []
        try:
            self.begin()
        except BaseException:
            self.close()
            raise

    def begin(self):
        kind, tmp = self.kind, self.tmp
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", LIBGL_ALWAYS_SOFTWARE="1")
        self.env.pop("TMUX", None)
        self.env.pop("STY", None)
        if kind == "x":
            r, w = os.pipe()
            p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                                 pass_fds=(w,), stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            self.procs.append(p)
            number = os.read(r, 16).decode().strip() if select.select([r], [], [], STEP)[0] else ""
            os.close(r)
            if not number:
                raise SessionTimeout("Xvfb did not start")
            self.env["DISPLAY"] = ":" + number
            self.env.pop("WAYLAND_DISPLAY", None)
            call(["setxkbmap", "us"], env=self.env, stderr=subprocess.DEVNULL)
        else:
            # sway on wlroots' headless output: screenshots by grim (screencopy),
            # keys by wtype (virtual keyboard). It is run as nobody, since a
            # compositor run as root drops or refuses it.
            runtime = os.path.join(tmp, "xdg")
            os.makedirs(runtime, mode=0o700)
            os.chmod(tmp, 0o777)
            if os.getuid() == 0:
                shutil.chown(runtime, "nobody")
            self.env.update(XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1")
            if not glob.glob("/dev/dri/renderD*"):
                self.env["WLR_RENDERER"] = "pixman"
            self.env.pop("DISPLAY", None)
            self.env.pop("WAYLAND_DISPLAY", None)
            self.env.pop("SWAYSOCK", None)
            config = os.path.join(tmp, "sway.conf")
            with open(config, "w") as f:
                # No bindings of its own: every key goes to the terminal.
                f.write("output HEADLESS-1 resolution 1280x900\nxwayland disable\ndefault_border none\n"
                        "seat * hide_cursor 100\n")
            os.chmod(config, 0o644)
            self.procs.append(subprocess.Popen(self.as_user(["sway", "-c", config]), env=self.env,
                                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, start_new_session=True))
            self.ready = self.wayland_socket()

    def as_user(self, argv):
        if self.kind == "wayland" and os.getuid() == 0:
            names = ["XDG_RUNTIME_DIR", "WLR_BACKENDS", "WLR_LIBINPUT_NO_DEVICES", "WLR_RENDERER",
                     "WAYLAND_DISPLAY", "SWAYSOCK", "HOME", "LANG", "LC_ALL", "PATH"]
            return ["runuser", "-u", "nobody", "--", "env"] + ["%s=%s" % (n, self.env[n]) for n in names
                                                               if n in self.env] + argv
        return argv

    def start(self, argv):
        p = subprocess.Popen(self.as_user(argv), env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(p)
        return p

    def wayland_socket(self):
        runtime = self.env["XDG_RUNTIME_DIR"]
        for _ in range(100):
            names = os.listdir(runtime)
            display = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            if display and ipc:
                self.env["WAYLAND_DISPLAY"] = display[0]
                self.env["SWAYSOCK"] = os.path.join(runtime, ipc[0])
                return True
            time.sleep(0.05)
        return False

    def window(self):
        if self.kind == "wayland":
            for _ in range(100 if self.ready else 0):
                if self.title("wayland") == TITLE:
                    return "wayland"
                time.sleep(0.1)
            return None
        for _ in range(100):
            # Only a mapped window: alacritty first makes one of the same
            # name that it soon destroys; keys sent after focusing that one
            # lose their modifiers, and import of it waits for ever.
            r = call(["xdotool", "search", "--onlyvisible", "--name", "^" + TITLE], env=self.env,
                     capture_output=True,
                               text=True)
            if r.stdout.split():
                return r.stdout.split()[0]
            time.sleep(0.1)
        return None

    def focus(self, win):
        if self.kind == "x":
            call(["xdotool", "windowmap", win], env=self.env, stderr=subprocess.DEVNULL)
            call(["xdotool", "windowfocus", "--sync", win], env=self.env, stderr=subprocess.DEVNULL)

    def key(self, *keys):
        """Each key on its own: Esc and a key together are Alt with it."""
        if self.kind == "x":
            for k in keys:
                call(["xdotool", "key", "--clearmodifiers", k], env=self.env)
                time.sleep(0.08)
            return
        # One wtype for them all, after a pause: each wtype is a new keyboard
        # with a keymap of its own, and keys sent before the compositor has
        # taken it are lost or read with the one before.
        argv = ["wtype", "-s", "300"]
        for k in keys:
            *mods, key = k.split("+")
            if len(key) == 1 and mods in ([], ["shift"]):
                # Its keymap has one level per key: a capital is its own key.
                argv += [key.upper() if mods else key]
            else:
                argv += [a for m in mods for a in ("-M", m)] + ["-k", key] + [a for m in mods for a in ("-m", m)]
            argv += ["-s", "80"]
        call(self.as_user(argv), env=self.env)

    def title(self, win):
        if self.kind == "wayland":
            r = call(self.as_user(["swaymsg", "-r", "-t", "get_tree"]), env=self.env, capture_output=True,
                               text=True)
            try:
                nodes = [json.loads(r.stdout)]
            except ValueError:
                return None
            while nodes:  # the one window's title, wherever in the tree it is
                node = nodes.pop()
                if node.get("pid"):
                    return node.get("name")
                nodes += node.get("nodes", []) + node.get("floating_nodes", [])
            return None
        r = call(["xdotool", "getwindowname", win], env=self.env, capture_output=True, text=True)
        return r.stdout.strip()

    def shot(self, win, path):
        if self.kind == "x":
            r = call(["import", "-window", win, "-depth", "8", path], env=self.env, stderr=subprocess.DEVNULL)
        else:
            png = path + ".png"
            r = call(self.as_user(["grim", png]), env=self.env, stderr=subprocess.DEVNULL)
            if r.returncode == 0:
                r = call(["convert", png, "-depth", "8", path], stderr=subprocess.DEVNULL)
        return r.returncode == 0 and os.path.exists(path)

    def close(self):
        # A multiplexer's server outlives the terminal it was started in.
        call(["tmux", "-L", SESSION_NAME, "kill-server"], env=self.env, stderr=subprocess.DEVNULL)
        call(["screen", "-S", SESSION_NAME, "-X", "quit"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        for p in reversed(self.procs):
            try:
                os.killpg(p.pid, 15) if p.pid == os.getpgid(p.pid) else p.terminate()
            except (ProcessLookupError, PermissionError):
                pass
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def wait_file(path, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return True
        time.sleep(0.05)
    return False


def run_one(name, command, kind, key_echo, tmp):
    """The session in one terminal: its results (check -> bool) and notes.
    """
    results, notes = {}, []
    out = os.path.join(tmp, "s")
    run = os.path.join(tmp, "run.sh")
    # Copies where any user reads them: foot's session runs as nobody.
    asker = shutil.copy(os.path.join(HERE, "ask_terminal.py"), tmp)
    key_echo = shutil.copy(key_echo, tmp)
    with open(run + ".tmux.conf", "w") as f:
        # Its status line is coloured: not part of the picture. With RGB, tmux
        # shows a pane's palette in the outer xterm; without it, the xterm's own.
        f.write("set -g status off\nset -as terminal-features ',xterm-256color:RGB'\n")
    entries = (1, 131) if "tmux" in name or "screen" in name else (1, 130)
    numbers = " ".join(map(str, entries))
    with open(run, "w") as f:
        f.write(f"""printf '{user_setup(entries)}'
python3 {asker} {out}.before {numbers}
PC89_FRONTEND=terminal {key_echo} --record-keys {out}.keys 2> {out}.stderr
echo $? > {out}.exit
python3 {asker} {out}.after {numbers}
echo done > {out}.done
sleep 600
""")
    home = os.path.join(tmp, "home")
    for path, text in HOMES.get(name, {}).items():
        os.makedirs(os.path.dirname(os.path.join(home, path)), exist_ok=True)
        with open(os.path.join(home, path), "w") as f:
            f.write(text)
    os.makedirs(home, exist_ok=True)
    d = None
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(SESSION)
    try:
        d = Display(kind, tmp)
        d.env["HOME"] = home
        d.env.pop("XDG_CONFIG_HOME", None)
        d.start(command(run))
        win = d.window()
        if not win or not wait_file(out + ".before", 15):
            return {"starts": False}, ["no window, or the terminal never ran the session"]
        d.focus(win)
        title_before = d.title(win)
        time.sleep(1.5)  # the program has started and asked its questions
        d.focus(win)
        kept = KEPT.get(name, set())
        if kept:
            notes.append("kept by the terminal: " + " ".join(sorted(kept)))
        d.key(*[sent for sent, _ in KEYS if sent not in kept])
        d.key("b")
        time.sleep(0.3)
        # The CGA's light grey, and the yellow of the blinking word in one of its
        # phases (267 ms on, 267 off). Looked for over several blink periods: on
        # a loaded machine the word, or the terminal's redraw, can come late, and
        # a screenshot can take longer than a phase.
        grey = yellow = False
        end = time.time() + BLINK_LOOK
        i = 0
        while not (grey and yellow) and time.time() < end:
            text_shot = os.path.join(tmp, "text%d.ppm" % (i % 2))
            i += 1
            if d.shot(win, text_shot):
                s = Shot(text_shot)
                grey = grey or s.count((0xAA, 0xAA, 0xAA), 12) > 50
                yellow = yellow or s.count((0xFF, 0xFF, 0x55), 24) > 8
            if not (grey and yellow):
                time.sleep(0.1)
        results["colours"] = grey and yellow
        if not (grey and yellow):
            notes.append("no CGA " + ("yellow" if grey else "grey"))
        d.key("g")
        time.sleep(1.5)
        pic_shot = os.path.join(tmp, "picture.ppm")
        picture_ok = centred_ok = False
        box = None
        # A multiplexer draws it in its own time: looked at until it is whole.
        for _ in range(5):
            if not d.shot(win, pic_shot):
                break
            s = Shot(pic_shot)
            box = s.extent()
            if box:
                x0, y0, x1, y1 = box
                width, height = x1 - x0 + 1, y1 - y0 + 1
                picture_ok = width >= s.w // 2 and height >= s.h // 2
                left, right, top, bottom = x0, s.w - 1 - x1, y0, s.h - 1 - y1
                centred_ok = abs(left - right) <= 24 and abs(top - bottom) <= 48
                size = "picture %dx%d in %dx%d" % (width, height, s.w, s.h)
                margins = "margins %d/%d %d/%d" % (left, right, top, bottom)
            if picture_ok and centred_ok:
                break
            time.sleep(0.7)
        if box:
            notes.append(size if centred_ok else size + "; " + margins)
        results["picture"] = picture_ok
        results["centred"] = centred_ok
        d.key("x")
        time.sleep(0.5)
        d.key("q")
        if not wait_file(out + ".done", 10):
            notes.append("the session did not end")
        keys = recorded_keys(out + ".keys")
        want = [w for _, w in KEYS] + ["b", "g", "x", "q"]
        missing = [sent for sent, w in KEYS if w not in keys and sent not in kept]
        extra = [k for k in keys if k not in want]
        results["keys"] = not missing and not extra
        if missing:
            notes.append("missing: " + " ".join(missing))
        if extra:
            notes.append("unexpected: " + " ".join(extra))
        before, after = parse_answers(out + ".before"), parse_answers(out + ".after")
        results["given back"] = before is not None and before == after
        if before != after:
            notes.append("before %s, after %s" % (before, after))
        title_after = d.title(win)
        if title_before is not None:
            results["title"] = title_before == title_after
            if title_before != title_after:
                notes.append("title %r became %r" % (title_before, title_after))
        try:
            results["exit 0"] = open(out + ".exit").read().strip() == "0"
        except OSError:
            results["exit 0"] = False
        return results, notes
    except SessionTimeout as e:
        return dict(results, starts=False), notes + ["gave up: %s" % e]
    finally:
        signal.alarm(0)
        if d:
            d.close()


def main():
    build = sys.argv[1]
    wanted = sys.argv[2:]
    key_echo = os.path.abspath(os.path.join(build, "tests/platform/frontends/terminal/terminal_key_echo"))
    if not os.access(key_echo, os.X_OK):
        print("check-terminals: %s is not built" % key_echo)
        return 1
    needed = {"x": ["Xvfb", "xdotool", "import", "setxkbmap"], "wayland": ["sway", "swaymsg", "grim", "wtype", "convert"]}
    rows, failed, ran = [], 0, 0
    matrix_start = time.monotonic()
    for name, exe, command, kind in TERMINALS:
        if wanted and name.split()[0] not in wanted:
            continue
        absent = [t for t in [exe, "python3"] + needed[kind] + (["xterm"] if "xterm" in name else [])
                  if not shutil.which(t)]
        if absent:
            rows.append((name, "not installed (%s)" % " ".join(absent), {}, []))
            continue
        if time.monotonic() - matrix_start > MATRIX:
            ran += 1
            failed += 1
            rows.append((name, "FAIL", {}, ["not run: the terminals before it took over %d s" % MATRIX]))
            continue
        for attempt in range(2):
            started = time.monotonic()
            with tempfile.TemporaryDirectory() as tmp:
                results, notes = run_one(name, command, kind, key_echo, tmp)
                keep = os.environ.get("CHECK_TERMINALS_KEEP")
                if keep:  # the screenshots and answers, for a look
                    shutil.copytree(tmp, os.path.join(keep, name.replace(" ", "_")), dirs_exist_ok=True,
                                    ignore=shutil.ignore_patterns("xdg"))
            passed = results.get("starts", True) and all(results.values())
            # As it goes, so that a slow terminal shows in a log before the table.
            print("check-terminals: %s: %s in %.0f s" % (name, "pass" if passed else "FAIL (%s)" % "; ".join(notes),
                                                         time.monotonic() - started), file=sys.stderr, flush=True)
            if passed or any(n.startswith("gave up") for n in notes):
                break  # else once more (not after a hang): a terminal slow to map its window, a screenshot mid-frame
        ran += 1
        ok = results.get("starts", True) and all(results.values())
        failed += not ok
        rows.append((name, "pass" if ok else "FAIL", results, notes))
    columns = ["keys", "colours", "picture", "centred", "given back", "title", "exit 0"]
    print("| terminal | result | " + " | ".join(columns) + " | notes |")
    print("|---" * (len(columns) + 3) + "|")
    for name, result, results, notes in rows:
        cells = [("yes" if results[c] else "NO") if c in results else "-" for c in columns]
        print("| %s | %s | %s | %s |" % (name, result, " | ".join(cells), "; ".join(notes)))
    print("%d passed, %d failed" % (ran - failed, failed))
    if ran == 0:
        return 77
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
