# The start-up probe in a real terminal: a cursor report left waiting in the input by an
# earlier question does not decide the character set, and the probe changes no cell of the
# user's screen, also when the shell's cursor is not in column 1.
source "$(dirname "$0")/lib.sh" "$1"

# The shell asked for the cursor half a second before: the answer waits in the input.
E2E_PRELUDE="printf '\\033[6n'; sleep 0.5" e2e_start
e2e_wait_row 25 "══( P"
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
e2e_hang_up

# The user's screen, given back by a SIGTERM without the closing screens, is as it was: under
# tmux's own TERM, and under one that terminfo does not know (taken for an xterm-like one).
for term in tmux-256color no-such-terminal; do
  e2e_tmux kill-server 2>/dev/null
  rm -f rc pid
  E2E_PRELUDE='printf "\033[H\033[2JROW1\nROW2\nROW3 "' e2e_start TERM=$term
  e2e_wait_row 25 "Press a tiny key"
  kill -TERM "$(e2e_pid)"
  e2e_wait_exit 20 >/dev/null
  for row in 1 2 3; do
    [ "$(e2e_row $row)" = "ROW$row" ] || e2e_fail "TERM=$term: row $row is '$(e2e_row $row)' after the run"
  done
  [ "$(e2e_cursor)" = "6 3" ] || e2e_fail "TERM=$term: cursor at $(e2e_cursor), not 6 3"
done
echo ok
