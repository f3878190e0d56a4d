#!/usr/bin/env python3
"""A board's socket door, as Synchronet and Mystic run one on Linux: listens on 127.0.0.1,
accepts one caller, writes DOOR32.SYS naming the connected socket's descriptor (comm type 2)
and starts kslapp with that descriptor and nothing on standard input and output.

    door_board.py KSLAPP [ARG...]

Files in the current directory: "port" (the port to call, once listening), "pid" (kslapp's
process id, once started), "stdout" and "stderr" (kslapp's), "rc" (its exit code, at its end).
DOOR_HANDLE, DOOR_REALNAME, DOOR_MINUTES and DOOR_EMULATION set those lines of DOOR32.SYS;
DOOR_NONBLOCKING=1 hands the socket over in non-blocking mode, as some boards keep theirs.
"""
import os
import socket
import subprocess
import sys


def write_atomically(name, text):
    with open(name + ".tmp", "w") as f:
        f.write(text)
    os.rename(name + ".tmp", name)


def main():
    kslapp, args = sys.argv[1], sys.argv[2:]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    write_atomically("port", str(server.getsockname()[1]))
    caller, _ = server.accept()
    server.close()
    fd = caller.fileno()
    if os.environ.get("DOOR_NONBLOCKING"):
        caller.setblocking(False)
    lines = ["2", str(fd), "38400", "Test Board 1.0", "7",
             os.environ.get("DOOR_REALNAME", "Hans Mueller"),
             os.environ.get("DOOR_HANDLE", "SpaceDog"), "50",
             os.environ.get("DOOR_MINUTES", "60"), os.environ.get("DOOR_EMULATION", "1"), "1"]
    with open("DOOR32.SYS", "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    with open("stdout", "wb") as out, open("stderr", "wb") as err:
        door = subprocess.Popen([kslapp, "-d", "DOOR32.SYS"] + args, pass_fds=(fd,),
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        write_atomically("pid", str(door.pid))
        # The board keeps no copy: the caller's line ends with the door.
        caller.close()
        write_atomically("rc", str(door.wait()))


main()
