#!/usr/bin/env python3
"""A board's socket door, as Synchronet and Mystic run one on Linux: listens on 127.0.0.1,
accepts one caller, writes DOOR32.SYS naming the connected socket's descriptor (comm type 2)
and starts kslapp with that descriptor and nothing on standard input and output.

    door_board.py KSLAPP [ARG...]

Files in the current directory: "port" (the port to call, once listening), "pid" (kslapp's
process id, once started), "started" (the wall clock in ns just before kslapp started), "stdout" and "stderr" (kslapp's), "rc" (its exit code, at its end).
DOOR_HANDLE, DOOR_REALNAME, DOOR_MINUTES and DOOR_EMULATION set those lines of DOOR32.SYS;
DOOR_NONBLOCKING=1 hands the socket over in non-blocking mode, as some boards keep theirs.
DOOR_NEGOTIATE=1: the board negotiates with the caller first, as boards do when a caller
connects (WILL ECHO, WILL SGA, DO NAWS, DO TTYPE, and the terminal type asked for), and hands
the line over once the caller has told its size and type: a caller's client then does not
answer the door's DO for those options again (RFC 1143).
DOOR_PASSTHRU=1: as Synchronet does since 2019, the board negotiates with the caller itself and
hands the door a loopback socket of its own, relaying plain data: telnet read out of the
caller's input, FFh doubled in the door's output; DOOR32.SYS names Synchronet on line 4.
"""
import os
import select
import socket
import subprocess
import sys
import time


def write_atomically(name, text):
    with open(name + ".tmp", "w") as f:
        f.write(text)
    os.rename(name + ".tmp", name)


IAC, SB, SE, WILL, DO = 255, 250, 240, 251, 253
ECHO, SGA, TTYPE, NAWS = 1, 3, 24, 31


def negotiate(caller):
    """The board's own greeting; returns once the caller's size and terminal type have come."""
    caller.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, NAWS, IAC, DO, TTYPE,
                          IAC, SB, TTYPE, 1, IAC, SE]))
    seen = bytearray()
    size = bytes([IAC, SB, NAWS])
    name = bytes([IAC, SB, TTYPE, 0])
    while not (size in seen and name in seen and seen.rfind(bytes([IAC, SE])) > seen.rfind(name)):
        if not select.select([caller], [], [], 10)[0]:
            sys.exit("the caller did not negotiate with the board")
        chunk = caller.recv(4096)
        if not chunk:
            sys.exit("the caller hung up during the board's negotiation")
        seen += chunk


def strip_telnet(state, data):
    """The caller's data with telnet read out; state: [phase] carried between chunks."""
    out = bytearray()
    for byte in data:
        phase = state[0]
        if phase == "data":
            if byte == IAC:
                state[0] = "iac"
            else:
                out.append(byte)
        elif phase == "iac":
            state[0] = "data"
            if byte == IAC:
                out.append(byte)
            elif byte in (WILL, WILL + 1, DO, DO + 1):
                state[0] = "option"
            elif byte == SB:
                state[0] = "sub"
        elif phase == "option":
            state[0] = "data"
        elif phase == "sub":
            if byte == IAC:
                state[0] = "subiac"
        elif phase == "subiac":
            state[0] = "data" if byte == SE else "sub"
    return bytes(out)


def passthru(caller):
    """Starts the relay; returns the door's end of the loopback socket."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    board_end = socket.create_connection(listener.getsockname())
    door_end, _ = listener.accept()
    listener.close()
    caller.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, NAWS, IAC, DO, TTYPE]))

    def relay():
        state = ["data"]
        ends = [caller, board_end]
        while True:
            for end in select.select(ends, [], [])[0]:
                chunk = end.recv(4096)
                if not chunk:
                    return
                if end is caller:
                    board_end.sendall(strip_telnet(state, chunk))
                else:
                    caller.sendall(chunk.replace(bytes([IAC]), bytes([IAC, IAC])))

    if os.fork() == 0:
        door_end.close()
        relay()
        os._exit(0)
    board_end.close()
    caller.close()
    return door_end


def main():
    kslapp, args = sys.argv[1], sys.argv[2:]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    write_atomically("port", str(server.getsockname()[1]))
    caller, _ = server.accept()
    server.close()
    if os.environ.get("DOOR_NEGOTIATE"):
        negotiate(caller)
    board = "Test Board 1.0"
    if os.environ.get("DOOR_PASSTHRU"):
        caller = passthru(caller)
        board = "Synchronet BBS for Linux  Version 3.21a"
    fd = caller.fileno()
    if os.environ.get("DOOR_NONBLOCKING"):
        caller.setblocking(False)
    lines = ["2", str(fd), "38400", board, "7",
             os.environ.get("DOOR_REALNAME", "Hans Mueller"),
             os.environ.get("DOOR_HANDLE", "SpaceDog"), "50",
             os.environ.get("DOOR_MINUTES", "60"), os.environ.get("DOOR_EMULATION", "1"), "1"]
    with open("DOOR32.SYS", "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    with open("stdout", "wb") as out, open("stderr", "wb") as err:
        started = time.time_ns()
        door = subprocess.Popen([kslapp, "-d", "DOOR32.SYS"] + args, pass_fds=(fd,),
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        write_atomically("started", str(started))
        write_atomically("pid", str(door.pid))
        # The board keeps no copy: the caller's line ends with the door.
        caller.close()
        write_atomically("rc", str(door.wait()))


main()
