# The prompt's colours: light grey and dark grey on the start screen's black, as 16 colours on
# a terminal with fewer than 256, as the nearest 256-palette entries where terminfo has those,
# and as the exact VGA palette with COLORTERM=truecolor. The cursor is made light grey while
# the program runs and given back on every way out.
source "$(dirname "$0")/lib.sh" "$1"

run() {  # $@: environment; prints row 25 with its SGR sequences
  e2e_tmux kill-server 2>/dev/null
  rm -f rc pid
  e2e_start "$@"
  e2e_wait_row 25 "Press a tiny key"
  e2e_row_sgr 25
}

row=$(run TERM=screen)
[[ "$row" == *$'\e[37m'*"══( P"$'\e[90m'"ress a tiny"* ]] || e2e_fail "16 colours: $(echo "$row" | cat -v)"
row=$(run TERM=tmux-256color)
[[ "$row" == *$'\e[38;5;248m'*"══( P"$'\e[38;5;240m'"ress a tiny"* ]] ||
  e2e_fail "256 colours: $(echo "$row" | cat -v)"
row=$(run TERM=tmux-256color COLORTERM=truecolor)
[[ "$row" == *"38;2;170;170;170"*"══( P"*"38;2;85;85;85"*"ress a tiny"* ]] || e2e_fail "truecolor: $(echo "$row" | cat -v)"

# The cursor's colour, as the terminal got it: set at the start, reset on the way out, by the
# Esc in the menu and by SIGTERM.
for way in quit term; do
  e2e_tmux kill-server 2>/dev/null
  rm -f rc pid
  E2E_PRELUDE="tmux -L $E2E_SOCKET pipe-pane -o 'cat >>raw.$way'" e2e_start TERM=tmux-256color
  e2e_wait_row 25 "Press a tiny key"
  if [ $way = quit ]; then
    e2e_keys x
    e2e_wait_row 23 "Hit <ESC> to Quit"
    e2e_keys Escape
  else
    kill -TERM "$(e2e_pid)"
  fi
  e2e_wait_exit 20 >/dev/null
  set_at=$(LC_ALL=C grep -boa $'\e]12;rgb:aa/aa/aa\a' raw.$way | head -1 | cut -d: -f1)
  reset_at=$(LC_ALL=C grep -boa $'\e]112\a' raw.$way | tail -1 | cut -d: -f1)
  [ -n "$set_at" ] || e2e_fail "$way: no cursor colour set"
  [ -n "$reset_at" ] && [ "$reset_at" -gt "$set_at" ] || e2e_fail "$way: cursor colour not reset at the end"
done
echo ok
