#!/usr/bin/env python3
"""kslapp in real terminals under Xvfb, at their defaults, typed into with xdotool and checked
from screenshots: x_terminals.py KSLAPP NAME... (names: x_display.TERMINALS).

In each terminal: the calibration pattern (where the cells are), then a whole run: the intro,
its art's brown, the menu, the coder's form with "owl", Enter, "jo", Alt+b (which neither goes
back nor types), "e", the confirmation taken with Enter, the menu again, and Esc, which quits;
KSL.APP must then hold the same bytes as the same keys give in libvterm. A terminal too small
for the program (kitty's default window) shows the notice instead, and Esc there ends the run
with exit code 0.

A screen is told from the shot without reading text: the cells of a stored screen image that
are blanks (their background shows) or full blocks (their foreground) are sampled, and each of
the image's PC colours must come out as one colour of the terminal's, with different PC colours
different: a screen the image does not match cannot do that. The brown (PC colour 6) must be
the colour the terminal is given for it: AA5500h in direct colour, the 256-colour palette's
AF5F00h, or the terminal's own dark yellow where only the 16 ANSI colours go.
Exit status 0 when every terminal passed, 1 naming what failed, 77 where no X server runs.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import x_display as xd  # noqa: E402

SCREENS = os.path.join(HERE, "..", "..", "src", "app", "screens")
VGA_BROWN, PALETTE_BROWN = (0xAA, 0x55, 0x00), (0xAF, 0x5F, 0x00)
XTERM_DARK_YELLOW = (0xCD, 0xCD, 0x00)  # xterm's colour 3, GNU screen's brown under TERM=screen

# The brown each terminal is seen to get at its defaults (see docs/terminals.md).
BROWN = {"xterm": PALETTE_BROWN, "urxvt": PALETTE_BROWN, "urxvt-tn-xterm": PALETTE_BROWN,
         "st": PALETTE_BROWN, "mlterm": PALETTE_BROWN, "kitty": VGA_BROWN,
         "alacritty": VGA_BROWN, "pterm": PALETTE_BROWN, "sakura": VGA_BROWN,
         "screen": XTERM_DARK_YELLOW, "tmux": PALETTE_BROWN, "screen-meta": XTERM_DARK_YELLOW,
         "tmux-meta": PALETTE_BROWN}
# Known to fail, until the program can do something about it: inside tmux or GNU screen in an
# xterm at its defaults, Alt+b comes as "â" (xterm sends Alt as 8-bit Meta to the multiplexer,
# which keeps the program's ESC[?1036h to itself) and is typed into the field. The runs expect
# that "â" (CP437 83h) in KSL.APP, and fail once it is gone, so that this list is kept true;
# with xterm's metaSendsEscape (screen-meta, tmux-meta), as docs/terminals.md says, Alt works.
ALT_TYPES_A_CIRCUMFLEX = {"screen", "tmux"}


def page(name):
    data = open(os.path.join(SCREENS, name + ".bin"), "rb").read()
    return [(data[2 * i], data[2 * i + 1]) for i in range(min(2000, len(data) // 160 * 80))]


PAGES = {name: page(name) for name in ("intro", "menu", "coder_form", "closing_top")}
# Where the end is the point (Esc's exit code, the user's screen given back: PuTTY's printed
# questions, a multiplexer's own screen), the closing screens are waited out; elsewhere the
# closing screen seen is the quit taken, and the window is closed (the program hangs up).
WAIT_OUT_THE_END = {"xterm", "pterm", "screen", "tmux"}


def sampled(terminal, shot, column, row):
    """The colour most of a cell's sample points show."""
    pixels = terminal.cell_pixels(shot, column, row)
    return max(set(pixels), key=pixels.count)


