# SIGTERM and SIGHUP in every state of a run: the terminal's modes, screen, cursor and mouse
# reporting come back, the exit code says which signal it was, and KSL.APP holds only whole
# reports (none unless one was saved before the signal). Every other signal whose default
# action ends a program does the same in the menu and in a field.
source "$(dirname "$0")/lib.sh" "$1"


enter_times() { local i; for i in $(seq "$1"); do e2e_keys Enter; done; }

# Brings a fresh run to a state; sets reports to how many KSL.APP must then hold.
reach() {
  reports=0
  e2e_tmux kill-server 2>/dev/null
  rm -f rc pid stty.before stty.after KSL.APP
  e2e_start
  e2e_wait_row 25 "Press a tiny key"
  [ "$1" = intro ] && return
  e2e_keys x
  e2e_wait_row 4 "Apply as ANSi-artist"
  [ "$1" = menu ] && return
  e2e_keys 2
  e2e_keys -l zeus
  e2e_wait_row 2 "Zeus"
  [ "$1" = field ] && return
  enter_times 27
  e2e_wait_row 19 "Hey you,"
  [ "$1" = confirmation ] && return
  e2e_keys Enter
  e2e_wait_row 4 "Apply as ANSi-artist"
  reports=1
  [ "$1" = saved ] && return
  e2e_keys Escape
  # The closing images go over the user's screen, on the terminal's primary screen.
  local i
  for i in $(seq 100); do [ "$(e2e_flag alternate_on)" = 0 ] && break; sleep 0.02; done
  [ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "$1: no closing screen"
  # Past the first pause, into the second: its text under the first.
  [ "$1" = closing_second ] && e2e_wait_row 13 "Upload the .APP file to"
}

for signal in TERM HUP; do
  for state in intro menu field confirmation saved closing_first closing_second; do
    name="SIG$signal in $state"
    reach "$state"
    [ -f rc ] && e2e_fail "$name: ended before the signal"
    kill -"$signal" "$(e2e_pid)"
    rc=$(e2e_wait_exit 3) || e2e_fail "$name: did not end"
    case $signal in
      TERM) [ "$rc" = 143 ] || e2e_fail "$name: exit code $rc" ;;
      HUP) [ "$rc" = 129 ] || e2e_fail "$name: exit code $rc" ;;
    esac
    e2e_given_back "$name"
    found=$("$E2E_HELPERS/fault_app_check" KSL.APP "$reports") || e2e_fail "$name: $found"
    [ "$found" = "$reports reports" ] || e2e_fail "$name: KSL.APP holds $found, not $reports"
    echo "ok: $name, exit code $rc, $found"
  done
done

others=(XCPU USR1 USR2 VTALRM PROF IO ALRM RTMIN RTMIN+5 RTMAX)
kill -l PWR >/dev/null 2>&1 && others+=(PWR)
kill -l STKFLT >/dev/null 2>&1 && others+=(STKFLT)
for i in "${!others[@]}"; do
  signal=${others[$i]}
  state=menu
  [ $((i % 2)) = 1 ] && state=field
  name="SIG$signal in $state"
  reach "$state"
  kill -"$signal" "$(e2e_pid)"
  rc=$(e2e_wait_exit 3) || e2e_fail "$name: did not end"
  [ "$rc" = $((128 + $(kill -l "$signal"))) ] || e2e_fail "$name: exit code $rc"
  e2e_given_back "$name"
  echo "ok: $name, exit code $rc"
done
