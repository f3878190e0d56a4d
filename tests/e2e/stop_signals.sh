# Stopped as a shell's job by SIGTSTP, SIGTTIN or SIGTTOU (kill -TTIN to the program in the
# foreground): the terminal is given back before the stop (primary screen, cursor shown, mouse
# reporting off, autowrap on, the shell's modes), and on fg the program takes it again with its
# whole screen.
source "$(dirname "$0")/lib.sh" "$1"

# The pane's shell has job control: kslapp is its foreground job, in a process group of its
# own, which a stop signal really stops. Each time it stops, the shell notes the terminal's
# modes and the stop, and puts it in the foreground again once told so through the fifo "go".
# (A function, not a loop: a job stopped by SIGTSTP breaks the shell out of its loops.) The
# pane's processes inherit SIGTTIN and SIGTTOU ignored from tmux; a shell's jobs have them at
# their default.
mkfifo go
cat >run.sh <<EOF
set -m
resume() {
  [ -n "\$(jobs -s)" ] || { echo \$1 >rc; return; }
  stty -g >stty.after
  echo \$1 >stopped
  read -r _ <go
  rm -f stopped stty.after
  fg %1 >/dev/null
  resume \$?
}
stty -g >stty.before
sh -c 'echo \$\$ >pid; exec "\$0" "\$@"' env --default-signal=TTIN,TTOU -u COLORTERM -u NO_COLOR LANG=C.UTF-8 $(printf '%q' "$KSLAPP") 2>stderr
resume \$?
exec sleep 100000
EOF
e2e_tmux new-session -d -x 80 -y 25 "bash --norc --noprofile run.sh"
e2e_wait_row 25 "Press a tiny key"
pid=$(e2e_pid)

wait_flag() {  # NAME VALUE WHAT
  local i
  for i in $(seq 200); do [ "$(e2e_flag "$1")" = "$2" ] && return 0; sleep 0.05; done
  e2e_fail "$3: $1 is $(e2e_flag "$1"), not $2"
}

# In the intro and in the menu (the pointer's mouse reporting on, the cursor hidden); each
# stop ends as the shell sees it: stopped by that very signal.
for case in "TTIN 149 intro" "TTOU 150 menu" "TSTP 148 menu"; do
  read -r signal status where <<<"$case"
  if [ "$where" = menu ] && ! e2e_row 4 | grep -q "Apply as ANSi-artist"; then
    e2e_keys x
    e2e_wait_row 4 "Apply as ANSi-artist"
  fi
  kill -"$signal" "$pid"
  for i in $(seq 200); do [ -s stopped ] && break; sleep 0.05; done
  [ -s stopped ] || e2e_fail "SIG$signal did not stop the program"
  [ "$(cat stopped)" = "$status" ] || e2e_fail "SIG$signal: the shell saw status $(cat stopped)"
  e2e_given_back "SIG$signal in the $where"
  echo >go
  wait_flag alternate_on 1 "after SIG$signal and fg"
  if [ "$where" = intro ]; then
    e2e_wait_row 25 "Press a tiny key"
    e2e_row 2 | grep -qF "▀ ▄ ▄  ▄  ▄ ▀▀▀▀ ▄" || e2e_fail "SIG$signal: continued without the whole screen"
  else
    e2e_wait_row 4 "Apply as ANSi-artist"
    e2e_wait_row 23 "Hit <ESC> to Quit"
  fi
  wait_flag mouse_any_flag 1 "after SIG$signal and fg"
done

# Still the program's own: it ends as ever.
e2e_quit
echo ok
