# Left idle in the menu the program writes nothing and costs next to no CPU.
source "$(dirname "$0")/lib.sh" "$1"

e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
pid=$(e2e_pid)
sleep 0.5
written() { awk '/^wchar:/ {print $2}' /proc/"$pid"/io; }
before=$(written)
sleep 2
after=$(written)
[ "$after" = "$before" ] || e2e_fail "wrote $((after - before)) bytes in 2 s of idling"

hz=$(getconf CLK_TCK)
t0=$(e2e_cpu_ticks "$pid")
sleep 3
t1=$(e2e_cpu_ticks "$pid")
ticks=$((t1 - t0))
# The goal is under 1 % of a core (3 s: 3 ticks at 100 Hz); the check allows for a busy machine.
echo "idle menu: $ticks ticks of CPU in 3 s at $hz Hz"
[ "$ticks" -le $((hz * 3 * 3 / 100)) ] || e2e_fail "idle menu used $ticks ticks of CPU in 3 s"
e2e_hang_up
echo ok
