# The ways out by signal (SIGTERM in the intro and in the menu, SIGQUIT, SIGSEGV, SIGHUP, a
# hang-up of the line) give back the terminal's modes, screen, cursor and mouse reporting;
# SIGINT does nothing; a stop and continue takes the terminal again.
source "$(dirname "$0")/lib.sh" "$1"


restart() {
  e2e_again
  e2e_start
  e2e_wait_row 25 "Press a tiny key"
}

# SIGTERM in the intro: the user's screen is back as it was, every cell of it.
e2e_tmux kill-server 2>/dev/null
E2E_PRELUDE='printf "\033[H\033[2J"; for i in $(seq 1 24); do echo "line $i"; done' e2e_start
e2e_wait_row 25 "Press a tiny key"
kill -TERM "$(e2e_pid)"
rc=$(e2e_wait_exit 3)
[ "$rc" = 143 ] || e2e_fail "SIGTERM in the intro: exit code $rc"
e2e_given_back "SIGTERM in the intro"
for row in $(seq 1 24); do
  [ "$(e2e_row "$row")" = "line $row" ] || e2e_fail "SIGTERM: row $row is '$(e2e_row "$row")'"
done
[ "$(e2e_cursor)" = "1 25" ] || e2e_fail "SIGTERM: cursor at $(e2e_cursor)"

# SIGINT does nothing (Ctrl-C is a key): the program takes the next key as before. SIGTERM in
# the menu.
restart
kill -INT "$(e2e_pid)"
e2e_keys x
e2e_wait_until "a menu after SIGINT and a key" e2e_row_has 4 "Apply as ANSi-artist"
[ -f rc ] && e2e_fail "SIGINT ended the program"
kill -TERM "$(e2e_pid)"
rc=$(e2e_wait_exit 3)
[ "$rc" = 143 ] || e2e_fail "SIGTERM in the menu: exit code $rc"
e2e_given_back "SIGTERM in the menu"

# SIGQUIT, and a fault signal: the terminal back before the end.
restart
kill -QUIT "$(e2e_pid)"
rc=$(e2e_wait_exit 3)
[ "$rc" = 131 ] || e2e_fail "SIGQUIT: exit code $rc"
e2e_given_back "SIGQUIT"
restart
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
kill -SEGV "$(e2e_pid)"
rc=$(e2e_wait_exit 3)
[ "$rc" = 139 ] || e2e_fail "SIGSEGV: exit code $rc"
e2e_given_back "SIGSEGV"

# A stop and continue: whatever happened to the terminal meanwhile, the program takes it again
# with its whole screen. (Under tmux the program's process group has no job-control shell, so
# the kernel drops SIGTSTP: the program gives the terminal back and takes it again at once.)
restart
pid=$(e2e_pid)
e2e_log_output
kill -STOP "$pid"
tty=$(e2e_flag pane_tty)
stty -F "$tty" sane
printf '\033[?1049l\033[2J' >"$tty"
kill -CONT "$pid"
e2e_wait_row 25 "Press a tiny key" 3
[ "$(e2e_flag alternate_on)" = 1 ] || e2e_fail "continued without the program's screen"
e2e_row 2 | grep -qF "▀ ▄ ▄  ▄  ▄ ▀▀▀▀ ▄" || e2e_fail "continued without the whole screen"
taken=$(e2e_output_count '\e[?1049h')
kill -TSTP "$pid"
e2e_wait_until "the terminal taken again after SIGTSTP" e2e_output_more "$taken" '\e[?1049h'
e2e_wait_row 25 "Press a tiny key" 3
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist" 3

# SIGHUP ends it at once with the hang-up's exit code.
kill -HUP "$pid"
rc=$(e2e_wait_exit 2)
[ "$rc" = 129 ] || e2e_fail "SIGHUP: exit code $rc"
e2e_given_back "SIGHUP"

# The line hangs up (the pane goes): the program ends within a second, with the hang-up's
# exit code. $1: where it was.
hang_up() {
  local pid rc i
  pid=$(e2e_pid)
  e2e_tmux kill-server
  for i in $(seq 20); do [ -d /proc/"$pid" ] || break; sleep 0.05; done
  [ -d /proc/"$pid" ] && [ "$(awk '{print $3}' /proc/"$pid"/stat)" != Z ] && e2e_fail "still running 1 s after the hang-up $1"
  rc=$(e2e_wait_exit 2)
  [ "$rc" = 129 ] || e2e_fail "hang-up $1: exit code $rc"
}
E2E_OUTLIVE_HANGUP=1 restart
hang_up "in the intro"

# A hang-up in the middle of a form, after a report was saved: KSL.APP holds that report as it
# was, and nothing of the form half filled in.
E2E_OUTLIVE_HANGUP=1 restart
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
e2e_keys 2
e2e_keys -l zeus
e2e_wait_row 2 "Zeus"
for i in $(seq 27); do e2e_keys Enter; done
e2e_save_form
[ -s KSL.APP ] || e2e_fail "no report saved before the hang-up"
cp KSL.APP saved.app
e2e_keys 2
e2e_keys -l half
e2e_wait_row 2 "Zeushalf"
e2e_keys Enter
e2e_keys -l more
e2e_wait_until "a second answer typed" e2e_screen_has "More"
hang_up "in a form"
cmp -s KSL.APP saved.app || e2e_fail "KSL.APP changed by the hang-up in a form: $(tail -c 400 KSL.APP)"
echo ok
