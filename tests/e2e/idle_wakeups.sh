# Waiting for the user, the program sleeps until input comes: at the intro's key prompt, in the
# menu, in a field and at the confirmation it wakes at most once a second (counted as the
# times the kernel switched it out, /proc/PID/status), while a key, and in the menu a mouse
# move, still get their answer.
source "$(dirname "$0")/lib.sh" "$1"

switches() { awk '/^(non)?voluntary_ctxt_switches:/ {n += $2} END {print n}' /proc/"$pid"/status; }
written() { awk '/^wchar:/ {print $2}' /proc/"$pid"/io; }
# Three seconds of waiting in a state may wake it three times.
quiet_for_3s() {
  sleep 0.5
  local before after
  before=$(switches)
  sleep 3
  after=$(switches)
  echo "$1: $((after - before)) wake-ups in 3 s"
  [ $((after - before)) -le 3 ] || e2e_fail "$((after - before)) wake-ups in 3 s $1"
}

e2e_start
e2e_wait_row 25 "Press a tiny key"
pid=$(e2e_pid)
quiet_for_3s "at the key prompt"
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
quiet_for_3s "in the menu"

# The pointer is drawn where the mouse went, though nothing but the mouse moved.
before=$(written)
e2e_mouse 35 60 6
for i in $(seq 200); do
  [ "$(written)" != "$before" ] && break
  sleep 0.05
done
[ "$(written)" != "$before" ] || e2e_fail "the pointer did not follow the mouse in the menu"
quiet_for_3s "in the menu after the mouse moved"

e2e_keys 1
e2e_wait_row 2 "ANSi Application Form"
quiet_for_3s "in a field"
e2e_keys z
for i in $(seq 200); do
  row=$(e2e_row 2)
  [ "${row:15:1}" = Z ] && break
  sleep 0.05
done
[ "${row:15:1}" = Z ] || e2e_fail "a key typed in the sleeping field did not show"
e2e_keys BSpace
e2e_keys -N 27 Enter
e2e_wait_row 23 "Press <Return> to proceed"
quiet_for_3s "at the confirmation"
e2e_keys Enter
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_hang_up
echo ok
