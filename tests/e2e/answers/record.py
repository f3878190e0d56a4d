#!/usr/bin/env python3
"""Records what real terminals answer to kslapp's start-up probe: each terminal is started under
Xvfb at its defaults, runs kslapp under strace (reads and writes, every byte), and what kslapp
read from the terminal until its first frame went out is written to NAME.answers here, with the
probe kslapp wrote. kslapp is then ended with SIGTERM (nothing is typed: every byte read is an
answer). tests/e2e/recorded_answers.sh replays these files.

    python3 tests/e2e/answers/record.py build/kslapp [NAME...]     (names: x_display.TERMINALS)
"""
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import x_display  # noqa: E402

CALL = re.compile(r'^(read|write)\((\d+), "((?:\\x[0-9a-f]{2})*)"')


def escaped(data):
    """The bytes as the fixtures write them: printable ASCII as it is, the rest as \\xHH."""
    return "".join(chr(b) if 0x21 <= b <= 0x7E and b != 0x5C else f"\\x{b:02x}" for b in data)


def version(name):
    package = {"urxvt": "rxvt-unicode", "urxvt-tn-xterm": "rxvt-unicode", "st": "stterm", "screen": "screen",
               "tmux": "tmux"}.get(name, x_display.program_of(name))
    if name == "sakura":
        package = "libvte-2.91-0"
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True, text=True)
    return f"{package} {out.stdout}"


def escaped_hex(text):
    return "".join(f"\\x{b:02x}" for b in text.encode())


def calls(trace, kslapp):
    """kslapp's reads from and writes to the terminal, in order: (kind, bytes)."""
    got = []
    started = False
    for line in open(trace, encoding="ascii", errors="replace"):
        started = started or line.startswith(f'execve("{escaped_hex(kslapp)}"')
        m = CALL.match(line)
        if started and m and m.group(2) in ("0", "1"):
            got.append((m.group(1), bytes.fromhex(m.group(3).replace("\\x", ""))))
    return got


def record(display, kslapp, name):
    work = tempfile.mkdtemp(prefix=f"answers-{name}-")
    with open(os.path.join(work, "run.sh"), "w") as f:
        f.write(f"cd {work}\nexport LANG=C.UTF-8\nexec strace -o trace -e trace=read,write,execve -xx -s 65536 "
                f"sh -c 'echo $$ >pid; echo $TERM >term; echo ${{COLORTERM:-}} >colorterm; exec {kslapp}' 2>stderr\n")
    terminal = display.start(name, ["sh", os.path.join(work, "run.sh")])
    trace = os.path.join(work, "trace")

    def framed(answered):
        # The first frame is the write after the probe's; the answers to what it asks (the meta
        # modes) come soon after it, where the terminal answers them.
        if not os.path.exists(trace):
            return False
        c = calls(trace, kslapp)
        writes = [i for i, (kind, _) in enumerate(c) if kind == "write"]
        return len(writes) >= 2 and (not answered or any(kind == "read" for kind, _ in c[writes[1]:]))
    ok = x_display.wait_for("first frame", lambda: framed(False), 20)
    x_display.wait_for("answers to the first frame", lambda: framed(True), 2)
    time.sleep(0.5)  # answers still on their way: a recording, not a test
    pid = int(open(os.path.join(work, "pid")).read())
    os.kill(pid, 15)
    terminal.process.wait(10)
    c = calls(trace, kslapp)
    term = open(os.path.join(work, "term")).read().strip()
    colorterm = open(os.path.join(work, "colorterm")).read().strip()
    started = " ".join(x_display.TERMINALS[name])
    out = [f"# {name}: {version(name)}, started as `{started} COMMAND` under Xvfb, TERM={term},",
           f"# COLORTERM={colorterm or '(unset)'}.",
           "# Recorded by tests/e2e/answers/record.py: kslapp under strace; every read of the",
           "# terminal until kslapp ended, none of it typed. One line a read (or write), bytes as",
           "# \\xHH but for printable ASCII.",
           f"terminal {name}", f"term {term}", f"colorterm {colorterm}"]
    writes = 0
    for kind, data in c:
        if kind == "write":
            writes += 1
            if writes == 1:
                out.append("probe " + escaped(data))
            elif writes == 2:
                out.append("frame")
        else:
            out.append("read " + escaped(data))
    if not ok:
        out.append("# no first frame within 20 s")
    with open(os.path.join(HERE, f"{name}.answers"), "w") as f:
        f.write("\n".join(out) + "\n")
    print(name, "recorded" if ok else "NO FRAME", work)


def main():
    kslapp = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(x_display.TERMINALS)
    display = x_display.XDisplay()
    try:
        for name in names:
            record(display, kslapp, name)
    finally:
        display.close()


if __name__ == "__main__":
    main()
