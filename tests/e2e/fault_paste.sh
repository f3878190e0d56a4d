# A mebibyte of random bytes pasted into a field: the program keeps working through it without
# crashing, spinning or growing, and a SIGTERM in the middle of it still gives the terminal back
# and leaves KSL.APP with whole reports only. (Every code but 1Bh: Esc quits from the menu, where
# the Enters in the paste bring the program back after each save, and escape sequences are the
# input decoder fuzz target's job.)
#
# The paste is not waited out: a key that a full field refuses sounds the 25 ms refusal tone, so
# the program needs hours for a mebibyte, and keys typed after it wait behind it. On the virtual
# PC, where pauses take no time, tests/fuzz/random_paste_test.cpp runs a whole mebibyte.
source "$(dirname "$0")/lib.sh" "$1"

e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
e2e_keys 2
e2e_keys -l zeus
e2e_wait_row 2 "Zeus"
pid=$(e2e_pid)

head -c 1048576 /dev/urandom | tr -d '\033' >paste.bin
e2e_tmux load-buffer paste.bin
rm paste.bin
ticks_before=$(e2e_cpu_ticks "$pid")
e2e_tmux paste-buffer -d -r  # -r: line feeds as they are, not made into CRs

shown=$(e2e_screen)
changes=0
for second in 1 2 3 4 5; do
  sleep 1
  [ -d /proc/"$pid" ] && [ ! -f rc ] || e2e_fail "ended during the paste (exit code $(cat rc 2>/dev/null))"
  rss=$(awk '/^VmRSS/ {print $2}' /proc/"$pid"/status)
  [ "$rss" -lt 32768 ] || e2e_fail "$rss KiB resident after $second s of the paste"
  now=$(e2e_screen)
  [ "$now" != "$shown" ] && changes=$((changes + 1))
  shown=$now
done
ticks=$(($(e2e_cpu_ticks "$pid") - ticks_before))
[ "$changes" -ge 3 ] || e2e_fail "the screen changed in only $changes of 5 s of the paste"
[ "$ticks" -lt $((5 * $(getconf CLK_TCK) / 2)) ] || e2e_fail "$ticks clock ticks of CPU in 5 s of the paste"

kill -TERM "$pid"
rc=$(e2e_wait_exit 3)
[ "$rc" = 143 ] || e2e_fail "SIGTERM during the paste: exit code $rc"
[ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "still in the alternate screen"
[ "$(e2e_flag mouse_any_flag)" = 0 ] || e2e_fail "mouse reporting left on"
[ "$(e2e_flag cursor_flag)" = 1 ] || e2e_fail "cursor hidden"
e2e_stty_same || e2e_fail "terminal modes differ"
found=$("$E2E_HELPERS/fault_app_check" KSL.APP) || e2e_fail "$found"
echo "ok: $rss KiB resident, $ticks ticks of CPU in 5 s, screen changed in $changes s, KSL.APP: $found"
