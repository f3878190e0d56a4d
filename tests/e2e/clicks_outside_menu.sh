# A click counts only where the menu looks for one: a click on the intro screen, in a form or
# in its confirmation window, long released, starts no form once the menu is back. Esc then
# quits at once; had a form started, it would have taken the Esc and kept the program running.
source "$(dirname "$0")/lib.sh" "$1"

click() { e2e_mouse 0 "$1" "$2" M; e2e_mouse 0 "$1" "$2" m; }  # left press and release

e2e_start
e2e_wait_row 25 "Press a tiny key"
click 10 20
click 60 6
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_row 2 | grep -qF "Application Form" && e2e_fail "a click on the intro started a form"

e2e_keys 2
e2e_wait_row 2 "KsL Coder Application Form"
click 60 6  # over the menu's "[3] Apply as VGA-Artist", under the form
e2e_keys -N 27 Enter
e2e_wait_row 23 "Press <Return> to proceed"
click 60 8  # over "[5] Request ANSi from KsL", in the confirmation window
e2e_keys Enter
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_hang_up
[ "$(grep -c $'\r$' KSL.APP)" = 43 ] || e2e_fail "KSL.APP is not one report: $(grep -c $'\r$' KSL.APP) lines"
grep -qF "Coder Application Form" KSL.APP || e2e_fail "KSL.APP holds no Coder report"
echo "ok"
