#!/usr/bin/env python3
"""The speaker through a real sound server: a PulseAudio of its own with a
null sink, recorded from the sink's monitor while pc89 plays the rat's walk
(turtle_demos --seed 6, option 3) in a pseudo-terminal with --wav, for long
enough (80 s: the walk at 20 s, tones again at 70 s after a long silence)
that a drift of a few hundred ppm would show. Then the captured tones are
held to the recording's:

- the same tones, each starting within TOLERANCE_MS of its place on the
  recording's timeline (after the fixed latency, the median offset);
- the first tone whole: not shorter than the recording's;
- no click: every captured tone rises from silence and falls back to it
  along the voice's 1.5 ms ramp, so within its first and last half
  millisecond it stays under half the full level (a tone cut off or
  started at full level by the sound server would not).

The capture's samples are placed on the host's clock by stamping every
read of the monitor: a sink's own sample clock may run some hundred ppm
off the host's (this null sink runs about 200-500 ppm fast), and tones are
due at host times, so counting the capture's samples at the nominal rate
would count the sink's clock error as pc89's. The sink's rate changes when
pc89's stream joins it (the stream asks for a shorter latency, and the sink
then works in smaller blocks), so the line through the stamps is fitted
from the first tone on.

Usage: check_sound.py PC89 [SECONDS]     Exit 0 when it holds, 1 when not,
77 when no PulseAudio can be started here. SECONDS (at least the default
82) runs the rat longer: over 15 minutes, 900.
"""
import bisect, fcntl, os, pty, select, shutil, signal, statistics, struct, subprocess, sys, tempfile, termios, time, wave

TOLERANCE_MS = 10.0
FULL = 8192  # the voice's level, a quarter of full scale
SECONDS = 82
WINDOW_S = 30
RATE = 44100


def skip(why):
    print("check-sound: skipped: " + why)
    sys.exit(77)


def onsets(samples, threshold=2000, gap_s=0.005):
    out, last = [], -10**9
    for i, v in enumerate(samples):
        if abs(v) > threshold:
            if (i - last) / RATE > gap_s:
                out.append(i)
            last = i
    return out


def tone_length(samples, start, gap_s=0.005):
    """Samples from `start` to the last loud one before a gap of silence."""
    i, last = start, start
    while i < len(samples) and (i - last) / RATE <= gap_s:
        if abs(samples[i]) > 200:
            last = i
        i += 1
    return last - start


