# Below 80 x 22 the program waits under the too-small notice: keys and clicks typed meanwhile
# are dropped, whether at the intro, in the menu or in a field, and once the terminal is big
# enough again the program goes on where it was. It waits without using the processor. (Esc
# there ends the run: small_terminals.sh.)
source "$(dirname "$0")/lib.sh" "$1"

NOTICE="Please make this terminal at least 80 x 22 (it is 70 x 20)."
small() {
  e2e_tmux resize-window -x 70 -y 20
  e2e_wait_row 1 "$NOTICE" 5
}
big() { e2e_tmux resize-window -x 80 -y 25; }
# What a user types at a notice: a Space, "2", "Blind", Alt+x, Enter and a click on
# "[2] Apply as Coder".
type_unseen() {
  e2e_keys Space 2 Blind
  sleep 0.2
  e2e_keys M-x
  sleep 0.2
  e2e_keys Enter
  e2e_mouse 0 60 5
  e2e_mouse 0 60 5 m
  sleep 0.5
}
alive() { [ ! -f rc ] || e2e_fail "$1: kslapp ended (exit code $(cat rc))"; }

E2E_COLUMNS=70 E2E_ROWS=20 e2e_start
e2e_wait_row 1 "$NOTICE"
[ -z "$(e2e_row 2)" ] || e2e_fail "more than the notice on a small terminal"
type_unseen
alive "at the intro"
big
e2e_wait_row 25 "Press a tiny key"
sleep 0.5
e2e_row 25 | grep -qF "Press a tiny key" || e2e_fail "a key typed under the notice ended the intro"

e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
menu=$(e2e_steady_screen)
small
ticks=$(e2e_cpu_ticks "$(e2e_pid)")
sleep 2
used=$(($(e2e_cpu_ticks "$(e2e_pid)") - ticks))
[ "$used" -le 10 ] || e2e_fail "$used clock ticks used in 2 s under the notice"
type_unseen
alive "in the menu"
big
e2e_wait_row 23 "Hit <ESC> to Quit"
[ "$(e2e_steady_screen)" = "$menu" ] || e2e_fail "the menu is not as it was after the notice"

e2e_keys 2
e2e_wait_row 2 "KsL Coder Application Form - "
type_text() { e2e_keys -l -- "$1"; }
type_text "owl"
e2e_wait_row 2 "Owl"
form=$(e2e_steady_screen)
cursor=$(e2e_cursor)
small
type_unseen
alive "in a field"
big
e2e_wait_row 2 "KsL Coder Application Form - "
[ "$(e2e_steady_screen)" = "$form" ] || e2e_fail "the form is not as it was after the notice"
[ "$(e2e_cursor)" = "$cursor" ] || e2e_fail "cursor at $(e2e_cursor), not $cursor"

# The field goes on from where it was: "owl" and what is typed now, nothing of the rest.
e2e_keys -l "2"
e2e_keys -N 27 Enter
e2e_save_form
e2e_hang_up
[ "$(grep -c $'\r$' KSL.APP)" = 43 ] || e2e_fail "KSL.APP is not one 43-line report"
grep -qa $'^Handle          : Owl2\r$' KSL.APP || e2e_fail "Handle is '$(grep -a '^Handle' KSL.APP)', not Owl2"
echo ok
