# A caller's limits with short settings: an idle caller of a socket door gets the note over a
# form, is given the count again by a key (the note goes, the form's row is back), and is ended
# as a hang-up is (exit 124); a lock wait is no idle time; a stdio door's caller with
# seconds left (DOOR.SYS) gets the note over a form, types on under it, and is ended as a quit
# ends (the closing screens, exit 0, nothing saved); an ASCII caller is told in plain text.
source "$(dirname "$0")/lib.sh" "$1"
command -v telnet >/dev/null || e2e_fail "no telnet (Debian's telnet package)"

idle_note="No key for a while: without one within 2 seconds, the session ends."
e2e_door_call --idle 4
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_keys 1
e2e_wait_row 2 "Handle      SpaceDog"
form_bottom=$(e2e_row 25)
e2e_wait_row 25 "$idle_note"
e2e_row 2 | grep -qF "Handle      SpaceDog" || e2e_fail "the note spoilt the form"
# A key is input: the note goes and the form's own bottom row is back; the count restarts.
e2e_keys -l "q"
e2e_wait_row 2 "Handle      SpaceDogq"
for i in $(seq 100); do [ "$(e2e_row 25)" = "$form_bottom" ] && break; sleep 0.05; done
[ "$(e2e_row 25)" = "$form_bottom" ] || e2e_fail "the form's bottom row is not back: '$(e2e_row 25)'"
[ -f rc ] && e2e_fail "ended although a key came"
e2e_wait_row 25 "$idle_note"
rc=$(e2e_wait_exit 10)
[ "$rc" = 124 ] || e2e_fail "exit code $rc after the idle limit"
e2e_screen | grep -q "Connection closed by foreign host" || e2e_fail "the line stayed open"

# A wait for another program's lock of KSL.APP at the save is no idle time: the lock held for
# longer than the idle limit, the session goes on, and ends only a whole limit after the save.
e2e_again
rm -f port
printf '0\r\n0\r\n38400\r\nBoard\r\n1\r\nHans\r\nSpaceDog\r\n50\r\n60\r\n1\r\n1\r\n' >DOOR32.SYS
e2e_hold_lock
E2E_ARGS="-d DOOR32.SYS --idle 4" e2e_start
e2e_save_waits_for_lock
locked_at=$(date +%s%N)
# Time itself is what is waited for here: past the idle limit, with the lock still held.
while [ $((($(date +%s%N) - locked_at) / 1000000)) -lt 6000 ]; do sleep 0.2; done
[ -f rc ] && e2e_fail "the lock wait counted as idle time (exit code $(cat rc))"
e2e_row 25 | grep -qF "Waiting for KSL.APP" || e2e_fail "the lock's note went: '$(e2e_row 25)'"
kill $holder
e2e_wait_row 23 "Hit <ESC> to Quit"
saved_at=$(date +%s%N)
grep -q "Handle          : SpaceDog" KSL.APP || e2e_fail "not saved after the lock wait"
e2e_wait_row 25 "$idle_note"
rc=$(e2e_wait_exit 10)
elapsed=$((($(date +%s%N) - saved_at) / 1000000))
[ "$rc" = 124 ] || e2e_fail "exit code $rc after the idle limit"
[ "$elapsed" -ge 3000 ] || e2e_fail "ended $elapsed ms after the save: the lock wait counted"

# The closing screens' 7 s after a quit are no idle time, also with a shorter limit.
e2e_again
rm -f KSL.APP
E2E_ARGS="-d DOOR32.SYS --idle 2" e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_quit

# Seconds left in DOOR.SYS (line 18), in a terminal of its own (a stdio door).
e2e_again
rm -f KSL.APP
e2e_door_sys 8
E2E_ARGS="-d DOOR.SYS" e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_keys 2
e2e_wait_row 2 "Handle      SpaceDog"
e2e_wait_row 25 "Your time on the board is nearly up: the session ends within 4 seconds."
e2e_keys -l "zz"
e2e_wait_row 2 "Handle      SpaceDogzz"
rc=$(e2e_wait_exit 15)
[ "$rc" = 0 ] || e2e_fail "exit code $rc at the end of the caller's time"
grep -q "Handle" KSL.APP 2>/dev/null && e2e_fail "the unsaved form was written"
e2e_screen | grep -q "Upload the .APP file" || e2e_fail "no closing screen"
e2e_given_back "the end of the caller's time"

# An ASCII caller (DOOR32.SYS emulation 0): a plain sentence, exit 3, nothing drawn.
e2e_again
rm -f port
DOOR_EMULATION=0 e2e_door_call
rc=$(e2e_wait_exit 10)
[ "$rc" = 3 ] || e2e_fail "exit code $rc for an ASCII caller"
e2e_wait_row 1 "" 1
for i in $(seq 100); do e2e_screen | grep -q "needs a terminal with cursor addressing" && break; sleep 0.05; done
e2e_screen | grep -q "This door needs a terminal with cursor addressing (ANSI)" || e2e_fail "the caller was not told"
e2e_screen | grep -q $'\e' && e2e_fail "escape codes went to the ASCII caller"
echo "ok"
