#!/usr/bin/env python3
"""The rat's walk in the terminal, in a pseudo-terminal, beside a yardstick:
frames shown a second, the latest a frame came after its due time, and CPU
per frame shown, for pc89 (turtle_demos --seed 6, option 3) and for a small
ncurses program that writes as many changed cells at the same times.

Every read of the terminal is stamped; reads less than 2 ms apart are one
frame. The walk is the longest stretch of frames less than 50 ms apart.
Frames are due on the display's ticks, 1/60 s apart from the run's start:
the ticks' phase is found from the frames themselves (the frame nearest
after its tick), and each frame's lateness is its time past the tick before
it. CPU is the process's own (schedstat), from the walk's first frame to its
last.

Usage: rat_walk.py PC89 NCURSES_CELLS COLSxROWS [RUNS]
"""
import fcntl, json, os, pty, re, select, struct, sys, termios, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from walk import cpu_ns, latest_after_tick, walk  # noqa: E402


def run_pty(argv, cols, rows, keys, seconds, until_exit=False):
    """Runs argv in a pty; returns [(time, bytes, cpu_ns)] for every read."""
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
        os.execvp(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    t0 = time.monotonic()
    reads = []
    keys = list(keys)  # (text that must have been shown, then the key typed)
    seen = b""
    while True:
        now = time.monotonic() - t0
        if now > seconds:
            break
        while keys and keys[0][0] in seen:
            os.write(fd, keys.pop(0)[1])
        r, _, _ = select.select([fd], [], [], 0.005)
        if not r:
            continue
        try:
            data = os.read(fd, 1 << 16)
        except OSError:
            break
        if not data:
            break
        t = time.monotonic() - t0
        seen = (seen + data)[-4096:]
        # Answers as an xterm without pixels (the graphics screen as character art).
        if b"\x1b[>c" in data:
            os.write(fd, b"\x1b[>41;380;0c")
        if b"\x1b[6n" in data:
            os.write(fd, b"\x1b[1;1R")
        if b"\x1b[c" in data:
            os.write(fd, b"\x1b[?62;22c")
        reads.append((t, data, cpu_ns(pid)))
    try:
        os.kill(pid, 15)
    except OSError:
        pass
    os.waitpid(pid, 0)
    return reads


ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[P_][^\x1b]*\x1b\\|\x1b[()][0-9A-Za-z]|\x1b[78=>]")


def cells(data):
    text = ESCAPES.sub(b"", data).decode("utf-8", "replace")
    return sum(1 for ch in text if ch >= " ")


def frames_of(reads):
    frames = []  # [time, bytes, cpu at end]
    for t, data, cpu in reads:
        if frames and t - frames[-1][0] - 0 < 0.002:
            frames[-1][1] += data
            frames[-1][2] = cpu
        else:
            frames.append([t, data, cpu])
    return frames


def figures(w, cpu_before):
    n = len(w)
    span = w[-1][0] - w[0][0]
    fps = (n - 1) / span if span > 0 else 0
    cpu = (w[-1][2] - cpu_before) / 1e3 if w[-1][2] is not None and cpu_before is not None else float("nan")
    return fps, latest_after_tick(w) * 1000, cpu / n, n


def main():
    pc89, yard, size = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    cols, rows = map(int, size.split("x"))
    for run in range(runs):
        reads = run_pty([pc89, "--frontend", "terminal", "--seed", "6", "--mute", "turtle_demos"], cols, rows,
                        [(b"OPCION:", b"3\r")], 24.0)
        fr = frames_of(reads)
        w = walk(fr)
        i = fr.index(w[0])
        cpu_before = fr[i - 1][2] if i > 0 else None
        fps, late_ms, cpu_us, n = figures(w, cpu_before)
        # The yardstick: as many cells at the same times.
        sched = "/tmp/pc89-bench-cells-%d.txt" % os.getpid()
        result = sched + ".out"
        with open(sched, "w") as f:
            for fr_ in w:
                f.write("%d %d\n" % (round((fr_[0] - w[0][0]) * 1e6), max(1, cells(fr_[1]))))
        yreads = run_pty([yard, sched, result], cols, rows, [], w[-1][0] - w[0][0] + 1.5)
        yfr = frames_of(yreads)
        yw = walk(yfr)
        j = yfr.index(yw[0])
        ycpu_before = yfr[j - 1][2] if j > 0 else None
        yfps, ylate_ms, ycpu_us, yn = figures(yw, ycpu_before)
        try:
            yself = open(result).read().split()
            ylate_own = int(yself[3]) / 1000
            ycpu_us = int(yself[5]) / (int(yself[1]) - 1)  # from the first frame's end to the last's
            yfps = (int(yself[1]) - 1) / (w[-1][0] - w[0][0])  # the frames it drew, over the same span
        except (OSError, IndexError, ValueError):
            ylate_own = float("nan")
        for p in (sched, result):
            try:
                os.unlink(p)
            except OSError:
                pass
        ratio = cpu_us / ycpu_us if ycpu_us else float("nan")
        print("  rat's walk, terminal %s, run %d: %.1f frames/s, latest %.1f ms after its tick, %.0f us CPU a frame"
              " (%d frames) | ncurses, same cells: %.1f frames/s, latest %.1f ms after its time, %.0f us CPU a frame"
              " | CPU ratio %.2f" % (size, run + 1, fps, late_ms, cpu_us, n, yfps, ylate_own, ycpu_us, ratio))


if __name__ == "__main__":
    main()
