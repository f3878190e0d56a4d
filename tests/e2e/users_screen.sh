# The user's screen: numbered lines before the run are there after it, but for the closing
# rows 1-17, and the cursor is where it was; the terminal's modes are all back.
source "$(dirname "$0")/lib.sh" "$1"

E2E_PRELUDE='printf "\033[H\033[2J"; for i in $(seq 1 23); do echo "line $i"; done; printf "line 24 "' e2e_start
e2e_wait_row 25 "Press a tiny key"
[ "$(e2e_flag alternate_on)" = 1 ] || e2e_fail "the program does not draw in the alternate screen"
[ "$(e2e_flag mouse_any_flag)" = 1 ] || e2e_fail "no mouse reporting while running"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_keys Escape
# Rows 1-12 are the closing image at once, over the user's screen; rows 18 on are the user's.
e2e_wait_row 10 "ART BY : "
[ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "the closing is not drawn on the user's screen"
e2e_row 18 | grep -qx "line 18" || e2e_fail "row 18 during the closing: '$(e2e_row 18)'"
rc=$(e2e_wait_exit 20)
[ "$rc" = 0 ] || e2e_fail "exit code $rc"
for row in $(seq 18 23); do
  [ "$(e2e_row "$row")" = "line $row" ] || e2e_fail "row $row is '$(e2e_row "$row")'"
done
[ "$(e2e_row 24)" = "line 24" ] || e2e_fail "row 24 is '$(e2e_row 24)'"
[ -z "$(e2e_row 25)" ] || e2e_fail "row 25 is '$(e2e_row 25)'"
for row in $(seq 1 17); do
  e2e_row "$row" | grep -q "^line $row\$" && e2e_fail "row $row has no closing image"
done
[ "$(e2e_cursor)" = "9 24" ] || e2e_fail "cursor at $(e2e_cursor), not 9 24"
[ "$(e2e_flag cursor_flag)" = 1 ] || e2e_fail "cursor hidden after the run"
[ "$(e2e_flag wrap_flag)" = 1 ] || e2e_fail "autowrap left off"
for flag in mouse_any_flag mouse_button_flag mouse_standard_flag mouse_sgr_flag; do
  [ "$(e2e_flag $flag)" = 0 ] || e2e_fail "$flag still set after the run"
done
e2e_stty_same || e2e_fail "terminal modes differ after the run"
echo ok
