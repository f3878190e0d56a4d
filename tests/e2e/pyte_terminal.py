#!/usr/bin/env python3
# A third real terminal for the end-to-end tests: pyte, whose width function the test sets. The
# program runs on a pseudo-terminal of 80 x 25; pyte answers its cursor reports from its own
# cursor, which moves by the width that function gives each character.
#
#   pyte_terminal.py [--ambiguous-wide] [--cp437] [--cterm] [--silent] [--late MS] [--term NAME]
#                    KSLAPP OUT.json
#     --ambiguous-wide  East Asian ambiguous characters take two columns (xterm -cjk_width,
#                       GNOME Terminal, iTerm2 set so); otherwise one, as wcwidth says
#     --cp437, --cterm, --silent, --late MS, --term NAME: the caller's terminal, as for the C++
#                       harnesses (tests/pty/vterm_pty.h): a code page 437 caller (every byte
#                       from 80h up shown as its CP437 glyph; with --cterm SyncTERM's CTerm, its
#                       device attributes and control glyphs), no answers, answers MS late,
#                       TERM (default ansi for a code page 437 caller, else xterm-256color; "-"
#                       leaves it unset)
#   Walks through the intro, the menu and the coder form and writes OUT.json: for each screen
#   its 25 rows of cells [character, foreground, background, bold, blink, reverse] (blink
#   where this pyte has it; a wide character is followed by a cell of ""), and the program's
#   exit code.
import argparse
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

parser = argparse.ArgumentParser()
parser.add_argument("--ambiguous-wide", action="store_true")
parser.add_argument("--cp437", action="store_true")
parser.add_argument("--cterm", action="store_true")
parser.add_argument("--silent", action="store_true")
parser.add_argument("--late", type=int, default=0, metavar="MS")
parser.add_argument("--term", default="")
parser.add_argument("kslapp")
parser.add_argument("out")
options = parser.parse_args()
options.cp437 = options.cp437 or options.cterm
AMBIGUOUS_WIDE = options.ambiguous_wide
KSLAPP, OUT = options.kslapp, options.out
TERM = options.term or ("ansi" if options.cp437 else "xterm-256color")
# The control codes a CTerm obeys; it shows the glyphs of the others.
OBEYED = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1B}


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
        self.late = []  # (due time, bytes) of the answers a slow line holds back

    def write_process_input(self, data):
        """pyte's answers: none where silent, CTerm's device attributes, late on a slow line."""
        if options.silent:
            return
        if options.cterm and data.startswith("\x1b[?") and data.endswith("c"):
            data = "\x1b[=67;84;101;114;109;1;332c"
        if options.late:
            self.late.append((time.monotonic() + options.late / 1000, data.encode()))
        else:
            os.write(self.master, data.encode())

    def send_due_answers(self, seconds):
        """Sends the answers that are due; the time until the next one, at most seconds."""
        now = time.monotonic()
        while self.late and self.late[0][0] <= now:
            os.write(self.master, self.late.pop(0)[1])
        return min([seconds] + [due - now for due, _ in self.late[:1]])


pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    # A code page 437 caller comes through a board, which says UTF-8 in its own LANG.
    os.environ.update(LANG="en_US.UTF-8" if options.cp437 else "C.UTF-8")
    if TERM == "-":
        os.environ.pop("TERM", None)
    else:
        os.environ.update(TERM=TERM)
    for name in ("LC_ALL", "LC_CTYPE", "COLORTERM", "NO_COLOR", "ESCDELAY", "TMUX"):
        os.environ.pop(name, None)
    os.execv(KSLAPP, [KSLAPP])

screen = Terminal(master)
# pyte keeps only the cells written so far, and an erase reaches only those: every cell is
# there from the start, so that erasing paints the whole screen as on a real terminal.
for y in range(25):
    for x in range(80):
        screen.buffer[y][x] = screen.default_char
stream = pyte.Stream(screen) if options.cp437 else pyte.ByteStream(screen)


def shown(data):
    """The program's bytes as a code page 437 terminal takes them."""
    text = []
    for byte in data:
        glyph = byte >= 0x80 or (options.cterm and (byte < 0x20 or byte == 0x7F) and byte not in OBEYED)
        text.append(bytes([byte]).decode("cp437") if glyph else chr(byte))
    return "".join(text)


def pump(seconds):
    """Feeds the program's output to pyte for up to seconds; False once it has ended."""
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return True
        wait = screen.send_due_answers(left)
        ready, _, _ = select.select([master], [], [], wait)
        if not ready:
            if wait < left:
                continue
            return True
        try:
            data = os.read(master, 65536)
        except OSError:
            return False
        if not data:
            return False
        stream.feed(shown(data) if options.cp437 else data)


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
