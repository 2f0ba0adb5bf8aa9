#!/usr/bin/env python3
"""The rat's walk in the terminal, in a pseudo-terminal, beside a yardstick:
frames shown a second, the latest a frame came after its due time, and CPU
per frame shown, for pc89 (turtle_demos --seed 6, option 3) and for a small
ncurses program that writes the same cells at the same times.

Every read of the terminal is stamped; reads less than 2 ms apart are one
frame. The walk is the longest stretch of frames less than 50 ms apart.
Frames are due on the display's ticks, 1/60 s apart from the run's start:
the ticks' phase is found from the frames themselves, and each frame's
lateness is its time past the tick before it. CPU is the process's own
(schedstat for pc89, its own clock for the yardstick), from the end of the
walk's first frame to the end of its last, over the frames between.

A first run of pc89 alone gives the yardstick its schedule: the cells each
frame wrote (where, which character, in which colours, read from pc89's own
output) and their times, so the yardstick moves the cursor and changes
colours as often as pc89's frames made the library do. In each measured run
three pc89s then walk at once, each beside a yardstick in a terminal of its
own and on the same CPU as it (a CPU for each pair), so both are measured
over the same seconds of the same core of a shared machine; the CPU figures
are over all three walks.

Usage: rat_walk.py PC89 NCURSES_CELLS COLSxROWS [RUNS]
"""
import fcntl, os, pty, re, select, struct, sys, termios, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from walk import cpu_ns, latest_after_tick, verdict, walk  # noqa: E402

KEY_AT, KEY = b"OPCION:", b"3\r"
# Walks measured at once in each run, each beside its own yardstick: their sums
# even out what one core does to one process.
PAIRS = 3