def match(terminal, shot, name, rows):
    """How well the shot shows the stored screen NAME, its page rows from offset on at the top
    (fewer rows than 25 leave some out): (share of cells right, PC colour -> colour seen)."""
    best = (0.0, {})
    for offset in range(0, 3):
        seen = {}
        cells = []
        for t in range(rows - 1):
            r = t + offset
            if r >= min(23, len(PAGES[name]) // 80):
                break
            for c in range(80):
                char, attribute = PAGES[name][r * 80 + c]
                if char in (0x20, 0x00, 0xFF):
                    colour = (attribute >> 4) & 7
                elif char == 0xDB:
                    colour = attribute & 15
                else:
                    continue
                rgb = sampled(terminal, shot, c + 1, t + 1)
                cells.append((colour, rgb))
                seen.setdefault(colour, {}).setdefault(rgb, 0)
                seen[colour][rgb] += 1
        mapping = {colour: max(counts, key=counts.get) for colour, counts in seen.items()}
        right = sum(1 for colour, rgb in cells if mapping[colour] == rgb)
        # Different PC colours of many cells each must look different.
        many = [mapping[colour] for colour, counts in seen.items() if sum(counts.values()) >= 8]
        if len(set(many)) < len(many) or not cells:
            continue
        share = right / len(cells)
        if share > best[0]:
            best = (share, mapping)
    return best


class Failed(Exception):
    pass


class Run:
    """One terminal with kslapp in it, in a directory of its own."""

    def __init__(self, display, name, kslapp):
        self.name, self.kslapp = name, kslapp
        self.dir = tempfile.mkdtemp(prefix=f"x-{name}-")
        self.passed = False
        os.mkfifo(os.path.join(self.dir, "go"))
        with open(os.path.join(self.dir, "run.sh"), "w") as f:
            f.write(f"cd {self.dir}\nexec 2>shell.err\n{xd.CALIBRATION}\nstty size >size\nread go <go\n"
                    f"env -u NO_COLOR LANG=C.UTF-8 {kslapp} 2>stderr\necho $? >rc\nread go <go\n")
        self.terminal = display.start(name, ["sh", os.path.join(self.dir, "run.sh")])

    def fail(self, what):
        said = "".join(f"\n  {name}: {self.file(name).decode(errors='replace')[-800:]}"
                       for name in ("shell.err", "stderr", "rc") if self.file(name))
        raise Failed(f"{self.name}: {what}{said}")

    def go(self):
        # The shell reads it, or is not (or no longer) there to: then nothing waits for it.
        try:
            fd = os.open(os.path.join(self.dir, "go"), os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            return False
        os.write(fd, b"go\n")
        os.close(fd)
        return True

    def file(self, name):
        path = os.path.join(self.dir, name)
        return open(path, "rb").read() if os.path.exists(path) else None

    def start(self):
        try:
            self.terminal.wait_window()
        except RuntimeError as why:
            self.fail(str(why))
        size = xd.wait_for("size", lambda: (self.file("size") or b"").split(), 20)
        if not size:
            self.fail("the shell in it never ran")
        self.rows, self.columns = int(size[0]), int(size[1])
        if not self.terminal.calibrate(self.rows, self.columns):
            self.fail("the calibration pattern was not seen")
        if not xd.wait_for("the shell's read", self.go, 10):
            self.fail("the shell did not wait to start kslapp")

    def wait_screen(self, name, seconds=20):
        got = xd.wait_for(name, lambda: self._matches(name), seconds, 0.1)
        if not got:
            shot = self.terminal.shot()
            share, _ = match(self.terminal, shot, name, self.rows)
            shot.save_ppm(os.path.join(self.dir, "seen.ppm"))
            self.fail(f"the {name} screen was not seen ({share:.0%} of its cells at best; the window"
                      f" as seen: {self.dir}/seen.ppm, {shot.width} x {shot.height} pixels, cells from"
                      f" {self.terminal.grid})")
        return got

    def _matches(self, name):
        share, mapping = match(self.terminal, self.terminal.shot(), name, self.rows)
        return mapping if share >= 0.97 else None

    def whole_run(self):
        t = self.terminal
        intro = self.wait_screen("intro")
        brown = intro.get(6)
        if brown != BROWN[self.name]:
            self.fail(f"the art's brown is #{bytes(brown).hex()}, not #{bytes(BROWN[self.name]).hex()}")
        t.key("x")
        self.wait_screen("menu")
        t.key("2")
        self.wait_screen("coder_form")
        t.type("owl")
        t.key("Return")
        t.type("jo")
        t.key("alt+b")
        t.type("e")
        t.key(*["Return"] * 26)
        t.key("Return")  # the confirmation's
        self.wait_screen("menu")
        saved = self.file("KSL.APP")
        t.key("Escape")
        if self.name not in WAIT_OUT_THE_END:
            self.wait_screen("closing_top")
            return saved
        rc = xd.wait_for("exit", lambda: self.file("rc"), 20)
        if rc is None or rc.strip() != b"0":
            self.fail(f"Esc in the menu: exit code {rc}")
        self.check_given_back()
        return saved

    def check_given_back(self):
        # The user's screen comes back: the calibration's last mark where it was, the rest of
        # its row blank, nothing scrolled (PuTTY prints the colour questions as text, which
        # must stay on the probe's alternate screen). The cursor stays where it was, on the
        # mark, so that cell is not looked at.
        t = self.terminal

        def given_back():
            shot = t.shot()
            blank = sampled(t, shot, 1, self.rows)
            row = [sampled(t, shot, c, self.rows) for c in range(1, self.columns)]
            above = sampled(t, shot, self.columns, self.rows - 1)
            seen = f"its last row shows {len(set(row))} colours, the row above the mark {above}"
            return (not any(rgb != blank for rgb in row) and above == blank and blank != t.mark, seen)
        # A multiplexer draws its own screen again after the program, in its own time.
        if not xd.wait_for("the user's screen", lambda: given_back()[0], 10):
            self.fail(f"the user's screen did not come back as it was: {given_back()[1]}")

    def notice_run(self):
        # Nothing of the program's screens fits: Esc ends the run as a quit does.
        self.terminal.key("Escape")
        rc = xd.wait_for("exit", lambda: self.file("rc"), 20)
        if rc is None or rc.strip() != b"0":
            self.fail(f"{self.columns} x {self.rows}: Esc at the notice gave exit code {rc}")

    def stop(self):
        if os.path.exists(os.path.join(self.dir, "rc")):
            self.go()
        self.terminal.stop()
        if self.passed:  # a failed run's directory stays, for its files and the window as seen
            shutil.rmtree(self.dir, ignore_errors=True)


def expected_report(kslapp):
    """KSL.APP as the same keys leave it in libvterm."""
    vterm = os.path.join(os.path.dirname(kslapp), "e2e", "vterm_terminal")
    work = tempfile.mkdtemp(prefix="x-vterm-")
    script = ("wait 25 Press a tiny key\nkeys x\nwait 4 Apply as ANSi-artist\nkeys 2\n"
              "wait 2 KsL Coder Application Form\nkeys owl\\rjo\nkeys \\eb\nkeys e\n"
              + "keys \\r\n" * 26 + "wait 23 Press <Return> to proceed\nkeys \\r\n"
              "wait 23 Hit <ESC> to Quit\n")
    subprocess.run([vterm, work, kslapp], input=script.encode(), cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    report = open(os.path.join(work, "KSL.APP"), "rb").read()
    shutil.rmtree(work, ignore_errors=True)
    return report


def main():
    kslapp = os.path.abspath(sys.argv[1])
    names = sys.argv[2:]
    missing = [xd.program_of(n) for n in names if not xd.installed(n)]
    if missing:
        print(f"SKIP: not installed: {' '.join(missing)} (tools/test_dependencies.sh installs them)")
        return xd.SKIP
    try:
        display = xd.XDisplay()
    except xd.NoX as why:
        print(f"SKIP: {why}")
        return xd.SKIP
    failures = []
    report = expected_report(kslapp)
    try:
        for name in names:
            run = Run(display, name, kslapp)
            began = time.monotonic()
            try:
                run.start()
                if run.rows < 22 or run.columns < 80:
                    run.notice_run()
                    seen = f"{run.columns} x {run.rows}: the notice, Esc ends it"
                else:
                    saved = run.whole_run()
                    seen = f"{run.columns} x {run.rows}: whole run"
                    known = report.replace(b"Real Name       : Joe", b"Real Name       : Jo\x83e")
                    if name in ALT_TYPES_A_CIRCUMFLEX and saved == report:
                        run.fail("Alt+b now works: take it out of ALT_TYPES_A_CIRCUMFLEX")
                    elif name in ALT_TYPES_A_CIRCUMFLEX and saved == known:
                        seen += ", Alt+b typed \"\u00e2\" (known, see ALT_TYPES_A_CIRCUMFLEX)"
                    elif saved != report:
                        run.fail(f"KSL.APP differs from libvterm's run: {saved!r}")
                print(f"ok {name}: {seen} ({time.monotonic() - began:.1f} s)")
                run.passed = True
            except (Failed, RuntimeError) as why:
                failures.append(str(why))
                print(f"FAIL {why}")
            finally:
                run.stop()
    finally:
        display.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
