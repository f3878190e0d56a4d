# The caller's line goes away (the terminal's side of the pty is closed) in the intro, the menu,
# a field and the menu after a save, with the pty as the controlling terminal (SIGHUP and EIO) and without it (only
# the failing read tells): the program ends within a second, does not spin meanwhile, says
# so with the hang-up's exit code, 129, and leaves KSL.APP with whole reports only.
source "$(dirname "$0")/lib.sh" "$1"

saved="x2zeus$(printf '\r%.0s' $(seq 28))"  # 27 fields, the confirmation: the menu again
for ctty in "" --no-ctty; do
  for state in intro menu field saved; do
    case $state in
      intro) keys="" ;;
      menu) keys=x ;;
      field) keys=x2zeus ;;
      saved) keys=$saved ;;
    esac
    reports=0
    [ $state = saved ] && reports=1
    name="hang-up in the $state ${ctty:-(SIGHUP)}"
    rm -f KSL.APP
    result=$(env TERM=xterm-256color LANG=C.UTF-8 "$E2E_HELPERS/fault_hangup" $ctty --keys "$keys" \
      "$KSLAPP" 2>stderr) || e2e_fail "$name: $result"
    eval "$result"  # exit_ms, cpu_ms, status
    [ "$exit_ms" -lt 1000 ] || e2e_fail "$name: ended after $exit_ms ms"
    [ "$cpu_ms" -lt 250 ] || e2e_fail "$name: $cpu_ms ms of CPU in $exit_ms ms"
    [ "$status" = 129 ] || e2e_fail "$name: exit code $status"
    [ "$(wc -l <stderr)" -le 1 ] || e2e_fail "$name: standard error: $(cat stderr)"
    found=$("$E2E_HELPERS/fault_app_check" KSL.APP) || e2e_fail "$name: $found"
    [ "$found" = "$reports reports" ] || e2e_fail "$name: KSL.APP holds $found, not $reports"
    echo "ok: $name: $result, $found"
  done
done

# SIGHUP while the line has stalled and the program's output is blocked: still the hang-up's
# exit code, within the second that an ending signal is given to be taken up.
result=$(env TERM=xterm-256color LANG=C.UTF-8 "$E2E_HELPERS/fault_hangup" --stalled --keys x2zeus \
  "$KSLAPP" 2>stderr) || e2e_fail "SIGHUP with the output stalled: $result"
eval "$result"
[ "$status" = 129 ] || e2e_fail "SIGHUP with the output stalled: exit code $status"
[ "$exit_ms" -lt 2500 ] || e2e_fail "SIGHUP with the output stalled: ended after $exit_ms ms"
echo "ok: SIGHUP with the output stalled: $result"
