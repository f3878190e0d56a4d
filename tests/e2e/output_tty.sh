# Standard output on a terminal of its own (kslapp > /dev/pts/N), as some doors are started:
# the program sets that terminal's output modes too, so that the menu is drawn there exactly as
# on a single terminal, and gives them back when it ends.
source "$(dirname "$0")/lib.sh" "$1"

# The screen of the menu on an ordinary run, to compare with.
e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
sleep 0.3
MENU=$(e2e_screen)
e2e_hang_up

# The output terminal: a pane of a second tmux server that only sleeps.
OUT_SOCKET="kslout$$"
out_tmux() { tmux -L "$OUT_SOCKET" -f /dev/null "$@"; }
trap 'out_tmux kill-server 2>/dev/null; e2e_cleanup' EXIT
out_tmux new-session -d -x 80 -y 25 "exec sleep 100000"
OUT_TTY=$(out_tmux display-message -p '#{pane_tty}')
[ -c "$OUT_TTY" ] || e2e_fail "no output terminal"
stty -g <"$OUT_TTY" >out.before
stty -a <"$OUT_TTY" | grep -qw -- opost || e2e_fail "the output terminal starts without opost"

e2e_tmux kill-server 2>/dev/null
rm -f rc pid stty.before stty.after
E2E_PRELUDE="exec >$OUT_TTY" e2e_start
for i in $(seq 200); do out_tmux capture-pane -p | grep -qF "Press a tiny key" && break; sleep 0.05; done
stty -a <"$OUT_TTY" | grep -qw -- -opost || e2e_fail "the output terminal still processes output"
e2e_keys x
for i in $(seq 100); do [ "$(out_tmux capture-pane -p)" = "$MENU" ] && break; sleep 0.05; done
[ "$(out_tmux capture-pane -p)" = "$MENU" ] || {
  out_tmux capture-pane -p
  e2e_fail "the menu on the output terminal is not the menu"
}
e2e_keys Escape
rc=$(e2e_wait_exit 15)
[ "$rc" = 0 ] || e2e_fail "exit code $rc: $(cat stderr)"
stty -g <"$OUT_TTY" >out.after
cmp -s out.before out.after || e2e_fail "the output terminal's modes differ: $(cat out.before) / $(cat out.after)"
e2e_stty_same || e2e_fail "the input terminal's modes differ"
echo "ok: the menu drawn whole on another terminal, its modes given back"

# Killed by a signal, the program gives the output terminal's modes back as well.
e2e_tmux kill-server 2>/dev/null
rm -f rc pid stty.before stty.after
E2E_PRELUDE="exec >$OUT_TTY" e2e_start
for i in $(seq 200); do out_tmux capture-pane -p | grep -qF "Press a tiny key" && break; sleep 0.05; done
kill -TERM "$(e2e_pid)"
[ "$(e2e_wait_exit 5)" = 143 ] || e2e_fail "SIGTERM: exit code $(cat rc)"
stty -g <"$OUT_TTY" >out.after
cmp -s out.before out.after || e2e_fail "SIGTERM: the output terminal's modes differ"
echo "ok: SIGTERM gives the output terminal's modes back"
