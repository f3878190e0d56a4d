#!/usr/bin/env python3
"""A hostile or unlucky caller of a socket door, over telnet (the caller of door_caller.py with
its own answers):

    door_hostile_caller.py PORT typeahead
        types Enter and "1" as the door starts, before it has answered a single offer: the
        keys reach the program (the intro's key, then the first form).
    door_hostile_caller.py PORT name NAME
        names its terminal NAME (a path, escape codes, 100 kB, ...): the door draws as for a
        name terminfo does not know, and no byte of NAME comes back on the line.
    door_hostile_caller.py PORT abuse
        a subnegotiation of megabytes, a storm of option toggles, window sizes of 60 x 20,
        1 x 1, 0 x 0 and 65535 x 65535, and an IAC at the very end of a write with the rest in
        the next: the door's memory stays small, its replies no more than one a toggle, the
        sizes follow the screen's rules, and the keys after each come through.
    door_hostile_caller.py PORT small
        makes its window 60 x 20 at the intro and leaves it so (the door started with a short
        idle limit): the notice under 80 x 22 carries the idle note, and the door ends.
    door_hostile_caller.py PORT deaf
        reaches the first form, then reads nothing more (its receive buffer small) and asks for
        new window sizes until the door's output fills the line: the door, whose writes wait
        no longer than its idle limit, ends as on a hang-up; the caller waits for that.

Every other scenario ends with a hang-up (the line closed in a form); exits non-zero with the reason
when anything is amiss.
"""
import os
import select
import socket
import sys
import time

from door_caller import Caller, IAC, SB, SE, WILL, WONT, DO, DONT, NOP, ECHO, NAWS, TTYPE

HANDLE_ROW = "Handle      SpaceDog"


class Hostile(Caller):
    def __init__(self, port, terminal_name=b"ANSI", receive_buffer=0):
        if receive_buffer:
            original = socket.create_connection

            def small_connection(address, timeout=None):
                line = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                line.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
                line.settimeout(timeout)
                line.connect(address)
                return line

            socket.create_connection = small_connection
            try:
                super().__init__(port)
            finally:
                socket.create_connection = original
        else:
            super().__init__(port)
        self.line.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.terminal_name = terminal_name

    def take(self, byte):
        # The terminal type asked for: answered with this caller's name (door_caller.py's own
        # answer, ANSI, is then not sent).
        if self.state == "subiac" and byte == SE and self.sub[:2] == bytes([TTYPE, 1]):
            self.send(bytes([IAC, SB, TTYPE, 0]) + self.terminal_name + bytes([IAC, SE]))
            self.state = "data"
            return
        super().take(byte)

    def window(self, columns, rows):
        size = bytes([columns >> 8, columns & 255, rows >> 8, rows & 255]).replace(b"\xff", b"\xff\xff")
        self.send(bytes([IAC, SB, NAWS]) + size + bytes([IAC, SE]))


def door_memory_kib():
    with open("/proc/%s/status" % open("pid").read().strip()) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def to_first_form(caller):
    caller.wait_for(b"ress a tiny key on your keyboar")
    caller.send(b"x")
    caller.wait_for(b"Apply as ANSi-artist")
    caller.send(b"1")
    caller.wait_for(HANDLE_ROW, row=2)


def typeahead(port):
    caller = Hostile(port)
    caller.send(b"\r\n1")  # before a single answer to the door's offers
    caller.wait_for(HANDLE_ROW, row=2)


def name(port, terminal_name):
    caller = Hostile(port, terminal_name)
    to_first_form(caller)
    caller.send(b"q")
    caller.wait_for(HANDLE_ROW + "q", row=2)
    if len(terminal_name) > 3 and terminal_name in bytes(caller.raw):
        sys.exit("the caller's terminal name came back on the line")


def abuse(port):
    caller = Hostile(port)
    caller.wait_for(b"ress a tiny key on your keyboar")
    # 8 MB of a subnegotiation, ended only at the end.
    caller.send(bytes([IAC, SB, 39]))
    for _ in range(8):
        caller.send(b"k" * (1 << 20))
    caller.send(bytes([IAC, SE]) + b"x")
    caller.wait_for(b"Apply as ANSi-artist")
    memory = door_memory_kib()
    if memory > 64 * 1024:
        sys.exit("the door grew to %d KiB on a long subnegotiation" % memory)
    # 3000 times: DONT and DO echo, WONT and WILL the window size, WILL of an option not wanted.
    before = len(caller.raw)
    toggles = 3000
    caller.send(bytes([IAC, DONT, ECHO, IAC, DO, ECHO, IAC, WONT, NAWS, IAC, WILL, NAWS, IAC, WILL, 99]) * toggles)
    caller.send(b"1")
    caller.wait_for(HANDLE_ROW, row=2)
    replies = bytes(caller.raw[before:])
    commands = sum(replies.count(bytes([IAC, verb])) for verb in (WILL, WONT, DO, DONT))
    if commands > 5 * toggles:
        sys.exit("%d replies to %d commands" % (commands, 5 * toggles))
    # The window sizes: the notice under 80 x 22, nothing for 0 x 0, the form on a huge one.
    mark = len(caller.data)
    caller.window(60, 20)
    caller.wait_for(mark=mark, text=b"Please make this terminal at least 80 x 22 (it is 60 x 20).")
    # At 1 x 1 the notice is its first letter, alone on a cleared screen.
    mark = len(caller.data)
    caller.window(1, 1)
    caller.wait_for(mark=mark, text=b"\x1b[2J\x1b[HP")
    caller.window(0, 0)
    caller.window(65535, 65535)
    caller.wait_for(HANDLE_ROW, row=2)
    caller.window(80, 25)
    # An IAC at the very end of one write, the rest in the next; a NOP between the keys.
    caller.send(b"a" + bytes([IAC]))
    caller.send(bytes([IAC]) + b"b" + bytes([IAC]))
    caller.send(bytes([NOP]) + b"c")
    caller.wait_for(HANDLE_ROW + "a bc", row=2)


def small(port):
    caller = Hostile(port)
    caller.wait_for(b"ress a tiny key on your keyboar")
    mark = len(caller.data)
    caller.window(60, 20)
    caller.wait_for(mark=mark, text=b"(it is 60 x 20).")
    caller.wait_for(mark=mark, text=b"No key for a while")
    caller.wait_closed()


def deaf(port):
    caller = Hostile(port, receive_buffer=4096)
    to_first_form(caller)
    caller.line.setblocking(False)
    sizes = [(80, 25), (100, 30)]
    flood_end, i = time.monotonic() + 60, 0
    while time.monotonic() < flood_end:
        columns, rows = sizes[i % 2]
        i += 1
        size = bytes([IAC, SB, NAWS, 0, columns, 0, rows, IAC, SE])
        try:
            if caller.line.send(size) < len(size):
                break
        except BlockingIOError:
            break
    else:
        sys.exit("the door took window sizes for a minute from a caller who reads nothing")
    # The door's end, as the board records it.
    end = time.monotonic() + 60
    while not os.path.exists("rc"):
        if time.monotonic() > end:
            sys.exit("the door still writes to a caller who reads nothing")
        select.select([], [], [], 0.05)


def main():
    port, scenario = int(sys.argv[1]), sys.argv[2]
    if scenario == "typeahead":
        typeahead(port)
    elif scenario == "name":
        name(port, os.fsencode(sys.argv[3]))
    elif scenario == "abuse":
        abuse(port)
    elif scenario == "small":
        small(port)
    elif scenario == "deaf":
        deaf(port)
    print("caller: %s held" % scenario)


main()
