# Colours under TERM=xterm, whose terminfo entry has 8: the program asks the terminal in the
# probe's one write (XTGETTCAP for colors, RGB and Tc, OSC 4 for palette entry 130) and draws in
# direct colour or the 256-colour palette where an answer says so, from the first frame; a
# terminal that answers nothing gets the 16 colours, and a late answer (a slow line, before the
# probe character's late answer) switches and draws the screen again. libvterm plays each terminal, answering as that terminal's
# documented replies below say; libvterm, pyte and tmux themselves answer none of it.
driver=$(realpath "$(dirname "$0")/pyte_terminal.py")
source "$(dirname "$0")/lib.sh" "$1"
e2e_need_vterm
vterm=$E2E_VTERM

ask_colors='\eP+q636f6c6f7273\e\\'
ask_rgb='\eP+q524742\e\\'
ask_tc='\eP+q5463\e\\'
ask_palette='\e]4;130;?\e\\'

# Each terminal's replies to the four questions ("-": none), and the colours it gets.
# xterm (patch 331 on, built with direct colour and with allowTcapOps on, which Debian's xterm
# 379 has off: it answers none, see tests/e2e/answers/xterm.answers) hex-encodes its values;
# older ones send colors as a plain number; kitty and foot answer from their terminfo, which has Tc; VTE and
# alacritty answer OSC 4 in the question's terminator, PuTTY with BEL.
cat >terminals <<'EOF'
xterm \eP1+r636f6c6f7273=323536\e\\ \eP1+r524742=38\e\\ \eP0+r5463\e\\ \e]4;130;rgb:afaf/5f5f/0000\e\\ direct
xterm-old \eP1+r636f6c6f7273=256\e\\ \eP0+r524742\e\\ \eP0+r5463\e\\ \e]4;130;rgb:afaf/5f5f/0000\e\\ 256
kitty \eP1+r636f6c6f7273=323536\e\\ \eP0+r524742\e\\ \eP1+r5463\e\\ \e]4;130;rgb:afaf/5f5f/0000\e\\ direct
foot \eP1+r636f6c6f7273=323536\e\\ \eP0+r524742\e\\ \eP1+r5463\e\\ \e]4;130;rgb:afaf/5f5f/0000\e\\ direct
wezterm \eP1+r636f6c6f7273=323536\e\\ - - \e]4;130;rgb:afaf/5f5f/0000\e\\ 256
vte - - - \e]4;130;rgb:afaf/5f5f/0000\e\\ 256
alacritty - - - \e]4;130;rgb:afaf/5f5f/0000\e\\ 256
putty - - - \e]4;130;rgb:afaf/5f5f/0000\x07 256
libvterm - - - - 16
EOF

cat >run.script <<'EOF'
wait 25 ══( P
keys x
wait 4 Apply as ANSi-artist
keys \e
end 0
EOF

# The colour modes a run's output used, in the order they first came: 16 (SGR 30-37, 40-47,
# 90-97), 256 (38;5 and 48;5) or direct (38;2 and 48;2).
modes() {
  python3 - "$1" <<'PY'
import re, sys
seen = []
for m in re.finditer(rb"\x1b\[([0-9;]*)m", open(sys.argv[1], "rb").read()):
    p = [int(x) if x else 0 for x in m.group(1).split(b";")]
    i = 0
    while i < len(p):
        mode = None
        if p[i] in (38, 48) and i + 1 < len(p):
            mode = "direct" if p[i + 1] == 2 else "256"
            i += 5 if p[i + 1] == 2 else 3
        else:
            if 30 <= p[i] <= 37 or 40 <= p[i] <= 47 or 90 <= p[i] <= 97:
                mode = "16"
            i += 1
        if mode and mode not in seen:
            seen.append(mode)
print(" ".join(seen))
PY
}

# On time and late (answers 900 ms late, after the probe's wait), side by side.
while read -r name colors rgb tc palette gets; do
  for timing in now late; do
    args=()
    for pair in "$ask_colors:$colors" "$ask_rgb:$rgb" "$ask_tc:$tc" "$ask_palette:$palette"; do
      [ "${pair#*:}" = - ] || args+=(--answer "${pair%%:*}" "${pair#*:}")
    done
    [ $timing = late ] && args+=(--late 900)
    mkdir "$name-$timing"
    { "$vterm" --term xterm "${args[@]}" "$name-$timing" "$KSLAPP" <run.script; echo $? >"$name-$timing/passed"; } &
  done
done <terminals
wait

while read -r name _ _ _ _ gets; do
  for timing in now late; do
    dir=$name-$timing
    [ "$(cat $dir/passed)" = 0 ] || e2e_fail "$dir: the run failed: $(cat $dir/*.diff $dir/stderr 2>/dev/null)"
    got=$(modes $dir/raw)
    want=$gets
    [ $timing = late ] && [ "$gets" != 16 ] && want="16 $gets"
    [ "$got" = "$want" ] || e2e_fail "$dir: drawn in $got, not $want"
  done
  # Brown, the menu's sun, as it was asked for: not the terminal's yellow.
  case $gets in
    direct) LC_ALL=C grep -q '38;2;170;85;0' $name-now/raw || e2e_fail "$name: no brown in direct colour" ;;
    256) LC_ALL=C grep -q '38;5;130' $name-now/raw || e2e_fail "$name: no brown as palette entry 130" ;;
  esac
