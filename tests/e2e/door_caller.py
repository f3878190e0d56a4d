#!/usr/bin/env python3
"""A board's caller with a code page 437 terminal (as SyncTERM is), scripted over telnet:
negotiates as a telnet client does, shows the door's data in pyte as a CP437 terminal would
(each byte one character, so the probe character moves the cursor three columns; pyte
answers the door's questions), and types a form.

    door_caller.py PORT

Fills the first form: Enter on the handle, then in the real name an FFh (IAC IAC on the line)
and a telnet NOP between the letters typed; Enter (CR NUL, CR LF) on the rest, the save, Esc.
Checks that the door sends no lone IAC (an FFh of its data doubled), and exits non-zero with
the reason when anything is amiss.
"""
import select
import socket
import sys
import time

import pyte

IAC, DONT, DO, WONT, WILL, SB, SE, NOP = 255, 254, 253, 252, 251, 250, 240, 241
BINARY, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31


class Caller:
    def __init__(self, port):
        self.line = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.raw = bytearray()   # every byte the door sent
        self.data = bytearray()  # its data, the telnet protocol read out
        self.state = "data"
        self.sub = bytearray()
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.Stream(self.screen)
        self.screen.write_process_input = lambda answer: self.send(answer.encode("latin-1"))

    def send(self, data):
        self.line.sendall(data)

    def command(self, verb, option):
        self.send(bytes([IAC, verb, option]))

    def negotiate(self, verb, option):
        if verb == DO and option == NAWS:
            self.command(WILL, NAWS)
            self.send(bytes([IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE]))
        elif verb == DO and option in (TTYPE, BINARY, SGA):
            self.command(WILL, option)
        elif verb == WILL and option in (ECHO, SGA, BINARY):
            self.command(DO, option)
        elif verb in (DO, WILL):
            self.command(WONT if verb == DO else DONT, option)

    def take(self, byte):
        if self.state == "data":
            if byte == IAC:
                self.state = "iac"
            else:
                self.show(byte)
        elif self.state == "iac":
            if byte == IAC:
                self.show(byte)
                self.state = "data"
            elif byte in (WILL, WONT, DO, DONT):
                self.verb, self.state = byte, "option"
            elif byte == SB:
                self.sub, self.state = bytearray(), "sub"
            else:
                self.state = "data"
        elif self.state == "option":
            self.negotiate(self.verb, byte)
            self.state = "data"
        elif self.state == "sub":
            if byte == IAC:
                self.state = "subiac"
            else:
                self.sub.append(byte)
        elif self.state == "subiac":
            if byte == SE:
                if self.sub[:2] == bytes([TTYPE, 1]):
                    self.send(bytes([IAC, SB, TTYPE, 0]) + b"ANSI" + bytes([IAC, SE]))
                self.state = "data"
            else:
                self.sub.append(byte)
                self.state = "sub"

    def show(self, byte):
        self.data.append(byte)
        self.stream.feed(bytes([byte]).decode("cp437"))

    def row(self, number):
        return self.screen.display[number - 1]

    def wait_for(self, text, seconds=10, row=None, mark=0):
        """Waits for text in the door's data from the offset mark on, or on a row of the screen."""
        end = time.monotonic() + seconds
        while (text not in self.data[mark:]) if row is None else (text not in self.row(row)):
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.line], [], [], left)[0]:
                sys.exit("never came: %r; screen:\n%s" % (text, "\n".join(self.screen.display)))
            chunk = self.line.recv(65536)
            if not chunk:
                sys.exit("line closed while waiting for %r" % text)
            self.raw += chunk
            for byte in chunk:
                self.take(byte)

    def wait_closed(self, seconds=20):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if select.select([self.line], [], [], end - time.monotonic())[0]:
                chunk = self.line.recv(65536)
                if not chunk:
                    return
                self.raw += chunk
        sys.exit("the line stayed open")


def main():
    caller = Caller(int(sys.argv[1]))
    caller.wait_for(b"ress a tiny key on your keyboar")
    caller.send(b"x")
    caller.wait_for(b"Apply as ANSi-artist")
    caller.send(b"1")
    caller.wait_for("Handle      SpaceDog ", row=2)
    caller.send(b"\r\0")
    caller.wait_for("Real Name   Hans Mueller ", row=3)
    caller.send(b"a" + bytes([IAC, IAC]) + bytes([IAC, NOP]) + b"b")
    # The no-break space FFh goes to the terminal as a blank (see cell_look.cpp).
    caller.wait_for("Real Name   Hans Muellera b ", row=3)
    caller.send(b"\r\n")
    for _ in range(3, 28):
        caller.send(b"\r\0")
    caller.wait_for("Press <Return> to proceed", row=23)
    caller.send(b"\r")
    caller.wait_for("Hit <ESC> to Quit", row=23)
    caller.send(b"\x1b")
    caller.wait_closed()
    # No IAC but a doubled one or a command of the door's own.
    raw, i = bytes(caller.raw), 0
    while i < len(raw):
        if raw[i] == IAC:
            if i + 1 >= len(raw) or raw[i + 1] not in (IAC, WILL, WONT, DO, DONT, SB, SE):
                sys.exit("a lone IAC at %d: %r" % (i, raw[max(0, i - 20):i + 20]))
            i += 2 if raw[i + 1] in (IAC, SB, SE) else 3
        else:
            i += 1
    print("caller: %d bytes from the door" % len(raw))


if __name__ == "__main__":
    main()
