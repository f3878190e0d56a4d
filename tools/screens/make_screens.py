#!/usr/bin/env python3
# Draws the nine stored screens and writes them as BIN files with SAUCE records. This script is
# the source of the BIN files that the build embeds: change a screen here and run it again
# (a test checks that it reproduces the BIN files byte for byte).
#   make_screens.py [DIR]   writes into DIR, by default src/app/screens/
import math
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "src", "app", "screens")

ARTIST = "Ashgrave"
CODER = "Tinmouse"
SIGNATURE = "aSh!"
BOARD = "Talon Roost"
PHONE = "503-555-0187"
NODE = "1:555/913"
GROUP = "KeSTReL"
DRAWN = "20261223"


def b437(ch):
    if isinstance(ch, int):
        return ch
    return ch.encode("cp437")[0]


class Screen:
    def __init__(self, rows, attr=0x0F):
        self.rows = rows
        self.cells = [[(0x20, attr) for _ in range(80)] for _ in range(rows)]

    def put(self, col, row, ch, attr):
        if 1 <= col <= 80 and 1 <= row <= self.rows:
            self.cells[row - 1][col - 1] = (b437(ch), attr)

    def get(self, col, row):
        return self.cells[row - 1][col - 1]

    def text(self, col, row, s, attr):
        for i, ch in enumerate(s):
            a = attr[i] if isinstance(attr, (list, tuple)) else attr
            self.put(col + i, row, ch, a)

    def fill(self, c1, r1, c2, r2, ch, attr):
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                self.put(c, r, ch, attr)

    def data(self):
        return bytes(b for row in self.cells for cell in row for b in cell)


def halfblock(top, bottom):
    """One cell showing two stacked square pixels; 0 is black. At most one bright colour."""
    if top == bottom:
        return (" ", 0x00) if top == 0 else ("█", top)
    if bottom == 0:
        return ("▀", top)
    if top == 0:
        return ("▄", bottom)
    if bottom < 8:
        return ("▀", top | bottom << 4)
    if top < 8:
        return ("▄", bottom | top << 4)
    return ("▀", top)


def sauce(title, size, filetype=40):
    def field(s, n):
        return s.encode("cp437")[:n].ljust(n, b" ")

    rec = b"SAUCE" + b"00" + field(title, 35) + field(ARTIST, 20) + field(GROUP, 20)
    rec += DRAWN.encode("ascii")
    # DataType 5 BinaryText, FileType half the width; no comments; TFlags: blink mode as on DOS,
    # 9-pixel letter spacing and the legacy aspect ratio of VGA text mode.
    rec += struct.pack("<IBBHHHHBB", size, 5, filetype, 0, 0, 0, 0, 0, 0x0C)
    rec += b"IBM VGA".ljust(22, b"\0")
    assert len(rec) == 128
    return b"\x1a" + rec


def write(name, screen, title):
    data = screen.data()
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data + sauce(title, len(data)))


# ---------------------------------------------------------------- intro

def bitmap(rows):
    return {(x, y) for y, line in enumerate(rows) for x, ch in enumerate(line) if ch == "#"}


LOGO = {
    "K": [
        "###...##",
        "###..###",
        "###..###",
        "###.###.",
        "###.###.",
        "######..",
        "#####...",
        "####....",
        "#####...",
        "######..",
        "###.###.",
        "###.###.",
        "###..###",
        "###..###",
        "###...##",
        "###...##",
    ],
    "S": [
        "..######",
        ".#######",
        "########",
        "###.....",
        "###.....",
        "###.....",
        "#######.",
        ".#######",
        "..######",
        ".....###",
        ".....###",
        ".....###",
        ".....###",
        "########",
        "#######.",
        "######..",
    ],
    "T": [
        "########",
        "########",
        "########",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
        "..###...",
    ],
    "R": [
        "######..",
        "#######.",
        "########",
        "###..###",
        "###..###",
        "###..###",
        "########",
        "#######.",
        "######..",
        "###.###.",
        "###.###.",
        "###..###",
        "###..###",
        "###..###",
        "###...##",
        "###...##",
    ],
    "L": [
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "###.....",
        "########",
        "########",
        "########",
    ],
}

