"""Real terminals under Xvfb for the end-to-end tests and the answer recordings: one X server
for a whole script, terminals started in it at their defaults with a command, their windows
found, typed into with xdotool (XTEST, as a keyboard types) and read back as screenshots (xwd),
whose cells are sampled at positions computed from a calibration pattern the command draws first.

    display = XDisplay()                  # or raise NoX (the caller skips: exit 77)
    term = display.start("xterm", "sh run.sh")   # see TERMINALS for the names
    term.wait_window(); term.key("Escape"); term.type("owl"); shot = term.shot()
"""
import os
import shutil
import struct
import subprocess
import tempfile
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for the e2e scripts


class NoX(Exception):
    """No X server can start here, or a tool is missing: the test cannot run."""


# How each terminal is started at its defaults with a command, by its Debian program's name.
# screen and tmux run inside xterm, as people start them.
TERMINALS = {
    "xterm": ["xterm", "-e"],
    "urxvt": ["urxvt", "-e"],
    "urxvt-tn-xterm": ["urxvt", "-tn", "xterm", "-e"],
    "st": ["st", "-e"],
    "mlterm": ["mlterm", "-e"],
    "kitty": ["kitty"],
    "alacritty": ["alacritty", "-e"],
    "pterm": ["pterm", "-e"],
    "sakura": ["sakura", "-x"],
    "screen": ["xterm", "-e", "screen"],
    "tmux": ["xterm", "-e", "tmux", "-f", "/dev/null", "new-session"],
    # With the xterm setting that docs/terminals.md gives for Alt inside a multiplexer.
    "screen-meta": ["xterm", "-xrm", "XTerm*metaSendsEscape: true", "-e", "screen"],
    "tmux-meta": ["xterm", "-xrm", "XTerm*metaSendsEscape: true", "-e", "tmux", "-f", "/dev/null",
                  "new-session"],
}
MULTIPLEXED = {"screen": "screen", "tmux": "tmux", "screen-meta": "screen", "tmux-meta": "tmux"}


def program_of(name):
    return TERMINALS[name][0]


def installed(name):
    needs = TERMINALS[name][:1] + ([MULTIPLEXED[name]] if name in MULTIPLEXED else [])
    return all(shutil.which(program) for program in needs)


def wait_for(what, test, seconds=20.0, step=0.05):
    """Polls test() until it gives something true; that, or None after the time."""
    end = time.monotonic() + seconds
    while True:
        got = test()
        if got:
            return got
        if time.monotonic() > end:
            return None
        time.sleep(step)


class XDisplay:
    def __init__(self, width=1600, height=1200):
        for tool in ("Xvfb", "xdotool", "xwd", "xwininfo"):
            if shutil.which(tool) is None:
                raise NoX(f"{tool} is not installed (Debian: xvfb, xdotool, x11-apps)")
        self.server = None
        for number in range(50 + os.getpid() % 400, 1000):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            read, write = os.pipe()
            # -displayfd: the server writes its number once it takes connections.
            self.log = tempfile.TemporaryFile()
            server = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
                 "-displayfd", str(write)], pass_fds=(write,), stdout=self.log, stderr=self.log)
            os.close(write)
            # The number and its newline come in two writes: the server ends if the pipe closes
            # between them.
            answer = b""
            while not answer.endswith(b"\n"):
                part = os.read(read, 16)
                if not part:
                    break
                answer += part
            os.close(read)
            if answer.strip():
                self.server = server
                self.name = ":" + answer.decode().strip()  # the number it took
                break
            server.wait()
        if self.server is None:
            raise NoX("no X server (Xvfb) could start here")
        self.env = dict(os.environ, DISPLAY=self.name)
        self.terminals = []

    def server_log(self):
        state = "running" if self.server.poll() is None else f"ended with {self.server.poll()}"
        self.log.seek(0)
        return f"Xvfb {state}: " + self.log.read().decode(errors="replace")[-2000:]

    def run(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True).stdout

    def start(self, name, command, env=None, cwd=None):
        # sakura runs one string, as a shell would split it.
        if name == "sakura":
            command = [" ".join(command)]
        terminal = Terminal(self, name, list(TERMINALS[name]) + command, env, cwd)
        self.terminals.append(terminal)
        return terminal

    def close(self):
        for terminal in self.terminals:
            terminal.stop()
        if self.server is not None:
            self.server.terminate()
            self.server.wait()


class Shot:
    """A screenshot of one window: pixel(x, y) is (r, g, b)."""

    def __init__(self, data):
        header = struct.unpack(">25I", data[:100])
        size, _, _, depth, width, height = header[:6]
        bits_per_pixel, bytes_per_line = header[11], header[12]
        colours = header[19]
        if depth != 24 or bits_per_pixel != 32:
            raise RuntimeError(f"xwd: depth {depth}, {bits_per_pixel} bits a pixel")
        self.width, self.height = width, height
        self.stride = bytes_per_line
        self.pixels = data[size + 12 * colours:]
        self.little = header[7] == 0  # byte order: LSBFirst

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height))
            f.write(bytes(c for y in range(self.height) for x in range(self.width) for c in self.pixel(x, y)))

    def pixel(self, x, y):
        i = y * self.stride + 4 * x
        b = self.pixels[i:i + 4]
        return (b[2], b[1], b[0]) if self.little else (b[1], b[2], b[3])


