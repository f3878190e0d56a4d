# The intro's key prompt, a key to the menu (Ctrl-C: a key like any other, not a signal), Esc
# to quit after the closing pauses: exit code 0, terminal modes as before.
source "$(dirname "$0")/lib.sh" "$1"

e2e_start
e2e_wait_row 25 "══( Press a tiny key on your keyboard )══"
row=$(e2e_row 25)
[ "${row:19:41}" = "══( Press a tiny key on your keyboard )══" ] || e2e_fail "prompt not in columns 20-60: '$row'"
e2e_keys C-c
e2e_wait_row 4 "Apply as ANSi-artist" 3
start=$(date +%s%N)
e2e_keys Escape
rc=$(e2e_wait_exit 20)
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$rc" = 0 ] || e2e_fail "exit code $rc"
[ "$elapsed" -ge 6900 ] || e2e_fail "ended after $elapsed ms, before the closing pauses"
e2e_stty_same || e2e_fail "terminal modes differ after the run"
echo "ok: ended after $elapsed ms"
