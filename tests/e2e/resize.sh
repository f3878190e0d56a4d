# A resize to 60 x 20 shows the notice instead of a broken screen; back at 80 x 25 the screen
# is whole again and the program went on as before. At 80 x 24 one blank row is left out.
source "$(dirname "$0")/lib.sh" "$1"

e2e_start
e2e_wait_row 25 "Press a tiny key"
full=$(e2e_screen)
e2e_tmux resize-window -x 60 -y 20
e2e_wait_row 1 "Please make this terminal at least 80 x 24" 3
[ -z "$(e2e_row 2)" ] || e2e_fail "more than the notice on a small terminal"
e2e_tmux resize-window -x 80 -y 25
e2e_wait_row 25 "Press a tiny key" 3
sleep 0.3
[ "$(e2e_screen)" = "$full" ] || e2e_fail "the screen is not whole after the resize"
# Down to 80 x 24 and back: the intro without its blank row 24, then whole again.
e2e_tmux resize-window -x 80 -y 24
e2e_wait_row 24 "Press a tiny key" 3
[ "$(e2e_steady_screen)" = "$(sed 24d <<<"$full")" ] || e2e_fail "the intro at 80 x 24 is not the 80 x 25 one without row 24"
e2e_tmux resize-window -x 80 -y 25
e2e_wait_row 25 "Press a tiny key" 3
[ "$(e2e_steady_screen)" = "$full" ] || e2e_fail "the intro is not whole after 80 x 24"
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
# Larger than 80 x 25: the screen in the top-left corner, the rest blank.
e2e_tmux resize-window -x 100 -y 30
sleep 0.5
e2e_row 4 | grep -q "Apply as ANSi-artist" || e2e_fail "menu gone at 100 x 30"
e2e_quit
e2e_stty_same || e2e_fail "terminal modes differ"
echo ok
