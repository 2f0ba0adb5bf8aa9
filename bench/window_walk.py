#!/usr/bin/env python3
"""The rat's walk in the window, under Xvfb (or $DISPLAY): frames shown a
second, the latest a frame came after its display tick, and CPU per frame
shown, as the X server sees the frames (x_frames: the window's damage,
stamped). Due times are the display's ticks (the display's own rate; Xvfb
says 60 Hz), their phase found from the frames themselves, as in
rat_walk.py. Beside it, the yardstick x_rects: a bare X client putting the
same rectangles at the same times, on the same CPU, after pc89's walk.
Three walks go at once, each on an X server (Xvfb) and a CPU of its own;
the CPU figures are over all three (one walk, on $DISPLAY, when it is set).

Usage: window_walk.py PC89 X_FRAMES X_RECTS [RUNS]
"""
import os, subprocess, sys, threading, time

from walk import cpu_ns, latest_after_tick, verdict, walk

PAIRS = 3


def one_run(pc89, x_frames, env, cpu):
    p = subprocess.Popen([x_frames, "26", "--", pc89, "--frontend", "window", "--seed", "6", "--mute", "turtle_demos"],
                         stdout=subprocess.PIPE, env=env, text=True)
    first = p.stdout.readline().split()
    if not first or first[0] != "WINDOW":
        p.wait()
        return None
    window, pid = first[1], int(first[3])
    os.sched_setaffinity(pid, {cpu})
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


def yardstick(x_rects, w, env, cpu, tag):
    """The same rectangles at the same times: frames a second, latest, CPU a frame."""
    sched = "/tmp/pc89-bench-rects-%d-%d.txt" % (os.getpid(), tag)
    result = sched + ".out"
    width = height = 0
    with open(sched, "w") as f:
        for t, _, rects in w:
            f.write("%.3f %s\n" % ((t - w[0][0]) * 1000, " ".join(rects)))
            for r in rects:
                x, y, rw, rh = map(int, r.split(","))
                width, height = max(width, x + rw), max(height, y + rh)
    subprocess.run([x_rects, str(max(width, 320)), str(max(height, 200)), sched, result], env=env,
                   preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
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


def pair(pc89, x_frames, x_rects, env, cpu, tag):
    """pc89's walk, then the yardstick given its rectangles, on one CPU:
    ((frames a second, latest, CPU a frame, frames), the same for the
    yardstick), or None."""
    r = one_run(pc89, x_frames, env, cpu)
    if r is None:
        return None
    y = yardstick(x_rects, r[4], env, cpu, tag)
    if y is None:
        return None
    return r[:4], y + (r[3],)


def main():
    pc89, x_frames, x_rects = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    # Walks at once in each run, each on an X server and a CPU of its own
    # (its own display only when none is given): their sums even out what one
    # core does to one process.
    pairs = 1 if os.environ.get("DISPLAY") else PAIRS
    cpus = sorted(os.sched_getaffinity(0))
    envs, servers = [], []
    for i in range(pairs):
        env = dict(os.environ)
        if pairs > 1 or not env.get("DISPLAY"):
            display = ":%d" % (100 + (os.getpid() * PAIRS + i) % 800)
            servers.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                                            stderr=subprocess.DEVNULL))
            env["DISPLAY"] = display
        envs.append(env)
    if servers:
        time.sleep(1.0)
    try:
        for run in range(runs):
            results = [None] * pairs

            def one(i):
                # pc89 and its yardstick on the same CPU, one after the other:
                # the same core's speed and caches for both, neither in the other's way.
                results[i] = pair(pc89, x_frames, x_rects, envs[i], cpus[-1 - i % len(cpus)], i)

            threads = [threading.Thread(target=one, args=(i,)) for i in range(pairs)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            if any(r is None for r in results):
                print("  rat's walk, window: skipped: no window or no walk seen")
                continue
            # The slowest frame rate, the latest frame, CPU over all the walks' frames.
            fps, late = min(r[0][0] for r in results), max(r[0][1] for r in results)
            cpu = sum(r[0][2] * (r[0][3] - 1) for r in results) / sum(r[0][3] - 1 for r in results)
            yfps, ylate = min(r[1][0] for r in results), max(r[1][1] for r in results)
            ycpu = sum(r[1][2] * (r[1][3] - 1) for r in results) / sum(r[1][3] - 1 for r in results)
            frames = results[0][0][3]
            ratio = cpu / ycpu if ycpu else float("nan")
            print("  rat's walk, window, run %d (%d walks at once): %.1f frames/s, latest %.1f ms after its tick,"
                  " %.0f us CPU a frame (%d frames, as the X server took them) | bare X client, same rectangles:"
                  " %.1f frames/s, latest %.1f ms after its time, %.0f us CPU a frame | CPU ratio %.2f%s"
                  % (run + 1, pairs, fps, late, cpu, frames, yfps, ylate, ycpu, ratio, verdict(fps, late, ratio)))
    finally:
        for x in servers:
            x.terminate()
            x.wait()


if __name__ == "__main__":
    main()
