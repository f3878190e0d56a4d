# A board's caller with a code page 437 ANSI-BBS terminal, on a pty that answers the probe as
# such a terminal does: raw CP437 bytes and ANSI-BBS sequences only, and the same rows as in a
# UTF-8 terminal. Also: a pty of size 0 x 0, a terminal that never answers, a slow line (with
# Shift+F3 pressed during start-up), a stop and continue under job control.
source "$(dirname "$0")/lib.sh" "$1"
pty="$E2E_HELPERS/pty_terminal"
[ -x "$pty" ] || e2e_fail "no $pty"

# The UTF-8 run in tmux gives the rows to compare with. There a full block is a blank on its
# colour, which a code page 437 terminal gets as the byte DBh: the caller's screens are compared
# with their blocks as blanks (same), and hold as many blocks as the images (blocks).
same() { diff "$1" <(sed 's/█/ /g; s/ *$//' "$2"); }
blocks() {  # $1: a screen image; $2: the caller's screen of it
  local want got
  want=$(od -An -v -tx1 -w2 "$E2E_SCREENS/$1" | awk '$1 == "db"' | wc -l)
  got=$(grep -o "█" "$2" | wc -l)
  [ "$want" = "$got" ] || e2e_fail "$2: $got full blocks, not the $want of $1"
}
e2e_start
e2e_wait_row 25 "Press a tiny key"  # the intro's last row: the whole intro is drawn
e2e_screen >utf8.screen1
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"  # the menu's last row
e2e_screen >utf8.screen2
e2e_hang_up

check_ansi_bbs() {  # $1: the directory of a pty_terminal run, $2: its exit code (default 0)
  while read -r s; do
    case "$s" in
      "ESC[6n" | "ESC[c" | "ESC[2J" | "ESC[K" | "ESC[?25h" | "ESC[?25l" | "ESC[?7l" | "ESC[?7h") continue ;;
    esac
    [[ "$s" =~ ^ESC\[([0-9]+(\;[0-9]+)?)?H$ ]] && continue
    [[ "$s" =~ ^ESC\[([0-9]+)?[ABCD]$ ]] && continue
    [[ "$s" =~ ^ESC\[([0-9;]*)m$ ]] || e2e_fail "not an ANSI-BBS sequence: $s"
    IFS=';' read -ra parts <<<"${BASH_REMATCH[1]}"
    for p in "${parts[@]}"; do
      [[ "$p" =~ ^(0|1|5|3[0-7]|4[0-7])$ ]] || e2e_fail "not an ANSI-BBS rendition: $s"
    done
  done <"$1/sequences"
  # The double line of the prompt is the byte CDh, never its UTF-8 form.
  LC_ALL=C grep -q $'\xCD\xCD(' "$1/raw" || e2e_fail "no CP437 prompt in the raw output"
  LC_ALL=C grep -q $'\xE2\x95\x90' "$1/raw" && e2e_fail "UTF-8 in the raw output"
  [ "$(cat "$1/rc")" = "${2:-0}" ] || e2e_fail "exit code $(cat "$1/rc")"
}

mkdir cp437 nosize silent
"$pty" cp437 "$KSLAPP" || e2e_fail "pty_terminal failed"
check_ansi_bbs cp437
blocks intro.bin cp437/screen1
blocks menu.bin cp437/screen2
same utf8.screen1 cp437/screen1 || e2e_fail "the intro differs from the UTF-8 run"
same utf8.screen2 cp437/screen2 || e2e_fail "the menu differs from the UTF-8 run"

# The runs below end by a hang-up in the menu: the closing is the first run's (129: hung up).
# Size 0 x 0: the size comes from the cursor report after moving to 999;999.
"$pty" --no-size --hang-up nosize "$KSLAPP" || e2e_fail "pty_terminal failed"
grep -qx "ESC\[999;999H" nosize/sequences || e2e_fail "no size probe on a 0 x 0 pty"
check_ansi_bbs nosize 129
same utf8.screen2 nosize/screen2 || e2e_fail "the menu differs on a 0 x 0 pty"

# No answer: after the probe's 500 ms the locale decides (the board's LANG says UTF-8).
"$pty" --silent --hang-up silent "$KSLAPP" || e2e_fail "pty_terminal failed"
# (TERM=ansi has no alternate screen, so the UTF-8 shows in the prompt's double line.)
LC_ALL=C grep -q $'\xE2\x95\x90' silent/raw || e2e_fail "locale's UTF-8 not taken without an answer"
[ "$(cat silent/rc)" = 129 ] || e2e_fail "exit code $(cat silent/rc) without an answer"
# Answers that come late over a slow line are not keys: the intro still waits for one. The
# program starts on the locale's UTF-8, and when the answer says code page 437 the whole
# screen comes again in it. Shift+F3 pressed meanwhile (ESC[1;2R, like an answer on row 1)
# changes nothing. Also under a board's TERM that names an alternate screen, where all the
# questions go out at once.
while read -r run options; do
  mkdir $run
  # shellcheck disable=SC2086
  "$pty" $options --hang-up $run "$KSLAPP" || e2e_fail "pty_terminal failed"
  grep -q "ress a tiny key on your keyboar" $run/screen1 || e2e_fail "$run: late answers ended the intro"
  same utf8.screen1 $run/screen1 || e2e_fail "$run: the intro is not drawn again in code page 437"
  same utf8.screen2 $run/screen2 || e2e_fail "$run: the menu differs"
  LC_ALL=C grep -q $'\xCD\xCD(' "$run/raw" || e2e_fail "$run: no CP437 prompt in the raw output"
  # Each question once: the cursor's and the probe character's.
  asked=$(LC_ALL=C grep -ao $'\e\\[6n' "$run/raw" | wc -l)
  [ "$asked" = 2 ] || e2e_fail "$run: the cursor position asked for $asked times"
  [ "$(cat $run/rc)" = 129 ] || e2e_fail "exit code $(cat $run/rc) with late answers"
done <<'EOF'
late --late 700
shiftf3 --late 700 --shift-f3
late-xterm --late 700 --term xterm-256color
shiftf3-xterm --late 700 --shift-f3 --term xterm-256color
EOF
# Stopped by SIGTSTP as a shell's job: the terminal's modes are given back meanwhile, and on
# continuing the screen is whole again.
mkdir stop
"$pty" --stop --hang-up stop "$KSLAPP" || e2e_fail "pty_terminal failed"
[ "$(cat stop/stop 2>/dev/null)" = "given back" ] || e2e_fail "stop: terminal $(cat stop/stop 2>/dev/null || echo 'never stopped')"
same utf8.screen1 stop/screen1 || e2e_fail "the intro is not whole after the stop"
same utf8.screen2 stop/screen2 || e2e_fail "the menu differs after the stop"
[ "$(cat stop/rc)" = 129 ] || e2e_fail "exit code $(cat stop/rc) after the stop"
echo ok
