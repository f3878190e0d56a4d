# The closing texts stay readable after the end: where the user's screen cannot be kept (no
# alternate screen: a caller's code page 437 terminal, a terminfo entry without smcup) it
# comes back blank, without the menu's remains, and the cursor is left on row 18, the first
# below the closing texts. So is it when the cursor started inside their rows (after `clear`).
source "$(dirname "$0")/lib.sh" "$1"
pty="$E2E_HELPERS/pty_terminal"
[ -x "$pty" ] || e2e_fail "no $pty"

# $1: the screen after the end, one line a row; $2: what it is.
closing_only() {
  grep -qF "ART BY : " <(sed -n 10p "$1") || e2e_fail "$2: no credits on row 10"
  grep -qF "Upload the .APP file to " <(sed -n 13p "$1") || e2e_fail "$2: no upload text on row 13"
  local rest
  rest=$(sed -n '18,$p' "$1" | tr -d ' \n')
  [ -z "$rest" ] || e2e_fail "$2: rows 18 on are not blank: $(sed -n '18,$p' "$1" | grep -v '^ *$' | head -3)"
}

run_to_the_end() {
  e2e_wait_row 25 "Press a tiny key"
  e2e_keys x
  e2e_wait_row 23 "Hit <ESC> to Quit"
  e2e_keys Escape
  rc=$(e2e_wait_exit 20)
  [ "$rc" = 0 ] || e2e_fail "$1: exit code $rc"
  e2e_screen >"$1.screen"
}

# A board's caller: the board's lines are gone, rows 18-25 blank, the cursor on row 18.
mkdir caller
"$pty" --board caller "$KSLAPP" || e2e_fail "pty_terminal failed"
[ "$(cat caller/rc)" = 0 ] || e2e_fail "caller: exit code $(cat caller/rc)"
grep -qx "ESC\[?1049h" caller/sequences && e2e_fail "caller: an alternate screen asked of an ANSI-BBS terminal"
closing_only caller/screen3 "caller"
[ "$(cat caller/cursor)" = "1 18" ] || e2e_fail "caller: cursor at $(cat caller/cursor) after the end, not 1 18"

# `clear; kslapp` in a terminal with an alternate screen: the user's screen (blank) comes back,
# the cursor from row 1 goes below the closing texts.
E2E_PRELUDE='printf "\033[H\033[2J"' e2e_start
run_to_the_end cleared
closing_only cleared.screen "after clear"
[ "$(e2e_cursor)" = "1 18" ] || e2e_fail "after clear: cursor at $(e2e_cursor), not 1 18"
e2e_again

# A terminal without an alternate screen by its terminfo entry: the user's lines cannot come
# back; the screen is blank below the closing texts, and the cursor on row 18, though it
# started on row 24.
cat >noalt.src <<'TI'
xterm-noalt|xterm without an alternate screen,
	smcup@, rmcup@, use=xterm-256color,
TI
mkdir terminfo
tic -x -o "$PWD/terminfo" noalt.src || e2e_fail "tic failed"
E2E_PRELUDE="export TERMINFO=$PWD/terminfo"'; printf "\033[H\033[2J"; for i in $(seq 1 23); do echo "line $i"; done; printf "line 24 "' \
  e2e_start TERM=xterm-noalt
e2e_wait_row 25 "Press a tiny key"
[ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "no smcup: the program asked for an alternate screen"
run_to_the_end noalt
closing_only noalt.screen "no smcup"
[ "$(e2e_cursor)" = "1 18" ] || e2e_fail "no smcup: cursor at $(e2e_cursor), not 1 18"
echo ok
