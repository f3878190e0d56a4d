#!/usr/bin/env python3
# A third real terminal for the end-to-end tests: pyte, whose width function the test sets. The
# program runs on a pseudo-terminal of 80 x 25; pyte answers its cursor reports from its own
# cursor, which moves by the width that function gives each character.
#
#   pyte_terminal.py [--ambiguous-wide] KSLAPP OUT.json
#     --ambiguous-wide  East Asian ambiguous characters take two columns (xterm -cjk_width,
#                       GNOME Terminal, iTerm2 set so); otherwise one, as wcwidth says
#   Walks through the intro, the menu and the coder form and writes OUT.json: for each screen
#   its 25 rows of cells [character, foreground, background, bold, blink, reverse] (blink
#   where this pyte has it; a wide character is followed by a cell of ""), and the program's
#   exit code.
import fcntl
import json
import os
import pty
import select
import signal
import struct
import sys
import termios
import time
import unicodedata

import pyte
import pyte.screens
from wcwidth import wcwidth

AMBIGUOUS_WIDE = "--ambiguous-wide" in sys.argv
args = [a for a in sys.argv[1:] if not a.startswith("--")]
KSLAPP, OUT = args


def width(char):
    if AMBIGUOUS_WIDE and unicodedata.east_asian_width(char) == "A":
        return 2
    return wcwidth(char)


# pyte measures every drawn character with the module's wcwidth.
pyte.screens.wcwidth = width


class Terminal(pyte.Screen):
    def __init__(self, master):
        super().__init__(80, 25)
        self.master = master

    def write_process_input(self, data):
        os.write(self.master, data.encode())


pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
    for name in ("LC_ALL", "LC_CTYPE", "COLORTERM", "NO_COLOR"):
        os.environ.pop(name, None)
    os.execv(KSLAPP, [KSLAPP])

screen = Terminal(master)
# pyte keeps only the cells written so far, and an erase reaches only those: every cell is
# there from the start, so that erasing paints the whole screen as on a real terminal.
for y in range(25):
    for x in range(80):
        screen.buffer[y][x] = screen.default_char
stream = pyte.ByteStream(screen)


def pump(seconds):
    """Feeds the program's output to pyte for up to seconds; False once it has ended."""
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return True
        ready, _, _ = select.select([master], [], [], left)
        if not ready:
            return True
        try:
            data = os.read(master, 65536)
        except OSError:
            return False
        if not data:
            return False
        stream.feed(data)


def row_text(row):
    return "".join(screen.buffer[row][column].data for column in range(80))


def wait_row(row, text, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if text in row_text(row - 1):
            return
        pump(0.05)
    sys.exit("row %d never showed %r; the screen:\n%s" % (row, text, "\n".join(screen.display)))


def settled():
    """The screen once nothing has come for 300 ms."""
    while True:
        before = [row_text(r) for r in range(25)]
        pump(0.3)
        if before == [row_text(r) for r in range(25)]:
            break
    return [
        [
            [c.data, c.fg, c.bg, c.bold, getattr(c, "blink", False), c.reverse]
            for c in (screen.buffer[row][column] for column in range(80))
        ]
        for row in range(25)
    ]


def keys(data):
    os.write(master, data.encode())


screens = {}
wait_row(25, "ress a tiny key on your keyboar")
screens["intro"] = settled()
keys("x")
wait_row(4, "Apply as ANSi-artist")
screens["menu"] = settled()
keys("2")
wait_row(2, "Coder Application Form")
keys("KsL trial\r")
wait_row(2, "KsL trial")
screens["form"] = settled()
os.kill(pid, signal.SIGTERM)
while pump(1):
    pass
_, status = os.waitpid(pid, 0)
with open(OUT, "w", encoding="utf-8") as out:
    json.dump({"screens": screens, "exit": os.waitstatus_to_exitcode(status)}, out)
