# A board that negotiated telnet with its caller before the door starts (DO NAWS, DO TTYPE
# agreed with the board): Debian's telnet does not answer the door's DO for those options again,
# so the door's start waits for no answer that cannot come, and the sizes that the caller sends
# later (NAWS on a resize) are taken: 70 x 20 gives the notice, 100 x 30 the screen drawn anew.
source "$(dirname "$0")/lib.sh" "$1"
command -v telnet >/dev/null || e2e_fail "no telnet (Debian's telnet package)"

DOOR_NEGOTIATE=1 e2e_door_call
e2e_wait_row 25 "══( Press a tiny key on your keyboard )══"
elapsed=$((($(date +%s%N) - $(cat started)) / 1000000))
# The door gives up waiting for answers after a second: the intro must come before that.
[ "$elapsed" -lt 1000 ] || e2e_fail "the intro came $elapsed ms after the door started"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_tmux resize-window -x 70 -y 20
e2e_wait_row 1 "Please make this terminal at least 80 x"
e2e_tmux resize-window -x 100 -y 30
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_row 4 | grep -q "Apply as ANSi-artist" || e2e_fail "no menu at 100 x 30"
e2e_screen_has "Please make this terminal" && e2e_fail "the notice stayed at 100 x 30"
e2e_keys Escape
rc=$(e2e_wait_exit 20)
[ "$rc" = 0 ] || e2e_fail "exit code $rc after Esc in the menu"
[ -s stderr ] && e2e_fail "stderr: $(cat stderr)"
echo "ok: the intro came $elapsed ms after the door started"
