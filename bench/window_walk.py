#!/usr/bin/env python3
"""The rat's walk in the window, under Xvfb (or $DISPLAY): frames shown a
second, the latest a frame came after its display tick, and CPU per frame
shown, as the X server sees the frames (x_frames: the window's damage,
stamped). Due times are the display's ticks (the display's own rate; Xvfb
says 60 Hz), their phase found from the frames themselves, as in
rat_walk.py. Beside it, the yardstick x_rects: a bare X client putting the
same rectangles at the same times.

Usage: window_walk.py PC89 X_FRAMES X_RECTS [RUNS]
"""
import os, subprocess, sys, time

from walk import cpu_ns, latest_after_tick, verdict, walk


def one_run(pc89, x_frames, env):
    p = subprocess.Popen([x_frames, "26", "--", pc89, "--frontend", "window", "--seed", "6", "--mute", "turtle_demos"],
                         stdout=subprocess.PIPE, env=env, text=True)
    first = p.stdout.readline().split()
    if not first or first[0] != "WINDOW":
        p.wait()
        return None
    window, pid = first[1], int(first[3])
    time.sleep(1.0)
    subprocess.run(["xdotool", "key", "--window", window, "3", "Return"], env=env)
    frames = []
    for line in p.stdout:
        parts = line.split()
        if parts:
            frames.append((float(parts[0]) / 1000, cpu_ns(pid), parts[1:]))
    p.wait()
    w = walk(frames)
    if len(w) < 3:
        return None
    i = frames.index(w[0])
    span = w[-1][0] - w[0][0]
    late = latest_after_tick(w)
    # A frame's line comes once the next frame starts: the CPU read with it
    # is that of the frame before.
    cpu_before = frames[i][1]
    cpu_end = w[-1][1] or w[-2][1]
    cpu = (cpu_end - cpu_before) / 1e3 / (len(w) - 1) if cpu_before and cpu_end else float("nan")
    return (len(w) - 1) / span, late * 1000, cpu, len(w), w


def yardstick(x_rects, w, env):
    """The same rectangles at the same times: frames a second, latest, CPU a frame."""
    sched = "/tmp/pc89-bench-rects-%d.txt" % os.getpid()
    result = sched + ".out"
    width = height = 0
    with open(sched, "w") as f:
        for t, _, rects in w:
            f.write("%.3f %s\n" % ((t - w[0][0]) * 1000, " ".join(rects)))
            for r in rects:
                x, y, rw, rh = map(int, r.split(","))
                width, height = max(width, x + rw), max(height, y + rh)
    subprocess.run([x_rects, str(max(width, 320)), str(max(height, 200)), sched, result], env=env)
    try:
        f = open(result).read().split()
        n, latest, cpu = int(f[1]), int(f[3]) / 1000, int(f[5])
    except (OSError, IndexError, ValueError):
        return None
    finally:
        for path in (sched, result):
            try:
                os.unlink(path)
            except OSError:
                pass
    return (n - 1) / (w[-1][0] - w[0][0]), latest, cpu / (n - 1)


def main():
    pc89, x_frames, x_rects = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    env = dict(os.environ)
    xvfb = None
    if not env.get("DISPLAY"):
        display = ":%d" % (90 + os.getpid() % 100)
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                                stderr=subprocess.DEVNULL)
        env["DISPLAY"] = display
        time.sleep(1.0)
    try:
        for run in range(runs):
            r = one_run(pc89, x_frames, env)
            if r is None:
                print("  rat's walk, window: skipped: no window or no walk seen")
                continue
            y = yardstick(x_rects, r[4], env) or (float("nan"),) * 3
            ratio = r[2] / y[2] if y[2] else float("nan")
            print("  rat's walk, window, run %d: %.1f frames/s, latest %.1f ms after its tick, %.0f us CPU a frame"
                  " (%d frames, as the X server took them) | bare X client, same rectangles: %.1f frames/s,"
                  " latest %.1f ms after its time, %.0f us CPU a frame | CPU ratio %.2f%s"
                  % ((run + 1,) + r[:4] + y + (ratio, verdict(r[0], r[1], ratio))))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
