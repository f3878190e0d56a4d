# Another program holds the lock of KSL.APP when a form is saved (a stuck node, a sysop's
# tool): the program says on its screen that it waits for KSL.APP, drops the keys typed
# meanwhile, saves once the lock is free, and still answers signals and hang-ups; the report
# waits in a spool file meanwhile, so that neither a hang-up nor a lock that stays taken for
# 30 s loses it: the next save adds it.
source "$(dirname "$0")/lib.sh" "$1"
command -v flock >/dev/null || { echo "flock (util-linux) is not installed"; exit 1; }

NOTE="Waiting for KSL.APP, which another program has locked..."
holder=""
stop_holder() { [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null; holder=""; }
trap 'stop_holder; e2e_cleanup' EXIT

# A second process takes the lock and keeps it until it is killed.
hold_lock() {
  (exec 9>>KSL.APP && flock 9 && exec sleep 1000) &
  holder=$!
  local i
  for i in $(seq 100); do flock -n KSL.APP true || return 0; sleep 0.02; done
  e2e_fail "the lock was not taken"
}


# A fresh run waiting for the lock at the save of form 2; $1 Enters at the confirmation, in
# one write (those after the first are typed before the wait: an Enter held).
reach_wait() {
  e2e_tmux kill-server 2>/dev/null
  stop_holder
  rm -f rc pid stderr stty.before stty.after KSL.APP KSL.APP.spool-*
  hold_lock
  e2e_zeus_typed
  local i
  for i in $(seq 27); do e2e_keys Enter; done
  e2e_wait_row 19 "Hey you,"
  e2e_keys -N "${1:-1}" Enter
  e2e_wait_row 25 "$NOTE" 5
}

# The lock comes free: the report is saved and the menu is back; an Esc typed during the wait
# (which in the menu would quit) has gone.
reach_wait
e2e_keys Escape 1
# The helper that waits in flock on the program's behalf, ended by someone else: the wait
# goes on all the same.
helpers=$(cat /proc/"$(e2e_pid)"/task/*/children)
[ -n "$helpers" ] || e2e_fail "no helper waits for the lock"
kill -KILL $helpers
sleep 0.5
[ -f rc ] && e2e_fail "the wait ended with its helper (exit code $(cat rc))"
e2e_row 25 | grep -qF "$NOTE" || e2e_fail "the note went with the helper"
stop_holder
e2e_wait_row 4 "Apply as ANSi-artist"
sleep 1
[ -f rc ] && e2e_fail "lock freed: a key typed during the wait acted (exit code $(cat rc))"
e2e_row 25 | grep -qF "$NOTE" && e2e_fail "lock freed: the note stayed"
found=$("$E2E_HELPERS/fault_app_check" KSL.APP 1) || e2e_fail "lock freed: $found"
[ "$found" = "1 reports" ] || e2e_fail "lock freed: KSL.APP holds $found"
ls KSL.APP.spool-* 2>/dev/null && e2e_fail "lock freed: a spool file stayed"
e2e_hang_up
echo "ok: saved once the lock came free, keys of the wait dropped"

# A signal during the wait ends the program as anywhere else.
for signal in TERM HUP; do
  reach_wait
  kill -"$signal" "$(e2e_pid)"
  rc=$(e2e_wait_exit 3) || e2e_fail "SIG$signal during the wait: did not end"
  [ "$rc" = $((128 + $(kill -l $signal))) ] || e2e_fail "SIG$signal during the wait: exit code $rc"
  e2e_given_back "SIG$signal during the wait"
  grep -aqi 'Handle          : zeus' KSL.APP.spool-* || e2e_fail "SIG$signal during the wait: the report is not kept"
  echo "ok: SIG$signal during the wait, exit code $rc, the report kept in a spool file"
done

# The caller's line goes away during the wait, with no SIGHUP to tell.
stop_holder
rm -f KSL.APP KSL.APP.spool-*
hold_lock
keys="x2zeus$(printf '\r%.0s' $(seq 28))"  # 27 fields, then the confirmation
result=$(env TERM=xterm-256color LANG=C.UTF-8 "$E2E_HELPERS/fault_hangup" --no-ctty --keys "$keys" \
  "$KSLAPP" 2>stderr) || e2e_fail "hang-up during the wait: $result"
eval "$result"
[ "$status" = 129 ] || e2e_fail "hang-up during the wait: exit code $status"
[ "$exit_ms" -lt 1000 ] || e2e_fail "hang-up during the wait: ended after $exit_ms ms"
spools=(KSL.APP.spool-*)
[ -f "${spools[0]}" ] && [ ${#spools[@]} = 1 ] || e2e_fail "hang-up during the wait: spool files: ${spools[*]}"
grep -aqi 'Handle          : zeus' "${spools[0]}" || e2e_fail "hang-up during the wait: the spool file lacks the report"
echo "ok: hang-up during the wait: $result, the report kept in ${spools[0]}"

# A lock that is never freed: after 30 s the report waits in a spool file, the bottom row says
# where until a key typed after it is pressed (not the Enters held before the wait, which the
# menu reads first), and the next save, once the lock is free, adds it first.
reach_wait 4
e2e_wait_row 25 "Still locked: report kept in KSL.APP.spool-" 40
e2e_wait_row 4 "Apply as ANSi-artist"
[ -f rc ] && e2e_fail "lock held: the program ended (exit code $(cat rc))"
spools=(KSL.APP.spool-*)
[ ${#spools[@]} = 1 ] || e2e_fail "lock held: spool files: ${spools[*]}"
e2e_row 25 | grep -qF "Still locked: report kept in ${spools[0]}, added at next save" ||
  e2e_fail "lock held: the note does not name ${spools[0]}"
[ "$(stat -c %a "${spools[0]}")" = 600 ] || e2e_fail "lock held: the spool file's mode is $(stat -c %a "${spools[0]}")"
[ ! -s KSL.APP ] || e2e_fail "lock held: KSL.APP changed"
stop_holder
e2e_keys 1
e2e_keys -l tyche
e2e_wait_row 2 "Zeustyche"  # the answers stay from the form before
e2e_row 25 | grep -qF "Still locked" && e2e_fail "lock held: the note stayed on the form"
for i in $(seq 27); do e2e_keys Enter; done
e2e_save_form
found=$("$E2E_HELPERS/fault_app_check" KSL.APP 2) || e2e_fail "lock held, then freed: $found"
[ "$found" = "2 reports" ] || e2e_fail "lock held, then freed: KSL.APP holds $found"
grep -a 'Handle          : ' KSL.APP | tr -d '\r' | tr A-Z a-z | tr '\n' ' ' | grep -qx 'handle          : zeus handle          : zeustyche ' ||
  e2e_fail "lock held, then freed: reports out of order: $(grep -a 'Handle' KSL.APP)"
ls KSL.APP.spool-* 2>/dev/null && e2e_fail "lock held, then freed: the spool file stayed"
e2e_hang_up
echo "ok: lock held for 30 s: the report waited in ${spools[0]} and was added at the next save"
