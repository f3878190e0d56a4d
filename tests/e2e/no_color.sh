# NO_COLOR: the monochrome adapter, with bright, underline, blink and reverse but no colours.
source "$(dirname "$0")/lib.sh" "$1"

e2e_start NO_COLOR=1
e2e_wait_row 25 "══( P"
sgr=$(e2e_tmux capture-pane -p -e | grep -o $'\e\\[[0-9;]*m' | sort -u)
while read -r s; do
  [ -z "$s" ] && continue
  params=${s#$'\e['}
  params=${params%m}
  IFS=';' read -ra parts <<<"$params"
  for p in "${parts[@]}"; do
    case "$p" in 0 | 1 | 4 | 5 | 7 | 22 | 24 | 25 | 27 | 39 | 49) ;; *) e2e_fail "colour sequence $params" ;; esac
  done
done <<<"$sgr"
e2e_keys x
sleep 0.5
e2e_keys Escape
[ "$(e2e_wait_exit 20)" = 0 ] || e2e_fail "exit code"
echo ok
