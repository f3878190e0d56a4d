# Another program holds the lock of KSL.APP when a form is saved (a stuck node, a sysop's
# tool): the program says on its screen that it waits for KSL.APP, drops the keys typed
# meanwhile, saves once the lock is free, and still answers signals and hang-ups; a lock that
# stays taken for 30 s ends the program with the terminal given back and the reason on
# standard error.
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


# A fresh run waiting for the lock at the save of form 2.
reach_wait() {
  e2e_tmux kill-server 2>/dev/null
  stop_holder
  rm -f rc pid stderr stty.before stty.after KSL.APP
  hold_lock
  e2e_zeus_typed
  local i
  for i in $(seq 27); do e2e_keys Enter; done
  e2e_wait_row 19 "Hey you,"
  e2e_keys Enter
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
e2e_keys Escape
[ "$(e2e_wait_exit 15)" = 0 ] || e2e_fail "lock freed: exit code $(cat rc)"
echo "ok: saved once the lock came free, keys of the wait dropped"

# A signal during the wait ends the program as anywhere else.
for signal in TERM HUP; do
  reach_wait
  kill -"$signal" "$(e2e_pid)"
  rc=$(e2e_wait_exit 3) || e2e_fail "SIG$signal during the wait: did not end"
  [ "$rc" = $((128 + $(kill -l $signal))) ] || e2e_fail "SIG$signal during the wait: exit code $rc"
  e2e_given_back "SIG$signal during the wait"
  echo "ok: SIG$signal during the wait, exit code $rc"
done

# The caller's line goes away during the wait, with no SIGHUP to tell.
stop_holder
rm -f KSL.APP
hold_lock
keys="x2zeus$(printf '\r%.0s' $(seq 28))"  # 27 fields, then the confirmation
result=$(env TERM=xterm-256color LANG=C.UTF-8 "$E2E_HELPERS/fault_hangup" --no-ctty --keys "$keys" \
  "$KSLAPP" 2>stderr) || e2e_fail "hang-up during the wait: $result"
eval "$result"
[ "$status" = 129 ] || e2e_fail "hang-up during the wait: exit code $status"
[ "$exit_ms" -lt 1000 ] || e2e_fail "hang-up during the wait: ended after $exit_ms ms"
echo "ok: hang-up during the wait: $result"

# A lock that is never freed: after 30 s an input/output error, the file as it was.
reach_wait
rc=$(e2e_wait_exit 40) || e2e_fail "lock held: did not end"
[ "$rc" = 11 ] || e2e_fail "lock held: exit code $rc"
[ "$(cat stderr)" = "kslapp: KSL.APP: the report was not saved, as KSL.APP stayed locked by another program for 30 s (error 11)" ] ||
  e2e_fail "lock held: standard error: $(cat stderr)"
e2e_given_back "lock held"
[ ! -s KSL.APP ] || e2e_fail "lock held: KSL.APP changed"
echo "ok: lock held for 30 s: exit code $rc, $(cat stderr)"