class Terminal:
    def __init__(self, display, name, argv, env, cwd):
        self.display, self.name = display, name
        self.log = tempfile.TemporaryFile()  # what the terminal itself says
        self.launch = lambda: subprocess.Popen(argv, env=dict(display.env, **(env or {})), cwd=cwd,
                                               stdout=self.log, stderr=self.log, start_new_session=True)
        self.process = self.launch()
        self.starts = 1
        self.window = None
        self.grid = None

    def cannot_open_display(self):
        self.log.seek(0)
        return b"open display" in self.log.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def wait_window(self, seconds=30):
        """The terminal's top-level window, once it is mapped; it gets the keyboard's focus."""
        def mapped():
            out = self.display.run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid))
            ids = out.split()
            # kitty and alacritty do not set _NET_WM_PID on every build: the newest window then.
            if not ids:
                ids = self.display.run("xdotool", "search", "--onlyvisible", "--class", self.name).split()
            return ids[-1] if ids else None
        find = (lambda: self._by_class("xterm")) if self.name in MULTIPLEXED else mapped
        # A window, or the terminal gone without one.
        got = wait_for("window", lambda: find() or (self.process.poll() is not None and "ended"), seconds)
        mapped_window = None if got == "ended" else got
        # Under load a terminal has now and then found the display closed to it at its start
        # (Xlib's "Can't open display"), while other clients got through: it is started again.
        if mapped_window is None and self.process.poll() is not None and self.cannot_open_display() \
                and self.starts < 3:
            self.starts += 1
            self.process = self.launch()
            return self.wait_window(seconds)
        if mapped_window is None:
            state = "running" if self.process.poll() is None else f"ended with {self.process.poll()}"
            self.log.seek(0)
            said = self.log.read().decode(errors="replace")[-1500:]
            windows = (self.display.run("xwininfo", "-root", "-children") + self.display.server_log()
                       + f"\n{self.name} said: {said}")
            raise RuntimeError(f"{self.name}: no window within {seconds} s on {self.display.name} ({state}):"
                               f" {windows}")
        self.window = mapped_window
        self.display.run("xdotool", "windowfocus", "--sync", self.window)
        return self.window

    def _by_class(self, klass):
        out = self.display.run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid))
        ids = out.split() or self.display.run("xdotool", "search", "--onlyvisible", "--class", klass).split()
        return ids[-1] if ids else None

    def focus(self):
        self.display.run("xdotool", "windowfocus", "--sync", self.window)

    def key(self, *keys):
        self.focus()
        self.display.run("xdotool", "key", "--delay", "30", *keys)

    def type(self, text):
        self.focus()
        self.display.run("xdotool", "type", "--delay", "30", text)

    def shot(self):
        data = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.display.env,
                              capture_output=True).stdout
        return Shot(data)

    # The calibration pattern (see CALIBRATION): the cells of its two marks, found in a shot.
    def calibrate(self, rows, columns, seconds=20):
        def found():
            shot = self.shot()
            box = marks(shot)
            if not box:
                return None
            (x0, y0, x1, y1), last = box
            width, height = x1 - x0 + 1, y1 - y0 + 1
            # The last mark is the bottom-right cell: the columns and rows between fix the
            # cell size to a fraction of a pixel, where a terminal's cells are not whole pixels.
            cell_w = (last[2] + 1 - x0) / columns
            cell_h = (last[3] + 1 - y0) / rows
            if abs(cell_w - width) > 1 or abs(cell_h - height) > 1:
                return None  # not yet drawn at the window's size
            return (x0, y0, cell_w, cell_h), shot.pixel(x0 + width // 2, y0 + height // 2)
        got = wait_for("calibration", found, seconds)
        if got is None:
            return None
        self.grid, self.mark = got
        return self.grid

    def cell_pixels(self, shot, column, row):
        """Pixels inside cell (column, row), 1-based, away from its edges."""
        x0, y0, w, h = self.grid
        left, top = x0 + (column - 1) * w, y0 + (row - 1) * h
        xs = (int(left + w * 0.15), int(left + w * 0.5), int(left + w * 0.85))
        ys = (int(top + h * 0.1), int(top + h * 0.5), int(top + h * 0.9))
        return [shot.pixel(x, y) for y in ys for x in xs]


# Drawn before the program by the command in the terminal: two magenta blanks (SGR 45), at the
# top-left and bottom-right cells of the window, so that a shot shows where the cells are. The
# cursor is hidden, as it would cover the last mark.
CALIBRATION = "printf '\\033[?25l\\033[2J\\033[H\\033[45m \\033[%d;%dH \\033[0m' $(stty size)"


def marks(shot):
    """The pixel boxes of the calibration's two marks, or None: of the colours but the
    background's (terminals draw magenta each in its own shade), the first that fills two boxes
    of one cell's size far apart and nothing else (a window's border is a frame, a scroll bar's
    parts lie together)."""
    pixels = {}
    for y in range(shot.height):
        for x in range(shot.width):
            pixels.setdefault(shot.pixel(x, y), []).append((x, y))
    for colour in sorted(pixels, key=lambda c: len(pixels[c]), reverse=True)[1:12]:
        boxes = []
        for x, y in pixels[colour]:
            for box in boxes:
                if box[0] - 1 <= x <= box[2] + 1 and box[1] - 1 <= y <= box[3] + 1:
                    box[0], box[1] = min(box[0], x), min(box[1], y)
                    box[2], box[3] = max(box[2], x), max(box[3], y)
                    break
            else:
                boxes.append([x, y, x, y])
        area = sum((b[2] - b[0] + 1) * (b[3] - b[1] + 1) for b in boxes)
        size = {(b[2] - b[0] + 1, b[3] - b[1] + 1) for b in boxes}
        # A cell is some pixels wide and high, and the two lie apart (a scroll bar's parts do not).
        if (len(boxes) == 2 and len(size) == 1 and area == len(pixels[colour]) and min(size)[0] >= 3
                and min(size)[1] >= 5 and boxes[1][2] - boxes[0][0] > 40 * min(size)[0]):
            boxes.sort(key=lambda b: (b[1], b[0]))
            return boxes[0], boxes[1]
    return None
