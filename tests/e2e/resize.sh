# A resize to 60 x 20 shows the notice instead of a broken screen; back at 80 x 25 the screen
# is whole again and the program went on as before. At 80 x 24 one blank row is left out.
source "$(dirname "$0")/lib.sh" "$1"

e2e_start
e2e_wait_row 25 "Press a tiny key"
full=$(e2e_screen)
e2e_tmux resize-window -x 60 -y 20
e2e_wait_row 1 "Please make this terminal at least 80 x 22" 3
[ -z "$(e2e_row 2)" ] || e2e_fail "more than the notice on a small terminal"
# (tmux shows a screen of its own making after a resize until the program's redraw comes, and
# passes a pane's new size on at most once every 250 ms: a resize soon after the last one
# reaches the program only then. Each check waits for the screen the program must draw.)
e2e_tmux resize-window -x 80 -y 25
screen_is() { [ "$(e2e_screen)" = "$1" ]; }
e2e_wait_until "the screen whole after the resize" screen_is "$full"
# Down to 80 x 24 and back: the intro without its blank row 24, then whole again.
e2e_tmux resize-window -x 80 -y 24
e2e_wait_until "the intro at 80 x 24 as the 80 x 25 one without row 24" screen_is "$(sed 24d <<<"$full")"
e2e_tmux resize-window -x 80 -y 25
e2e_wait_until "the intro whole after 80 x 24" screen_is "$full"
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
# Larger than 80 x 25: the screen in the top-left corner, the rest blank. The program answers
# the resize by drawing its screen anew.
e2e_log_output
e2e_tmux resize-window -x 100 -y 30
e2e_wait_until "a redraw after the resize to 100 x 30" test -s output
e2e_wait_row 23 "Hit <ESC> to Quit"  # the redraw's last row
e2e_row 4 | grep -q "Apply as ANSi-artist" || e2e_fail "menu gone at 100 x 30"
e2e_quit
e2e_stty_same || e2e_fail "terminal modes differ"
echo ok
