"""What the walk scripts share: a process's CPU, the rat's walk among the
frames, and how late its frames came after the display's ticks.

A frame is a tuple whose first item is its time in seconds. The ticks' phase
is found from the frames themselves: the phase that makes the latest frame
least late, so a frame a whole period late would look on time; the frame
rate guards against that.
"""

PERIOD = 1 / 60


def cpu_ns(pid):
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0])
    except OSError:
        return None


def walk(frames):
    """The longest run of frames with no gap over 50 ms: the walk itself."""
    best, start = (0, 0), 0
    for i in range(1, len(frames) + 1):
        if i == len(frames) or frames[i][0] - frames[i - 1][0] > 0.05:
            if i - start > best[1] - best[0]:
                best = (start, i)
            start = i
    return frames[best[0]:best[1]]


def latest_after_tick(w):
    """Seconds: the latest any frame of `w` came after the tick before it.

    The best phase starts just after the widest gap between the frames'
    phases on the circle of one period; the latest frame is then a period
    less that gap. (Subtracting a frame's own phase from its time can give a
    whole period instead of 0 in floating point, so phases are compared.)"""
    phases = sorted(f[0] % PERIOD for f in w)
    gaps = [b - a for a, b in zip(phases, phases[1:])] + [phases[0] + PERIOD - phases[-1]]
    return PERIOD - max(gaps)


def verdict(fps, late_ms, ratio):
    """The walk's targets: at least 50 frames a second, none later than a
    display period after its tick, CPU a frame at most 1.3 times the
    yardstick's."""
    missed = [what for what, ok in (("frames/s", fps >= 50), ("latest", late_ms <= 1000 / 60),
                                    ("CPU ratio", ratio <= 1.3)) if not ok]
    return "  [met]" if not missed else "  [NOT MET: %s]" % ", ".join(missed)
