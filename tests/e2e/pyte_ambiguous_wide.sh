# A terminal set to draw East Asian ambiguous characters two columns wide, in pyte with that
# width function: the intro, the menu and the coder form come out in UTF-8 and keep their
# 80-column layout. Compared cell for cell with the same run in pyte with ordinary widths,
# every cell has the same colours and the same character, but where that character is an
# ambiguous one (lines, blocks, shades): there a one-column stand-in is drawn instead (in the
# cell's colours, reversed where that gives the look), and no character is two columns wide.
driver=$(realpath "$(dirname "$0")/pyte_terminal.py")
source "$(dirname "$0")/lib.sh" "$1"
e2e_pyte_python

"$python" "$driver" "$KSLAPP" narrow.json || e2e_fail "the run with ordinary widths failed"
"$python" "$driver" --ambiguous-wide "$KSLAPP" wide.json || e2e_fail "the ambiguous-wide run failed"
"$python" - narrow.json wide.json <<'EOF' || e2e_fail "the ambiguous-wide screens differ"
import json, sys, unicodedata
from wcwidth import wcwidth

narrow, wide = (json.load(open(name, encoding="utf-8")) for name in sys.argv[1:])


def width(char):
    return 2 if unicodedata.east_asian_width(char) == "A" else wcwidth(char)


problems = []
stand_ins = 0
for name, rows in narrow["screens"].items():
    for r, (nrow, wrow) in enumerate(zip(rows, wide["screens"][name])):
        for c, (n, w) in enumerate(zip(nrow, wrow)):
            where = "%s row %d column %d" % (name, r + 1, c + 1)
            if len(w[0]) != 1 or width(w[0]) != 1 or w[0] == "\ufffd":
                problems.append("%s: %r, not one narrow character" % (where, w[0]))
            elif n[0] == w[0]:
                # A blank shows its background only.
                blank = n[0] == " " and not n[5] and not w[5]
                if (n[2] != w[2]) if blank else (n[1:] != w[1:]):
                    problems.append("%s: %r in %s, not %s" % (where, w[0], w[1:], n[1:]))
            elif len(n[0]) == 1 and unicodedata.east_asian_width(n[0]) == "A":
                # A stand-in, in the cell's colours; reversed where that gives the look.
                stand_ins += 1
                if n[1:3] != w[1:3] or n[3:5] != w[3:5]:
                    problems.append("%s: stand-in %r in %s, not %s" % (where, w[0], w[1:], n[1:]))
            else:
                problems.append("%s: %r where %r is drawn" % (where, w[0], n[0]))
for run in (narrow, wide):
    if run["exit"] != 128 + 15:
        problems.append("exit code %d after SIGTERM" % run["exit"])
if stand_ins == 0:
    problems.append("no stand-in drawn: the screens have no ambiguous glyphs?")
for p in problems[:20]:
    print(p)
sys.exit(1 if problems else 0)
EOF
echo ok
