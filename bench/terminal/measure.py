#!/usr/bin/env python3
"""Whole-process figures of the terminal front-end, in a pseudo-terminal:
start-up, key-to-screen latency, Esc latency, CPU while the marquee waits,
and bytes written per marquee step.

Usage: measure.py BUILD_DIR   (the key-echo program of the terminal tests)
"""
import os, pty, select, statistics, sys, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
key_echo = os.path.join(build, "tests/platform/frontends/terminal/terminal_key_echo")
pc89 = os.path.join(build, "tools/pc89/pc89")


def spawn(argv, env_extra):
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", **env_extra)
        os.execve(argv[0], argv, env)
    os.set_blocking(fd, False)
    import fcntl, struct, termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


class Pty:
    def __init__(self, argv, env_extra={}):
        self.t0 = time.monotonic()
        self.pid, self.fd = spawn(argv, env_extra)
        self.out = b""
        self.total = 0

    def read_until(self, needle, timeout=5.0):
        end = time.monotonic() + timeout
        while needle not in self.out:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError(needle, self.out)
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    raise TimeoutError(needle)
                self.total += len(data)
                self.out += data
                if b"\x1b[c" in data:  # answer the device-attributes probe as an xterm without sixel
                    os.write(self.fd, b"\x1b[?62;22c")
        return time.monotonic()

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], end - time.monotonic())
            if r:
                try:
                    self.total += len(os.read(self.fd, 65536))
                except OSError:
                    return

    def close(self):
        try:
            os.kill(self.pid, 15)
            os.waitpid(self.pid, 0)
        except OSError:
            pass


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


p = Pty([key_echo], {"PC89_FRONTEND": "terminal"})
start = p.read_until(b"keys:") - p.t0
latencies = []
for ch in b"acdefhijklmnoprstuvw":  # one line each, before the screen would scroll
    p.out = b""
    t = time.monotonic()
    os.write(p.fd, bytes([ch]))
    latencies.append(p.read_until(b"(%d)" % ch) - t)
    time.sleep(0.01)
p.out = b""
t = time.monotonic()
os.write(p.fd, b"\x1b")
esc = p.read_until(b"(27)") - t
p.close()
print(f"start-up to first screen: {start * 1000:.1f} ms")
print(f"key to screen: median {statistics.median(latencies) * 1000:.2f} ms, max {max(latencies) * 1000:.2f} ms")
print(f"lone Esc to screen: {esc * 1000:.1f} ms")

# The marquee at its own pace waits 5 s a step: what does waiting cost?
m = Pty([pc89, "--frontend", "terminal", "marquee"])
m.drain(1.0)
a = cpu_ticks(m.pid)
m.drain(10.0)
b = cpu_ticks(m.pid)
m.close()
print(f"CPU while the marquee waits: {(b - a) / 100 / 10 * 100:.2f} % of a core")

# Bytes per step, at 100 times the pace: a step every 50 ms.
m = Pty([pc89, "--frontend", "terminal", "--speed", "100", "marquee"])
m.drain(1.0)
before = m.total
m.drain(3.0)
m.close()
print(f"bytes written per marquee step: {(m.total - before) / 60:.0f}")
