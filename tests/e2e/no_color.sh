# NO_COLOR: the monochrome adapter, with bright, underline, blink and reverse but no colours.
# Dark grey (08h) is drawn dim where terminfo has it, else normal: the intro's prompt, the
# menu's "Hit <ESC> to Quit" and the vowels and odd digits typed into a field all show.
source "$(dirname "$0")/lib.sh" "$1"

run() {  # $1: TERM
  e2e_tmux kill-server 2>/dev/null
  rm -f rc pid
  e2e_start NO_COLOR=1 TERM="$1"
  e2e_wait_row 25 "══( Press a tiny key on your keyboard )══"
  sgr=$(e2e_tmux capture-pane -p -e | grep -o $'\e\\[[0-9;]*m' | sort -u)
  while read -r s; do
    [ -z "$s" ] && continue
    params=${s#$'\e['}
    params=${params%m}
    IFS=';' read -ra parts <<<"$params"
    for p in "${parts[@]}"; do
      case "$p" in 0 | 1 | 2 | 4 | 5 | 7 | 22 | 24 | 25 | 27 | 39 | 49) ;; *) e2e_fail "$1: colour sequence $params" ;; esac
    done
  done <<<"$sgr"
  prompt=$(e2e_row_sgr 25)
  e2e_keys x
  e2e_wait_row 23 "Hit <ESC> to Quit"
  e2e_keys 1
  e2e_wait_row 2 "KsL ANSi Application Form"
  e2e_keys -l "Mono aeiou 13579"
  e2e_wait_row 2 "Mono aeiou 13579"
  typed=$(e2e_row_sgr 2)
}

# tmux's own terminal has dim: the prompt's dark grey goes as SGR 2.
run tmux-256color
[[ "$prompt" == *$'\e[2mress a tiny key'* ]] || e2e_fail "the prompt is not dim: $(echo "$prompt" | cat -v)"
[[ "$typed" == *$'\e[2mo'* ]] || e2e_fail "typed vowels are not dim: $(echo "$typed" | cat -v)"
# rxvt-unicode's terminfo has no dim: the same cells in the normal look.
run rxvt-unicode-256color
[[ "$prompt$typed" == *$'\e[2m'* ]] && e2e_fail "dim on a terminal without it"
echo ok
