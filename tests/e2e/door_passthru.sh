# A board that speaks telnet with its caller itself and hands the door a loopback socket of plain
# data (Synchronet's passthru socket, named on line 4 of DOOR32.SYS): the door speaks no telnet
# on it, so none of its option bytes reach the caller as text, and its start waits for no answer
# to them; the window size comes from the probe. The caller, Debian's telnet, fills a form.
source "$(dirname "$0")/lib.sh" "$1"
command -v telnet >/dev/null || e2e_fail "no telnet (Debian's telnet package)"

E2E_COLUMNS=100 E2E_ROWS=30 DOOR_PASSTHRU=1 e2e_door_call
e2e_wait_row 25 "══( Press a tiny key on your keyboard )══"
elapsed=$((($(date +%s%N) - $(cat started)) / 1000000))
[ "$elapsed" -lt 1000 ] || e2e_fail "the intro came $elapsed ms after the door started"
e2e_screen | grep -q 'ÿ' && e2e_fail "telnet bytes reached the caller as text"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_keys 1
e2e_wait_row 2 "Handle      SpaceDog"
e2e_keys -l "s"
e2e_wait_row 2 "Handle      SpaceDogs"
for field in $(seq 27); do e2e_keys Enter; done
e2e_save_form
grep -q "Handle          : SpaceDogs" KSL.APP || e2e_fail "handle in KSL.APP: $(grep -a 'Handle' KSL.APP)"
e2e_keys Escape
rc=$(e2e_wait_exit 20)
[ "$rc" = 0 ] || e2e_fail "exit code $rc after Esc in the menu"
[ -s stderr ] && e2e_fail "stderr: $(cat stderr)"
echo "ok: the intro came $elapsed ms after the door started"