SMALL = {
    "a": [".....", ".....", ".###.", "...##", ".####", "##.##", ".####", "....."],
    "p": [".....", ".....", "####.", "##.##", "##.##", "####.", "##...", "##..."],
    "l": ["##", "##", "##", "##", "##", "##", "##", ".."],
    "i": ["##", "..", "##", "##", "##", "##", "##", ".."],
    "c": [".....", ".....", ".####", "##...", "##...", "##...", ".####", "....."],
    "t": ["##..", "##..", "####", "##..", "##..", "##..", ".###", "...."],
    "o": [".....", ".....", ".###.", "##.##", "##.##", "##.##", ".###.", "....."],
    "n": [".....", ".....", "####.", "##.##", "##.##", "##.##", "##.##", "....."],
}


def draw_logo(s):
    # Pixels are half cells: 9 columns by 18 half rows per glyph, rows 2-10.
    pix = {}
    for i, letter in enumerate("KSTRL"):
        left = 16 + i * 10
        shape = {(x + left, y + 4) for x, y in bitmap(LOGO[letter])}  # half-row 4 = row 2 bottom
        for x, y in shape:
            if (x + 1, y + 1) not in shape:
                pix.setdefault((x + 1, y + 1), 0x07)
        for x, y in shape:
            edge = any((x + dx, y + dy) not in shape for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            pix[(x, y)] = 0x0B if edge else 0x03
    for row in range(2, 11):
        for col in range(16, 65):
            top = pix.get((col, row * 2), 0)
            bottom = pix.get((col, row * 2 + 1), 0)
            if top or bottom:
                s.put(col, row, *halfblock(top, bottom))


def draw_application(s):
    s.fill(11, 13, 69, 16, " ", 0x7F)
    word = "application"
    widths = [len(SMALL[ch][0]) for ch in word]
    total = sum(widths) + len(word) - 1
    col = 11 + (59 - total) // 2
    pix = set()
    for ch in word:
        for x, y in bitmap(SMALL[ch]):
            pix.add((col + x, y))
        col += len(SMALL[ch][0]) + 1
    for row in range(13, 17):
        for c in range(11, 70):
            top = (c, (row - 13) * 2) in pix
            bottom = (c, (row - 13) * 2 + 1) in pix
            ch = "█" if top and bottom else "▀" if top else "▄" if bottom else " "
            s.put(c, row, ch, 0x7F)


# Shades from dark to light: red on black up to brown, and a second strand through magenta.
STRAND_A = [(" ", 0x00), ("░", 0x04), ("▒", 0x04), ("▓", 0x04), ("█", 0x04), ("░", 0x46), ("▒", 0x46),
            ("▓", 0x46), ("█", 0x06)]
STRAND_B = [(" ", 0x00), ("░", 0x04), ("▒", 0x04), ("▓", 0x04), ("█", 0x04), ("▓", 0x54), ("▒", 0x54),
            ("░", 0x54), (" ", 0x54)]


def draw_bar(s, first, width, phase):
    # Two strands twisted round each other, lit from the upper left; the nearer one wins a cell.
    for row in range(1, 24):
        taper = min(1.0, (row - 0.5) / 2.5, (23.5 - row) / 2.5)
        for x in range(width):
            best = None
            for strand, ph in ((0, phase), (1, phase + math.pi)):
                angle = row * 0.42 + ph
                centre = (width - 1) / 2 + (width / 2 - 1.6) * math.sin(angle)
                depth = math.cos(angle)
                d = (x - centre) / 2.6
                if abs(d) >= 1:
                    continue
                light = math.sqrt(1 - d * d) * (0.75 + 0.25 * depth) * (1.0 - 0.25 * d) * taper
                if best is None or depth > best[0]:
                    best = (depth, strand, light)
            if best is None:
                continue
            palette = STRAND_A if best[1] == 0 else STRAND_B
            level = max(0, min(len(palette) - 1, int(best[2] * (len(palette) - 0.01))))
            if level:
                s.put(first + x, row, *palette[level])


def intro():
    s = Screen(25)
    draw_bar(s, 1, 8, 0.0)
    draw_bar(s, 72, 9, 1.9)
    draw_logo(s)
    draw_application(s)
    # A dotted dark rule under the credits.
    for col in range(11, 70):
        s.put(col, 21, "▄" if (col - 11) % 2 == 0 else "▀", 0x08)
    credit = [0x08, 0x07]
    s.put(11, 19, "C", 0x0B)
    s.text(12, 19, "oDiNG : " + CODER, credit + [0x0F] * (6 + len(CODER)))
    s.put(52, 19, "A", 0x0B)
    s.text(53, 19, "NSi : " + ARTIST, credit + [0x0F] * (4 + len(ARTIST)))
    s.fill(1, 24, 80, 25, " ", 0x0F)
    return s


# ---------------------------------------------------------------- menu

def menu():
    s = Screen(25, 0x00)
    horizon = 17  # the last sky row; the water begins on row 18
    sun_x, sun_y, sun_r = 24.0, 34.0, 19.5  # in square half-cell pixels
    # Clouds: soft blue streaks, thickest in their middles.
    clouds = [(14, 3.0, 11, 1.3), (19, 2.0, 6, 1.0), (36, 5.0, 9, 1.2), (6, 6.0, 5, 0.9), (64, 11.0, 13, 1.3),
              (70, 10.0, 6, 1.0), (44, 1.0, 7, 0.9), (30, 1.0, 4, 0.7)]
    for row in range(1, horizon + 1):
        for col in range(1, 81):
            v = 0.0
            for cx, cy, half, weight in clouds:
                d = ((col - cx) / half) ** 2 + ((row - cy) / 0.6) ** 2
                v = max(v, weight * (1 - d))
            if v > 0.08:
                s.put(col, row, *[("░", 0x01), ("▒", 0x01), ("▓", 0x01), ("█", 0x01)][min(3, int(v * 3.0))])
    # The setting sun, banded towards the horizon, with a kestrel hovering in front of it.
    bird = bitmap([
        "##.............##",
        ".###.........###.",
        "..####..#..####..",
        "...#####.#####...",
        ".....#######.....",
        ".......###.......",
        "........#........",
    ])
    bird = {(x + 16, y + 19) for x, y in bird}
    def sun(x, y):
        dx, dy = x + 0.5 - sun_x, y + 0.5 - sun_y
        if dx * dx + dy * dy > sun_r * sun_r or (x, y) in bird:
            return 0
        depth = sun_y - y
        if depth in (1.5, 2.5, 5.5, 9.5) or int(depth) in (1, 2, 5, 9, 14):
            return 0
        return 0x0E if depth > 11 else 0x06 if depth > 5 else 0x04
    for row in range(1, horizon + 1):
        for col in range(1, 81):
            top, bottom = sun(col - 1, row * 2 - 2), sun(col - 1, row * 2 - 1)
            if top or bottom:
                colour = top or bottom
                ch = "█" if top and bottom else "▀" if top else "▄"
                s.put(col, row, ch, colour)
            elif (col - 1 - sun_x) ** 2 + (row * 2 - 1.5 - sun_y) ** 2 <= sun_r ** 2:
                s.put(col, row, " ", 0x00)
    # Far hills in blue behind, a dark ridge on either side, lit brown where it faces the sun.
    def ridge(col, base, peaks):
        return base - sum(h * max(0.0, 1 - abs(col - c) / w) ** 1.6 for c, h, w in peaks)
    far = [(2, 4, 10), (50, 5, 12), (62, 3, 8), (72, 4, 12)]
    near = [(1, 11, 12), (9, 6, 8), (47, 9, 10), (58, 12, 14), (72, 8, 9), (80, 10, 8)]
    for col in range(1, 81):
        for layer, peaks, base, dark in ((0, far, 34, 0x01), (1, near, 35, 0x08)):
            top = ridge(col, base, peaks)
            if top >= base - 0.5:
                continue
            first = int(top)
            for y in range(first, horizon * 2):
                row = y // 2 + 1
                below = (y - first) // 2
                if y == first and y % 2 == 1:
                    lit = layer == 1 and abs(col - sun_x) < 34 and ridge(col + 1, base, peaks) < top
                    s.put(col, row, "▄", 0x06 if lit else dark)
                elif y % 2 == 0:
                    shade = "█" if below < 2 else "▓" if below < 4 else "▒"
                    if layer == 0:
                        shade = "█" if below < 1 else "▓"
                    s.put(col, row, shade, dark)
    # The water: the sun's trail narrowing as it comes closer, and long blue ripples.
    trail = {18: (15, 0x0E), 19: (11, 0x06), 20: (8, 0x06), 21: (5, 0x04), 22: (3, 0x04)}
    for row in range(horizon + 1, 23):
        depth = row - horizon
        half, colour = trail[row]
        for col in range(1, 81):
            off = abs(col - 0.5 - sun_x)
            wobble = 1.0 if math.sin(col * 1.7 + depth * 2.3) > 0.3 else 0.0
            ripple = math.sin(col * 0.17 + depth * 2.3) + 0.6 * math.sin(col * 0.05 + depth * 4.1)
            if off < half + wobble:
                s.put(col, row, "▀", colour)
            elif ripple > 0.75:
                s.put(col, row, "▀" if depth % 2 else "▄", 0x01)
            else:
                s.put(col, row, " ", 0x00)
    # Reeds and rocks on the near shore.
    for col in list(range(1, 12)) + list(range(66, 81)):
        h = 1 + int(2.5 * abs(math.sin(col * 0.9)) * (1 - abs(col - (6 if col < 40 else 73)) / 9))
        for k in range(max(h, 1)):
            s.put(col, 22 - k, "▓" if k == 0 else "▒" if k == 1 else "░", 0x08)
        if col % 3 == 1:
            s.put(col, 22 - h, "▄", 0x06)

    # The menu box.
    s.fill(48, 3, 77, 9, " ", 0x17)
    for r in range(3, 10):
        s.put(78, r, "█", 0x01)
    s.put(49, 3, "┌", 0x19)
    s.put(77, 3, "┐", 0x19)
    s.put(49, 9, "└", 0x19)
    s.put(77, 9, "┘", 0x18)
    for c in range(50, 77):
        s.put(c, 3, "─", 0x19)
        s.put(c, 9, "─", 0x18)
    for r in range(4, 9):
        s.put(49, r, "│", 0x19)
        s.put(77, r, "│", 0x18)
    entries = ["Apply as ANSi-artist", "Apply as Coder", "Apply as VGA-Artist", "Apply as DistSite",
               "Request ANSi from KsL"]
    for i, words in enumerate(entries):
        s.text(51, 4 + i, "[%d] " % (i + 1), [0x17, 0x1F, 0x17, 0x17])
        s.text(55, 4 + i, words, 0x1F)

    s.fill(1, 23, 80, 23, " ", 0x00)
    s.text(1, 23, SIGNATURE + "KsL", 0x0F)
    quit_text = "Hit <ESC> to Quit"
    s.text(46, 23, quit_text, [0x07] + [0x08] * (len(quit_text) - 2) + [0x07])
    s.fill(1, 24, 80, 25, " ", 0x0F)
    return s


# ---------------------------------------------------------------- closing


def closing_top():
    s = Screen(12, 0x08)
    band = [("░", 0x09), ("▒", 0x09), ("░", 0x19), ("▓", 0x09), ("▒", 0x19), ("▓", 0x19), ("█", 0x19)]
    for row in range(1, 8):
        for col in range(1, 81):
            v = 0.5 + 0.3 * math.sin(col * 0.19 + row * 0.9) + 0.2 * math.sin(col * 0.07 - row * 0.5)
            v = v * (0.55 + row * 0.08)
            level = max(0, min(len(band) - 1, int(v * len(band))))
            s.put(col, row, *band[level])
    for col in range(1, 81):
        s.put(col, 8, "▄", 0x19)
    # The emblem: a shield between two swept wings, yellow light on brown.
    pix = {}
    cx = 40
    for d in range(5, 16):
        top = 7.5 - (d - 5) * 0.55
        bottom = 11.5 - (d - 5) * 0.3 - (2 if d % 3 == 0 else 0)
        for y in range(int(top), int(bottom) + 1):
            colour = 0x0E if y == int(top) or d == 15 else 0x06
            pix[(cx - d, y)] = colour
            pix[(cx + d, y)] = colour
    for y in range(0, 15):
        half = 5 if y < 8 else 5 - (y - 7) * 0.75
        if half < 0:
            continue
        for x in range(int(cx - half + 0.5), int(cx + half + 0.5) + 1):
            edge = y == 0 or abs(x - cx) >= int(half + 0.5)
            pix[(x, y)] = 0x0E if edge else 0x06
    # A diamond set in the shield.
    for y in range(3, 10):
        w = 3 - abs(y - 6)
        for x in range(cx - w, cx + w + 1):
            pix[(x, y)] = 0x0E if abs(x - cx) == w else 0x00
    for row in range(1, 8):
        for col in range(25, 56):
            top, bottom = pix.get((col, row * 2 - 2)), pix.get((col, row * 2 - 1))
            if top is not None or bottom is not None:
                s.put(col, row, *halfblock(top or 0, bottom or 0))
    s.fill(1, 9, 80, 9, " ", 0x08)
    s.fill(1, 10, 80, 11, " ", 0x08)

    def credit(col, row, words):
        attrs = []
        letters = 0
        for ch in words:
            if ch == " ":
                attrs.append(0x08)
            else:
                attrs.append([0x01, 0x08, 0x07][letters] if letters < 3 else 0x0F)
                letters += 1
        s.text(col, row, words, attrs)

    credit(32, 10, "ART BY : ")
    s.text(41, 10, ARTIST, 0x0F)
    credit(29, 11, "CODiNG BY : ")
    s.text(41, 11, CODER, 0x0F)
    s.text(1, 12, "═" * 80, 0x01)
    return s


def wrap(words, width, rows):
    lines, line = [], ""
    for word in words.split(" "):
        candidate = word if not line else line + " " + word
        if len(candidate) <= width:
            line = candidate
        else:
            lines.append(line)
            line = word
    lines.append(line)
    assert len(lines) <= rows, lines
    return lines


def closing_bottom():
    s = Screen(5, 0x08)
    paragraph = [
        "Upload the .APP file to %s (%s) or netmail it through FiDo at" % (BOARD, PHONE),
        "%s. If you are applying for an ART task, you must include some of your" % NODE,
        "work. You will be called within a few days telling you if your application and/",
        "or request has been approved.",
    ]
    if any(len(line) > 80 for line in paragraph):
        paragraph = wrap(" ".join(paragraph).replace("and/ or", "and/or"), 80, 4)
    for i, line in enumerate(paragraph):
        s.text(1, 1 + i, line, [0x08 if ch == " " else 0x07 for ch in line])
    return s


# ---------------------------------------------------------------- forms

FORMS = [
    ("ansi_artist_form.bin", "KsL ANSi Application Form - MMM DD YY",
     ["Years drawing :", "Expert at     :", "Disaster at   :"],
     ["Logo's Drawn :", "ASCii Drawn  :", "ANSi Drawn   :"], "Are you a SysOp ?"),
    ("coder_form.bin", "KsL Coder Application Form - MMM DD YY",
     ["Years coding  :", "Expert at     :", "Disaster at   :"],
     ["Intro's done :", "Demo's done  :", "Others done  :"], "Are you a SysOp ?"),
    ("vga_artist_form.bin", "VGArtist Application Form  - MMM DD YY",
     ["Years drawing :", "Expert at     :", "Disaster at   :"],
     ["Logo's done  :", "Drawings done:", "Resolution ? :"], "Are you a SysOp ?"),
    ("dist_site_form.bin", "DistSite Application Form  - MMM DD YY",
     ["Years BBS'ing           :", "Do you pay for LD calls :", "Times you call out a day:"],
     ["WHQ for  :", "DiST for :", "Nets     :"], "Full info on your board :"),
    ("ansi_request_form.bin", "KsL ANSi Request Form     - MMM DD YY",
     ["Logo (Y/N) :", "Drawing Y/N:", "Poem (Y/N) :"], None, "Are you a SysOp ?"),
]


def form(title, left, right, sysop):
    s = Screen(25, 0x0F)
    m = 0x05
    s.put(1, 1, "┌", m)
    s.text(2, 1, "─" * 37, m)
    for r in range(2, 24):
        s.put(1, r, "│", m)
    for r in range(4, 24):
        s.put(80, r, "│", m)
    s.put(1, 24, "└", m)
    s.text(2, 24, "─" * 78, m)
    s.put(80, 24, "┘", m)
    for r in range(4, 19):
        s.put(39, r, "│", m)
    for r in (9, 13, 18):
        s.text(2, r, "─" * 37, m)
    for r in (8, 14, 18):
        s.text(40, r, "─" * 39 + "-", m)
    s.put(39, 8, "├", m)
    s.put(39, 14, "├", m)
    s.put(39, 9, "┤", m)
    s.put(39, 18, "┴", m)
    # The title box: single lines broken by a double run in the middle.
    t = 0x0D
    top = "╒" + "═══" + "─" * 5 + "═" * 24 + "─" * 5 + "═══" + "┐"
    assert len(top) == 42, len(top)
    s.text(39, 1, top, t)
    s.put(39, 2, "│", t)
    s.put(80, 2, "│", t)
    s.text(39, 3, "└" + "─" * 40 + "┘", t)
    s.text(41, 2, title, 0x0E)

    def lab(bullet, col, row, words):
        if bullet:
            s.put(bullet, row, "■", 0x0E)
        s.text(col, row, words, [0x0F if ch == " " else 0x07 for ch in words])

    for row, words in zip(range(2, 9), ["Handle", "Real Name", "Age", "Voice Nr", "Country", "Modem BPS",
                                        "CPU Type"]):
        lab(2, 4, row, words)
    for row, words in zip(range(10, 13), left):
        lab(2, 4, row, words)
    lab(2, 4, 14, "Best Boards on (+ #, NUP, SysOp)")
    for i in range(3):
        lab(None, 2, 15 + i, "%d." % (i + 1))
    lab(2, 4, 19, "Your Famous Last Words to the KeSTReL Staff :")
    lab(40, 42, 4, "Group Affiliations (+ Task + How Long)")
    for i in range(3):
        lab(None, 40, 5 + i, "%d." % (i + 1))
    lab(40, 42, 9, sysop)
    for row, words in zip(range(10, 14), ["Name    :", "Number  :", "NUP     :", "# Users :"]):
        lab(40, 42, row, words)
    if right:
        for row, words in zip(range(15, 18), right):
            lab(40, 42, row, words)
    else:
        lab(40, 42, 15, "How do you pay ? (Money, Source Code,")
        lab(None, 40, 16, "Art, Uploads, ... )")
    return s


def main():
    os.makedirs(OUT, exist_ok=True)
    write("intro.bin", intro(), "KsL Application - Intro")
    write("menu.bin", menu(), "KsL Application - Main Menu")
    write("closing_top.bin", closing_top(), "KsL Application - Closing Top")
    write("closing_bottom.bin", closing_bottom(), "KsL Application - Closing Bottom")
    for name, title, left, right, sysop in FORMS:
        write(name, form(title, left, right, sysop), "KsL Application - " + title.split(" - ")[0].strip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
