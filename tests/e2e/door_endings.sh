# How a door's session ends for its caller, and the door log: an idle caller is told on a line
# of its own before the line goes back to the board, and bytes of an escape sequence that never
# ends are no keys that hold the idle limit off; the caller's time running out during a wait for
# another program's lock of KSL.APP ends the session on time (the report is in its spool file),
# with a parting line too; ENiGMA½'s own DOOR32.SYS, as recorded from the board (comm type 2,
# handle -1), runs the door on standard input and output (and the caller hangs up). Each run leaves one line in the log.
source "$(dirname "$0")/lib.sh" "$1"
command -v telnet >/dev/null || e2e_fail "no telnet (Debian's telnet package)"
RECORDED=$(realpath "$(dirname "$0")/../door/recorded/enigma/door32.sys")
log_line() { sed -n "${1}p" door.log | cut -d' ' -f3-; }

# A socket door's caller who sends ESC [ 1 every 2 s (a sequence that never ends) and nothing
# else: ended by the idle limit of 6 s all the same, told so.
e2e_door_call --idle 6 --log door.log
e2e_wait_row 25 "Press a tiny key"
started=$(cat started)
for i in $(seq 10); do
  [ -f rc ] && break
  e2e_bytes 1b 5b 31
  sleep 2
done
rc=$(e2e_wait_exit 10)
idle_elapsed=$((($(date +%s%N) - started) / 1000000))
elapsed=$idle_elapsed
[ "$rc" = 124 ] || e2e_fail "exit code $rc: the unfinished sequences held the idle limit off"
[ "$elapsed" -lt 15000 ] || e2e_fail "still alive $elapsed ms after the start, with an idle limit of 6 s"
e2e_wait_until "the parting line" e2e_screen_has "No key for 6 seconds: the session has ended. Back to the board."
e2e_wait_until "the line closed" e2e_screen_has "Connection closed by foreign host"
[ "$(log_line 1)" = "node 1 SpaceDog saved 0 idle exit 124" ] || e2e_fail "door log: $(cat door.log)"

# A stdio door (DOOR.SYS, 14 s left): the save waits for the lock that another program holds,
# and the time running out meanwhile ends the session well before the lock wait would.
e2e_again
e2e_door_sys 14
e2e_hold_lock
E2E_ARGS="-d DOOR.SYS --log door.log" e2e_start
e2e_save_waits_for_lock
locked_at=$(date +%s%N)
rc=$(e2e_wait_exit 40)
elapsed=$((($(date +%s%N) - locked_at) / 1000000))
lock_elapsed=$elapsed
[ "$rc" = 0 ] || e2e_fail "exit code $rc at the end of the caller's time"
# 14 s of the caller's time and the closing screens' 7 s: well within the lock wait's 30 s.
[ "$elapsed" -lt 25000 ] || e2e_fail "ended $elapsed ms into the lock wait"
spooled=$(grep -l "Handle          : SpaceDog" ./* 2>/dev/null | grep -v 'KSL.APP$')
[ -n "$spooled" ] || e2e_fail "the report is in no spool file: $(ls -a)"
grep -q "Handle" KSL.APP && e2e_fail "written to KSL.APP under another's lock"
e2e_screen_has "Your time on the board is up: the session has ended. Back to the board." ||
  e2e_fail "no parting line"
e2e_given_back "the end of the caller's time in a lock wait"
[ "$(log_line 2)" = "node 0 SpaceDog saved 1 time-up exit 0" ] || e2e_fail "door log: $(cat door.log)"
kill $holder

# ENiGMA½'s DOOR32.SYS as the board wrote it: the door runs on its terminal, the handle filled in.
e2e_again
rm -f KSL.APP door.log
E2E_OUTLIVE_HANGUP=1 E2E_ARGS="-d $RECORDED --log door.log" e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_keys 1
e2e_wait_row 2 "Handle      SpaceDog"
e2e_tmux kill-server
rc=$(e2e_wait_exit 10)
[ "$rc" = 129 ] || e2e_fail "exit code $rc after the hang-up"
[ "$(log_line 1)" = "node 1 SpaceDog saved 0 hang-up exit 129" ] || e2e_fail "door log: $(cat door.log)"
[ "$(stat -c %a door.log)" = 600 ] || e2e_fail "door log mode $(stat -c %a door.log)"
# A drop file that cannot be read ends the run before it starts: a line in the log all the same.
e2e_again
E2E_ARGS="-d missing/DOOR32.SYS --log door.log" e2e_start
rc=$(e2e_wait_exit 10)
[ "$rc" = 66 ] || e2e_fail "exit code $rc for a missing drop file"
[ "$(log_line 2)" = "node 0 - saved 0 error exit 66" ] || e2e_fail "door log: $(cat door.log)"
# A log that is a symbolic link is refused before anything is drawn.
ln -sf /dev/null link.log
e2e_again
E2E_ARGS="-d $RECORDED --log link.log" e2e_start
rc=$(e2e_wait_exit 10)
[ "$rc" = 66 ] || e2e_fail "exit code $rc for a log that is a symbolic link"
grep -q "link.log: is a symbolic link" stderr || e2e_fail "stderr: $(cat stderr)"
echo "ok: the idle end $idle_elapsed ms after the start; the time-up end $lock_elapsed ms into the lock wait"
