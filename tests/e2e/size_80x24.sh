# An 80 x 24 terminal (the default of xterm, GNOME Terminal, macOS Terminal and PuTTY) shows
# every screen whole but for one blank row: the intro without its row 24, the menu, a form and
# its confirmation without row 25. A run at 80 x 25 gives the screens to compare with; a mouse
# click starts the same form, the cursor stands in the same cells, the same typing leaves the
# same KSL.APP, and the closing leaves the same user's screen and cursor. So for a board's
# caller with a code page 437 terminal of 80 x 24: same screens, nothing scrolled.
source "$(dirname "$0")/lib.sh" "$1"

type_text() { e2e_keys -l -- "$1"; }
field() { type_text "$1"; e2e_keys Enter; }

wait_cursor() {
  local i
  for i in $(seq 100); do [ "$(e2e_cursor)" = "$1" ] && return 0; sleep 0.05; done
  e2e_fail "cursor at $(e2e_cursor), not $1"
}

# One whole run in a pane of $2 rows; its screens, KSL.APP and the pane after the end go to $1/.
run() {
  local out=$1 rows=$2
  mkdir "$out"
  E2E_ROWS=$rows E2E_PRELUDE='printf "\033[H\033[2J"; for i in $(seq 1 23); do echo "line $i"; done; printf "line 24 "' \
    e2e_start
  e2e_wait_row "$rows" "══( Press a tiny key on your keyboard )══"
  e2e_steady_screen >"$out/intro"
  e2e_keys x
  e2e_wait_row 23 "Hit <ESC> to Quit"
  e2e_steady_screen >"$out/menu"
  # "[2] Apply as Coder", pressed and released.
  e2e_mouse 0 60 5
  e2e_mouse 0 60 5 m
  e2e_wait_row 2 "KsL Coder Application Form - "
  wait_cursor "16 2"
  e2e_steady_screen >"$out/form"
  field "owlbear"
  field "jane roe"
  field "23"
  field "+1 555 0100"
  field "canada"
  field "14400"
  field "pentium-90"
  field "4 years"
  field "assembler"
  field "pascal"
  field "Dreamland BBS +49-30-1111 Bob"
  field "Outer Limits +1-212-555 Sue"
  field "Mystic Sky +44-20-777 Al"
  field "KsL coder since 1995"
  field "ACiD member, two years"
  field "iCE trial"
  field "Nightowl's Nest"
  field "+49-30-9999"
  field "24h"
  field "42"
  field "12"
  field "3"
  field "tools"
  field "greetings to the whole KeSTReL staff, I would love to code for the group and then more"
  field "third line."
  wait_cursor "3 23"
  e2e_steady_screen >"$out/field27"
  type_text "bye"
  wait_cursor "6 23"
  e2e_keys Enter
  e2e_wait_row 23 "Press <Return> to proceed, or press <ESC> to go back..."
  e2e_steady_screen >"$out/confirmation"
  e2e_keys Enter
  e2e_wait_row 4 "[1] Apply as ANSi-artist"
  e2e_steady_screen >"$out/menu2"
  e2e_keys Escape
  rc=$(e2e_wait_exit 20)
  [ "$rc" = 0 ] || e2e_fail "$rows rows: exit code $rc"
  e2e_screen >"$out/closing"
  e2e_cursor >"$out/cursor"
  e2e_stty_same || e2e_fail "$rows rows: terminal modes differ after the run"
  mv KSL.APP "$out/KSL.APP"
  e2e_again
}

pty="$E2E_HELPERS/pty_terminal"
[ -x "$pty" ] || e2e_fail "no $pty"
mkdir caller25 caller24
"$pty" caller25 "$KSLAPP" >caller25/out 2>&1 &
"$pty" --24 caller24 "$KSLAPP" >caller24/out 2>&1 &
run 25rows 25
run 24rows 24
wait

same() {  # $1: screen; $2: the row of the 25-row screen left out at 24 rows
  diff <(sed "$2d" "25rows/$1") "24rows/$1" || e2e_fail "$1 at 80 x 24 is not the 80 x 25 one without row $2"
}
same intro 24
for screen in menu form field27 confirmation menu2; do same "$screen" 25; done
grep -q "Please make this terminal" 24rows/* && e2e_fail "the too-small notice at 80 x 24"
# The user's screen and the cursor after the end: rows 1-17 the closing texts, the rest the
# user's lines, the cursor after "line 24 ".
same closing 25
grep -qF "CODiNG BY : " 24rows/closing || e2e_fail "no closing texts at 80 x 24"
[ "$(sed -n 18p 24rows/closing)" = "line 18" ] || e2e_fail "row 18 after the end at 80 x 24"
[ "$(cat 24rows/cursor)" = "9 24" ] || e2e_fail "cursor at $(cat 24rows/cursor) after the end at 80 x 24"
cmp -s 25rows/KSL.APP 24rows/KSL.APP || e2e_fail "KSL.APP differs between 80 x 25 and 80 x 24"
[ "$(grep -c $'\r$' 24rows/KSL.APP)" = 43 ] || e2e_fail "KSL.APP is not one 43-line report"

# The caller: the intro without row 24, the menu without row 25, the closing texts alone on a
# cleared screen with the cursor below them.
for caller in caller25 caller24; do
  [ "$(cat $caller/rc)" = 0 ] || e2e_fail "$caller: exit code $(cat $caller/rc): $(cat $caller/out)"
done
diff <(sed 24d caller25/screen1) caller24/screen1 || e2e_fail "the caller's intro at 80 x 24"
diff <(sed 25d caller25/screen2) caller24/screen2 || e2e_fail "the caller's menu at 80 x 24"
diff <(sed 25d caller25/screen3) caller24/screen3 || e2e_fail "the caller's closing at 80 x 24"
[ "$(cat caller24/cursor)" = "1 18" ] || e2e_fail "the caller's cursor at $(cat caller24/cursor) after the end"
echo ok
