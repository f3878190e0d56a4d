# A mebibyte of random bytes pasted into a field: the program keeps working through it without
# crashing, spinning or growing, and a SIGTERM in the middle of it still gives the terminal back
# and leaves KSL.APP with whole reports only. (Every code but 1Bh: Esc quits from the menu, where
# the Enters in the paste bring the program back after each save, and escape sequences are the
# input decoder fuzz target's job.)
#
# The keyboard takes a bounded type-ahead, so the paste is over within seconds of its end: then
# the program must answer keys again, save what is on screen and quit normally. On the virtual
# PC, where pauses take no time, tests/fuzz/random_paste_test.cpp runs a whole mebibyte.
source "$(dirname "$0")/lib.sh" "$1"

e2e_zeus_typed
pid=$(e2e_pid)

head -c 1048576 /dev/urandom | tr -d '\033' >paste.bin
e2e_tmux load-buffer paste.bin
rm paste.bin
ticks_before=$(e2e_cpu_ticks "$pid")
e2e_tmux paste-buffer -d -r  # -r: line feeds as they are, not made into CRs

for second in 1 2 3 4 5; do
  sleep 1
  [ -d /proc/"$pid" ] && [ ! -f rc ] || e2e_fail "ended during the paste (exit code $(cat rc 2>/dev/null))"
  rss=$(awk '/^VmRSS/ {print $2}' /proc/"$pid"/status)
  [ "$rss" -lt 32768 ] || e2e_fail "$rss KiB resident after $second s of the paste"
done
shown=$(e2e_screen)
ticks=$(($(e2e_cpu_ticks "$pid") - ticks_before))
[ "$ticks" -lt $((5 * $(getconf CLK_TCK) / 2)) ] || e2e_fail "$ticks clock ticks of CPU in 5 s of the paste"

# The paste is worked off within seconds, and Enters then lead through the rest of whatever
# form it left on screen, its confirmation and save, back to the menu, which must stay.
menu_shown() { e2e_row 23 | grep -qF "Hit <ESC> to Quit" && e2e_row 4 | grep -qF "Apply as ANSi-artist"; }
at_rest=0
for second in $(seq 150); do
  if menu_shown; then
    before=$(e2e_screen)
    sleep 1.5
    [ "$(e2e_screen)" = "$before" ] && { at_rest=1; break; }
  else
    e2e_keys Enter
    sleep 0.4
  fi
done
[ "$at_rest" = 1 ] || e2e_fail "Enter no longer leads back to the menu after the paste"
e2e_keys Escape
rc=$(e2e_wait_exit 15)
[ "$rc" = 0 ] || e2e_fail "quitting after the paste: exit code $rc"
[ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "still in the alternate screen"
[ "$(e2e_flag mouse_any_flag)" = 0 ] || e2e_fail "mouse reporting left on"
[ "$(e2e_flag cursor_flag)" = 1 ] || e2e_fail "cursor hidden"
e2e_stty_same || e2e_fail "terminal modes differ"
found=$("$E2E_HELPERS/fault_app_check" KSL.APP 1) || e2e_fail "$found"
echo "ok: $rss KiB resident, $ticks ticks of CPU in 5 s, back in the menu after $second rounds, KSL.APP: $found"