done <terminals

# The questions went out in the probe's one write, on its alternate screen and before the
# probe character's question, whose answer ends the wait: no round trip of their own.
python3 - libvterm-now/raw <<'PY' || e2e_fail "the questions are not asked with the probe"
import sys
raw = open(sys.argv[1], "rb").read()
first = raw.index(b"\x1b[6n")
questions = [b"\x1bP+q636f6c6f7273\x1b\\", b"\x1bP+q524742\x1b\\", b"\x1bP+q5463\x1b\\", b"\x1b]4;130;?\x1b\\"]
probe = raw.index("\x1b[2H\u2592\x1b[6n".encode())
alternate = raw.index(b"\x1b[?1049h")
sys.exit(0 if all(first < alternate < raw.index(q) < probe for q in questions) else 1)
PY
# Where terminfo has 256 colours only direct colour is asked about; under GNU screen's TERM
# (which hands a DCS to the terminal outside) and with COLORTERM's direct colour, nothing.
mkdir asked-256 asked-screen
"$vterm" --term xterm-256color asked-256 "$KSLAPP" <run.script || e2e_fail "xterm-256color: the run failed"
"$vterm" --term screen asked-screen "$KSLAPP" <run.script || e2e_fail "screen: the run failed"
LC_ALL=C grep -qF $'\eP+q524742' asked-256/raw || e2e_fail "xterm-256color: not asked about direct colour"
LC_ALL=C grep -qF $'\eP+q636f' asked-256/raw && e2e_fail "xterm-256color: asked about the palette"
LC_ALL=C grep -qF $'\eP' asked-screen/raw && e2e_fail "TERM=screen: asked"
[ "$(modes asked-256/raw)" = 256 ] || e2e_fail "xterm-256color without answers: $(modes asked-256/raw)"

# pyte answers none of it either (and shows the DCS questions as text, which the program's
# screen covers): the same screens under TERM=xterm as under TERM=xterm-256color, where the
# bright full blocks are blanks on their colour (in the 16 colours they keep the glyph).
e2e_pyte_python
"$python" "$driver" --term xterm "$KSLAPP" pyte-xterm.json || e2e_fail "pyte, TERM=xterm: the run failed"
"$python" "$driver" --term xterm-256color "$KSLAPP" pyte-256.json || e2e_fail "pyte, TERM=xterm-256color: the run failed"
"$python" - pyte-xterm.json pyte-256.json <<'PY' || e2e_fail "pyte: the screens differ"
import json, sys
a, b = (json.load(open(name, encoding="utf-8")) for name in sys.argv[1:])
def text(rows):
    return ["".join(" " if cell[0] == "\u2588" else cell[0] for cell in row) for row in rows]
for name, rows in a["screens"].items():
    if text(rows) != text(b["screens"][name]):
        print(name, "differs:", *text(rows), sep="\n")
        sys.exit(1)
    if any("+q" in row for row in text(rows)):
        print(name, "shows a question:", *text(rows), sep="\n")
        sys.exit(1)
PY

# tmux answers none of it: under TERM=xterm the intro comes in the 16 colours. Once the probe's
# answers are in, no more answers can come (a terminal answers in order): ESC P is Alt+P at
# once, a key that leaves the intro.
e2e_start TERM=xterm
e2e_wait_row 25 "Press a tiny key"
[[ "$(e2e_row_sgr 25)" == *$'\e[37m'* ]] || e2e_fail "tmux, TERM=xterm: $(e2e_row_sgr 25 | cat -v)"
e2e_bytes 1b 50
e2e_wait_row 4 "Apply as ANSi-artist"
[[ "$(e2e_row_sgr 23)" == *$'\e[3'* ]] || e2e_fail "tmux, TERM=xterm: the menu not in the 16 colours"
e2e_hang_up
echo ok