class Term:
    """A child in a pseudo-terminal of the given size; every read stamped."""

    def __init__(self, argv, cols, rows, t0, cpu=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            if cpu is not None:
                os.sched_setaffinity(0, {cpu})
            os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
            os.execvp(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.t0, self.reads, self.seen, self.open = t0, [], b"", True

    def read(self):
        try:
            data = os.read(self.fd, 1 << 16)
        except OSError:
            data = b""
        if not data:
            self.open = False
            return
        t = time.monotonic() - self.t0
        self.seen = (self.seen + data)[-4096:]
        # Answers as an xterm without pixels (the graphics screen as character art).
        for ask, answer in ((b"\x1b[>c", b"\x1b[>41;380;0c"), (b"\x1b[6n", b"\x1b[1;1R"), (b"\x1b[c", b"\x1b[?62;22c")):
            if ask in data:
                os.write(self.fd, answer)
        self.reads.append((t, data, cpu_ns(self.pid)))

    def end(self):
        try:
            os.kill(self.pid, 15)
        except OSError:
            pass
        os.waitpid(self.pid, 0)


def pc89_argv(pc89):
    return [pc89, "--frontend", "terminal", "--seed", "6", "--mute", "turtle_demos"]


def run(pc89, cols, rows, seconds, yard=None, key_to_walk=0.0, pairs=1):
    """Walks `pairs` pc89s at once; gives each one's reads and the time its
    key was typed. With `yard` (a command), each has beside it a yardstick,
    started so that its frames fall on that pc89's walk (`key_to_walk` after
    the key), whose results are its own to write."""
    t0 = time.monotonic()
    # Each pc89 and its yardstick share a CPU of their own, so that both are
    # measured on the same core's speed, caches and neighbours.
    cpus = sorted(os.sched_getaffinity(0)) if yard else [None]
    cpu = [cpus[-1 - i % len(cpus)] for i in range(pairs)]
    pcs = [Term(pc89_argv(pc89), cols, rows, t0, cpu[i]) for i in range(pairs)]
    keyed = [None] * pairs
    yards = [None] * pairs
    while time.monotonic() - t0 < seconds and all(t.open for t in pcs):
        now = time.monotonic() - t0
        for i, t in enumerate(pcs):
            if keyed[i] is None and KEY_AT in t.seen:
                os.write(t.fd, KEY)
                keyed[i] = now
            # The yardstick draws its first frame 200 ms after it starts.
            if yard and keyed[i] is not None and yards[i] is None and now >= keyed[i] + key_to_walk - 0.2:
                yards[i] = Term(yard[i], cols, rows, t0, cpu[i])
        live = pcs + [y for y in yards if y and y.open]
        r, _, _ = select.select([t.fd for t in live], [], [], 0.005)
        for t in live:
            if t.fd in r:
                t.read()
        # Once the yardsticks are done, the walks are too when they have been quiet a while.
        if yard and all(y and not y.open for y in yards) and all(t.reads and now - t.reads[-1][0] > 0.5 for t in pcs):
            break
    for t in pcs + [y for y in yards if y]:
        t.end()
    return [(t.reads, k) for t, k in zip(pcs, keyed)]


CONTROL = re.compile(rb"\x1b\[([0-9;?>]*)([ -/]*)([@-~])|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[P_][^\x1b]*\x1b\\"
                     rb"|\x1b[()][0-9A-Za-z]|\x1b[78=>]|[\x00-\x1f]")


class Cursor:
    """Where the terminal's cursor is and the colours it writes in, followed
    through the output, so that every character written is known as a cell."""

    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.row = self.col = 0
        self.fg, self.bg = -1, -1

    def cells(self, data):
        """The cells `data` writes: [(row, col, code point, fg, bg)]."""
        out = []
        pos = 0
        for m in CONTROL.finditer(data):
            self.text(data[pos:m.start()], out)
            pos = m.end()
            self.control(m, out)
        self.text(data[pos:], out)
        return out

    def text(self, raw, out):
        for ch in raw.decode("utf-8", "replace"):
            if 0 <= self.row < self.rows and 0 <= self.col < self.cols:
                out.append((self.row, self.col, ord(ch), self.fg, self.bg))
            self.col = min(self.col + 1, self.cols - 1)

    def control(self, m, out):
        whole = m.group(0)
        if len(whole) == 1:
            if whole == b"\b":
                self.col = max(0, self.col - 1)
            elif whole == b"\r":
                self.col = 0
            elif whole == b"\n":
                self.row = min(self.row + 1, self.rows - 1)
            return
        if m.group(3) is None or m.group(2):
            return
        final, params = m.group(3), m.group(1).decode()
        if params.startswith(("?", ">")):
            return
        nums = [int(p) if p else 0 for p in params.split(";")] if params else []
        n = max(1, nums[0]) if nums else 1
        if final == b"H":
            self.row, self.col = (nums[0] if nums else 1) - 1, (nums[1] if len(nums) > 1 else 1) - 1
        elif final == b"d":
            self.row = n - 1
        elif final == b"G":
            self.col = n - 1
        elif final == b"A":
            self.row = max(0, self.row - n)
        elif final == b"B":
            self.row = min(self.rows - 1, self.row + n)
        elif final == b"C":
            self.col = min(self.cols - 1, self.col + n)
        elif final == b"D":
            self.col = max(0, self.col - n)
        elif final in (b"X", b"K", b"b"):
            # Blanks (or the last character again) written without moving.
            first, end = self.col, min(self.cols, self.col + n)
            if final == b"K":
                mode = nums[0] if nums else 0
                first, end = (0, self.col + 1) if mode == 1 else (0, self.cols) if mode == 2 else (self.col, self.cols)
            for c in range(first, end):
                out.append((self.row, c, 32, self.fg, self.bg))
        elif final == b"m":
            i = 0
            nums = nums or [0]
            while i < len(nums):
                p = nums[i]
                if p in (38, 48) and i + 2 < len(nums) and nums[i + 1] == 5:
                    if p == 38:
                        self.fg = nums[i + 2]
                    else:
                        self.bg = nums[i + 2]
                    i += 3
                    continue
                if p == 0:
                    self.fg = self.bg = -1
                elif p == 39:
                    self.fg = -1
                elif p == 49:
                    self.bg = -1
                elif 30 <= p <= 37:
                    self.fg = p - 30
                elif 40 <= p <= 47:
                    self.bg = p - 40
                elif 90 <= p <= 97:
                    self.fg = p - 82
                elif 100 <= p <= 107:
                    self.bg = p - 92
                i += 1


def frames_of(reads):
    frames = []  # [time, bytes, cpu at end]
    for t, data, cpu in reads:
        if frames and t - frames[-1][0] < 0.002:
            frames[-1][1] += data
            frames[-1][2] = cpu
        else:
            frames.append([t, data, cpu])
    return frames


def figures(w):
    """Frames a second, the latest after its tick (ms), CPU a frame (us)."""
    span = w[-1][0] - w[0][0]
    fps = (len(w) - 1) / span if span > 0 else 0
    cpu = (w[-1][2] - w[0][2]) / 1e3 / (len(w) - 1) if w[-1][2] is not None and w[0][2] is not None else float("nan")
    return fps, latest_after_tick(w) * 1000, cpu


def main():
    pc89, yard, size = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    cols, rows = map(int, size.split("x"))
    for path in (pc89, yard):
        if not os.access(path, os.X_OK):
            sys.exit("rat_walk.py: %s is not a program that can be run: build it first (make bench)" % path)
    [(reads, key_time)] = run(pc89, cols, rows, 24.0)
    pilot = frames_of(reads)
    w = walk(pilot)
    if len(w) < 3 or key_time is None:
        print("  rat's walk, terminal %s: skipped: no walk seen in pc89's output" % size)
        return
    key_to_walk = w[0][0] - key_time
    sched = "/tmp/pc89-bench-cells-%d.txt" % os.getpid()
    results = ["%s.%d.out" % (sched, i) for i in range(PAIRS)]
    cursor = Cursor(cols, rows)
    written = {}
    for fr in pilot:
        written[fr[0]] = cursor.cells(fr[1])
    with open(sched, "w") as f:
        for fr in w:
            cells = written[fr[0]]
            f.write("%d %d\n" % (round((fr[0] - w[0][0]) * 1e6), len(cells)))
            for c in cells:
                f.write("%d %d %d %d %d\n" % c)
    for n in range(runs):
        for p in results:
            try:
                os.unlink(p)
            except OSError:
                pass
        walks = run(pc89, cols, rows, 24.0, [[yard, sched, p] for p in results], key_to_walk, PAIRS)
        # pc89's figures: the slowest frame rate, the latest frame, the CPU of all the walks over all their frames.
        fps, late_ms, cpu, frames = float("inf"), 0.0, 0.0, 0
        for reads, _ in walks:
            mw = walk(frames_of(reads))
            if len(mw) < 3:
                fps, cpu = 0, float("nan")
                continue
            f, late, c = figures(mw)
            fps, late_ms = min(fps, f), max(late_ms, late)
            cpu += c * (len(mw) - 1)
            frames += len(mw) - 1
        cpu_us = cpu / frames if frames else float("nan")
        yfps, ylate_ms, ycpu, yframes = float("inf"), 0.0, 0.0, 0
        for p in results:
            try:
                y = open(p).read().split()
                drawn, ylate, ycpu_run = int(y[1]), int(y[3]) / 1000, int(y[5])
            except (OSError, IndexError, ValueError):
                yfps, ycpu = 0, float("nan")
                continue
            yfps = min(yfps, (drawn - 1) / (w[-1][0] - w[0][0]))  # the frames it drew, over the schedule's span
            ylate_ms = max(ylate_ms, ylate)
            ycpu += ycpu_run
            yframes += drawn - 1
        ycpu_us = ycpu / yframes if yframes else float("nan")
        ratio = cpu_us / ycpu_us if ycpu_us == ycpu_us and ycpu_us > 0 else float("nan")
        print("  rat's walk, terminal %s, run %d (%d walks at once): %.1f frames/s, latest %.1f ms after its tick,"
              " %.0f us CPU a frame (%d frames) | ncurses, same cells at the same time: %.1f frames/s,"
              " latest %.1f ms after its time, %.0f us CPU a frame | CPU ratio %.2f%s"
              % (size, n + 1, PAIRS, fps, late_ms, cpu_us, len(w), yfps, ylate_ms, ycpu_us, ratio,
                 verdict(fps, late_ms, ratio)))
    for p in [sched] + results:
        try:
            os.unlink(p)
        except OSError:
            pass


if __name__ == "__main__":
    main()
