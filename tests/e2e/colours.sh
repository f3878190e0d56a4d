# The prompt's colours: light grey and dark grey on the start screen's black, as 16 colours
# by default and as the exact VGA palette with COLORTERM=truecolor.
source "$(dirname "$0")/lib.sh" "$1"

run() {  # $@: environment; prints row 25 with its SGR sequences
  e2e_tmux kill-server 2>/dev/null
  rm -f rc pid
  e2e_start "$@"
  e2e_wait_row 25 "Press a tiny key"
  e2e_row_sgr 25
}

row=$(run)
[[ "$row" == *$'\e[37m'*"══( P"$'\e[90m'"ress a tiny"* ]] || e2e_fail "16 colours: $(echo "$row" | cat -v)"
row=$(run COLORTERM=truecolor)
[[ "$row" == *"38;2;170;170;170"*"══( P"*"38;2;85;85;85"*"ress a tiny"* ]] || e2e_fail "truecolor: $(echo "$row" | cat -v)"
echo ok
