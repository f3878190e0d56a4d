# A second process moves KSL.APP away (as a sysop does to send it), removes it, or removes the
# whole directory while a form is open: the saved report lands in the file named KSL.APP at
# the save, the moved file keeps what it had, and a directory that has gone ends the program
# with the error's number, the terminal given back and the report on standard error.
source "$(dirname "$0")/lib.sh" "$1"

# kslapp runs in work/, which the test may remove: the shell that starts it stays here.
E2E_PRELUDE='mkdir -p work; ln -sf work/pid pid; sh() { (cd work && exec sh "$@"); }'

earlier="an earlier report"

# A fresh run in work/ with an earlier report in KSL.APP, up to the confirmation of form 2.
reach_confirmation() {
  e2e_tmux kill-server 2>/dev/null
  rm -rf rc pid stderr stty.before stty.after work
  mkdir work
  printf '%s\r\n' "$earlier" >work/KSL.APP
  e2e_zeus_typed
  local i
  for i in $(seq 27); do e2e_keys Enter; done
  e2e_wait_row 19 "Hey you,"
}

save_and_hang_up() {
  e2e_keys Enter
  e2e_wait_row 4 "Apply as ANSi-artist"
  e2e_hang_up
}

for move in "mv KSL.APP sent" "mv KSL.APP sent && printf 'other node\r\n' >KSL.APP" "rm KSL.APP"; do
  reach_confirmation
  (cd work && eval "$move")
  save_and_hang_up
  # What another node saved after the move stays in front of the report.
  case $move in
    *other*) [ "$(head -c 12 work/KSL.APP)" = $'other node\r' ] || e2e_fail "$move: the other node's text went" ;;
  esac
  tail -c +"$(( $(grep -q other <<<"$move" && echo 12 || echo 0) + 1 ))" work/KSL.APP >saved.app
  found=$("$E2E_HELPERS/fault_app_check" saved.app 1) || e2e_fail "$move: $found"
  [ "$found" = "1 reports" ] || e2e_fail "$move: KSL.APP holds $found"
  if [ -e work/sent ]; then
    [ "$(cat work/sent)" = "$earlier"$'\r' ] || e2e_fail "$move: the moved file changed: $(cat work/sent)"
  fi
  echo "ok: $move, then saved: KSL.APP holds $found"
done

reach_confirmation
rm -rf work
e2e_keys Enter
rc=$(e2e_wait_exit 10)
[ "$rc" = 2 ] || e2e_fail "directory removed: exit code $rc"
[ "$(cat stderr)" = "kslapp: KSL.APP: No such file or directory (error 2)" ] ||
  e2e_fail "directory removed: standard error: $(cat stderr)"
e2e_given_back "directory removed"
echo "ok: directory removed before the save: exit code $rc, $(cat stderr)"
