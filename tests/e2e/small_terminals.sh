# Terminals of 80 x 23 (a tmux pane in an 80 x 24 window) and 80 x 22 run the whole program:
# the intro with its key prompt, the menu with every entry and "Hit <ESC> to Quit", every field
# of a form seen as it is typed, the confirmation window whole, and the same KSL.APP as at
# 80 x 25. Below 22 rows the notice stands in, and Esc there ends the run as a quit does
# (exit code 0), with a line of goodbye where the closing screens cannot be shown.
source "$(dirname "$0")/lib.sh" "$1"

FIELDS=("owlbear" "jane roe" "23" "+1 555 0100" "canada" "14400" "pentium-90" "4 years" "assembler"
  "pascal" "Dreamland BBS +49-30-1111 Bob" "Outer Limits +1-212-555 Sue" "Mystic Sky +44-20-777 Al"
  "KsL coder since 1995" "ACiD member, two years" "iCE trial" "Nightowl's Nest" "+49-30-9999" "24h"
  "42" "12" "3" "tools" "greetings to the KeSTReL staff" "second line" "third line" "bye")

# The text typed into a field shows on the cursor's row (the editor up-cases its first letter;
# a full field hides the cursor: then anywhere).
wait_typed() {
  local text=$1 i row
  for i in $(seq 100); do
    row=$(e2e_cursor | cut -d' ' -f2)
    if [ "$(e2e_flag cursor_flag)" = 1 ]; then
      e2e_row "$row" | grep -qiF -- "$text" && return 0
    else
      e2e_screen | grep -qiF -- "$text" && return 0
    fi
    sleep 0.05
  done
  e2e_fail "$ROWS rows: '$text' is not seen on the cursor's row $row"
}
seen() { e2e_screen_has "$1" || e2e_fail "$ROWS rows, $2: '$1' is not on the screen"; }
wait_seen() { e2e_wait_until "$ROWS rows: '$1' on the screen" e2e_screen_has "$1"; }

run() {
  ROWS=$1
  E2E_ROWS=$ROWS e2e_start
  e2e_wait_row "$ROWS" "Press a tiny key on your keyboard"
  e2e_screen_has "Please make this terminal" && e2e_fail "$ROWS rows: the notice"
  seen "CoDiNG : " "intro"
  e2e_keys x
  wait_seen "Hit <ESC> to Quit"
  for entry in "[1] Apply as ANSi-artist" "[2] Apply as Coder" "[3] Apply as VGA-Artist" \
    "[4] Apply as DistSite" "[5] Request ANSi from KsL"; do seen "$entry" "menu"; done
  # "[2] Apply as Coder" clicked where the terminal shows it.
  local click
  click=$(e2e_screen | grep -nF "[2] Apply as Coder" | cut -d: -f1)
  e2e_mouse 0 60 "$click"
  e2e_mouse 0 60 "$click" m
  wait_seen "KsL Coder Application Form - "
  local text
  for text in "${FIELDS[@]}"; do
    e2e_keys -l -- "$text"
    wait_typed "$text"
    e2e_keys Enter
  done
  e2e_wait_until "$ROWS rows: the confirmation" e2e_screen_has "Press <Return> to proceed, or press <ESC> to go back..."
  seen "Hey you," "confirmation"
  seen "nformation will be saved in a .APP, file are you sure everything is correct" "confirmation"
  # Back to field 1, which is seen with its answer, and on through every field again.
  e2e_keys Escape
  wait_typed "Owlbear"
  for text in "${FIELDS[@]}"; do wait_typed "$text"; e2e_keys Enter; done
  e2e_wait_until "$ROWS rows: the confirmation again" e2e_screen_has "Press <Return> to proceed"
  e2e_keys Enter
  wait_seen "Hit <ESC> to Quit"
  e2e_hang_up  # the report is saved; the closing is not what is tested here
  mv KSL.APP "KSL.$ROWS"
  e2e_again
}

run 25
run 23
run 22
cmp -s KSL.25 KSL.23 || e2e_fail "KSL.APP differs between 80 x 25 and 80 x 23"
cmp -s KSL.25 KSL.22 || e2e_fail "KSL.APP differs between 80 x 25 and 80 x 22"
[ "$(grep -c $'\r$' KSL.22)" = 43 ] || e2e_fail "KSL.APP is not one 43-line report"

# Under the notice: Esc at the intro (71 x 20, kitty's window), in the menu and in a field
# (80 x 21) ends the run with exit code 0, the user's screen back and a line of goodbye.
notice_quit() {  # $1 columns, $2 rows, $3 where: intro, menu or field
  E2E_PRELUDE='printf "\033[H\033[2J"; echo "user line"' e2e_start
  e2e_wait_row 25 "Press a tiny key"
  if [ "$3" != intro ]; then e2e_keys x; e2e_wait_row 23 "Hit <ESC> to Quit"; fi
  if [ "$3" = field ]; then e2e_keys 2; e2e_wait_row 2 "KsL Coder Application Form"; fi
  e2e_tmux resize-window -x "$1" -y "$2"
  e2e_wait_row 1 "Please make this terminal at least 80 x 22 (it is $1 x $2)."
  e2e_keys q C-c
  e2e_keys Escape
  local rc
  rc=$(e2e_wait_exit 5)
  [ "$rc" = 0 ] || e2e_fail "Esc under the notice ($3): exit code $rc"
  e2e_wait_until "a goodbye after Esc under the notice ($3)" \
    e2e_row_has 2 "Bye from KsL! ($1 x $2 was too small for the closing screens.)"
  e2e_row_has 1 "user line" || e2e_fail "the user's screen is not back after Esc under the notice ($3)"
  e2e_stty_same || e2e_fail "terminal modes differ after Esc under the notice ($3)"
  [ ! -s stderr ] || e2e_fail "standard error after Esc under the notice: $(cat stderr)"
  e2e_again
}
notice_quit 71 20 intro
notice_quit 80 21 menu
notice_quit 80 21 field
echo ok
