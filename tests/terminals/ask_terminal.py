#!/usr/bin/env python3
"""Asks the terminal it runs in for the cursor style, the palette entries
named after the file and the meta key mode, and writes the raw answers to
the file. Usage: ask_terminal.py FILE ENTRY..."""
import os
import select
import sys
import termios
import time
import tty

fd = sys.stdin.fileno()
old = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    entries = b"".join(b"\x1b]4;%d;?\x1b\\" % int(e) for e in sys.argv[2:])
    os.write(1, b"\x1bP$q q\x1b\\" + entries + b"\x1b[?1036$p\x1b[c")
    answers = b""
    end = time.time() + 3
    while time.time() < end:
        if select.select([fd], [], [], 0.1)[0]:
            answers += os.read(fd, 4096)
            if answers.rstrip().endswith(b"c") and b"\x1b[?" in answers:
                break
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, old)
with open(sys.argv[1], "wb") as f:
    f.write(answers or b"none")