def main():
    pc89 = os.path.abspath(sys.argv[1])
    seconds = max(SECONDS, int(sys.argv[2])) if len(sys.argv) > 2 else SECONDS
    for tool in ("pulseaudio", "parec", "pacat"):
        if not shutil.which(tool):
            skip(tool + " is not installed (tools/setup-deps.sh sound)")
    work = tempfile.mkdtemp(prefix="pc89-sound-")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, PULSE_SINK="cap", SDL_AUDIODRIVER="pulseaudio")
    server = subprocess.Popen(["pulseaudio", "--system=false", "--exit-idle-time=-1", "-n", "-F", "/dev/null",
                               "--load=module-null-sink sink_name=cap", "--load=module-native-protocol-unix"],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    procs = []
    try:
        for _ in range(50):
            if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        else:
            skip("PulseAudio would not start here")
        # A silent stream keeps the sink running, so the monitor never skips a silence.
        procs.append(subprocess.Popen(["pacat", "--raw", "-d", "cap", "--format=s16le", "--channels=1", "--rate=44100"],
                                      env=env, stdin=open("/dev/zero", "rb")))
        rec = subprocess.Popen(["parec", "-d", "cap.monitor", "--raw", "--latency-msec=5", "--format=s16le",
                                "--channels=1", "--rate=44100"], env=env, stdout=subprocess.PIPE)
        procs.append(rec)
        wav_path = os.path.join(work, "rat.wav")
        pid, fd = pty.fork()
        if pid == 0:
            os.environ.clear()
            os.environ.update(env, TERM="xterm-256color", LANG="C.UTF-8")
            os.execv(pc89, [pc89, "--frontend", "terminal", "--seed", "6", "--wav", wav_path, "turtle_demos"])
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        t0 = time.monotonic()
        captured = bytearray()
        stamps = []  # (samples so far, host time of the read)
        seen, typed = b"", False
        rfd = rec.stdout.fileno()
        while time.monotonic() - t0 < seconds:
            ready, _, _ = select.select([fd, rfd], [], [], 0.05)
            if fd in ready:
                try:
                    data = os.read(fd, 1 << 16)
                except OSError:
                    data = b""
                seen = (seen + data)[-4096:]
                for ask, answer in ((b"\x1b[>c", b"\x1b[>41;380;0c"), (b"\x1b[6n", b"\x1b[1;1R"),
                                    (b"\x1b[c", b"\x1b[?62;22c")):
                    if ask in data:
                        os.write(fd, answer)
                if not typed and b"OPCION" in seen:
                    os.write(fd, b"3\r")
                    typed = True
            if rfd in ready:
                data = os.read(rfd, 1 << 16)
                captured += data
                stamps.append((len(captured) // 2, time.monotonic()))
        os.write(fd, b"\r")  # the walk ends at a key
        time.sleep(0.5)
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        time.sleep(0.3)
    finally:
        for p in procs:
            p.kill()
            p.wait()
        server.terminate()
        server.wait()
    w = wave.open(wav_path)
    want = struct.unpack("<%dh" % w.getnframes(), w.readframes(w.getnframes()))
    got = struct.unpack("<%dh" % (len(captured) // 2), bytes(captured[: len(captured) // 2 * 2]))
    shutil.rmtree(work, ignore_errors=True)
    ow, og = onsets(want), onsets(got)
    if not ow or not og:
        print("check-sound: FAIL: %d tones recorded, %d captured" % (len(ow), len(og)))
        sys.exit(1)
    # The capture's clock against the host's, from a second after the first
    # tone on: for each captured tone, a line through the reads' stamps
    # within WINDOW_S of it, sample 0 at the earliest those stamps allow.
    # The sink's rate wanders by some ppm over minutes (some milliseconds
    # over a quarter of an hour), so one line through a long run would not do.
    pts = [p for p in stamps if p[0] >= og[0] + RATE]
    counts = [n for n, _ in pts]

    def host_time(sample):
        near = pts[bisect.bisect_left(counts, sample - WINDOW_S * RATE):bisect.bisect_right(counts, sample + WINDOW_S * RATE)]
        if len(near) < 100:
            near = pts
        mn = statistics.mean(n for n, _ in near)
        mt = statistics.mean(t for _, t in near)
        slope = sum((n - mn) * (t - mt) for n, t in near) / sum((n - mn) ** 2 for n, _ in near)
        return min(t - n * slope for n, t in near) + sample * slope, slope

    # Tones the recording has after the capture ended (the walk ends at a
    # key, and what sounds after it may come after the last read) are not
    # held; the first tone relates the two timelines well enough for that.
    first_offset = host_time(og[0])[0] - ow[0] / RATE
    ow = [wv for wv in ow if wv / RATE + first_offset < stamps[-1][1] - 0.05]
    slope = host_time(og[len(og) // 2])[1]
    print("check-sound: %d tones in the recording, %d captured; the sink's clock runs %.0f ppm off the host's"
          % (len(ow), len(og), (1 / slope / RATE - 1) * 1e6))
    failed = False
    if len(ow) != len(og) or not ow:
        print("check-sound: FAIL: the capture's tones are not the recording's")
        sys.exit(1)
    # Host time of each captured onset against the recording's emulated time.
    offsets = [host_time(g)[0] - wv / RATE for wv, g in zip(ow, og)]
    base = statistics.median(offsets)
    worst = max(abs(o - base) for o in offsets) * 1000
    late = [(ow[i] / RATE, (offsets[i] - base) * 1000) for i in range(len(ow))]
    at_worst = max(late, key=lambda x: abs(x[1]))[0]
    print("check-sound: every tone within %.1f ms of its place (the worst at %.0f s; at %s); allowed %.0f ms"
          % (worst, at_worst, ", ".join("%.0f s %+.1f" % x for x in late[:: max(1, len(late) // 8)]), TOLERANCE_MS))
    if worst > TOLERANCE_MS:
        print("check-sound: FAIL: a tone is %.1f ms off its place" % worst)
        failed = True
    first_want, first_got = tone_length(want, ow[0]), tone_length(got, og[0])
    # Whole: not cut short by a device that opened late. Longer is no cut: a
    # gap of a few ms after it may close up by the tones' own jitter.
    if first_got < first_want - RATE // 1000:
        print("check-sound: FAIL: the first tone is %d samples, the recording's %d" % (first_got, first_want))
        failed = True
    clicks = []
    for g in og:
        start = g
        while start > 0 and abs(got[start - 1]) > 50:
            start -= 1
        end = g + tone_length(got, g)
        edge = RATE // 2000
        if max(abs(v) for v in got[start:start + edge]) >= FULL // 2 or max(abs(v) for v in got[end - edge:end + 1]) >= FULL // 2:
            clicks.append(g / RATE)
    if clicks:
        print("check-sound: FAIL: %d tones start or end with a click (the first at %.1f s of the capture)"
              % (len(clicks), clicks[0]))
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
