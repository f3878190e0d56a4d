# Mouse reporting: asked for while the program runs, the pointer drawn over the menu box with
# its colours swapped (video memory untouched), and no reporting left after quitting.
source "$(dirname "$0")/lib.sh" "$1"

e2e_start
e2e_wait_row 25 "Press a tiny key"
# tmux keeps the last of ?1000h, ?1002h, ?1003h: any-motion reporting, in SGR form.
for flag in mouse_any_flag mouse_sgr_flag; do
  [ "$(e2e_flag $flag)" = 1 ] || e2e_fail "$flag not set while running"
done
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"  # the menu's last row: the whole menu is drawn
plain=$(e2e_row_sgr 6)
row6_is() { [ "$(e2e_row_sgr 6)" = "$1" ]; }
e2e_mouse 35 60 6
e2e_wait_until "a pointer over the menu box" eval '! row6_is "$plain"'
# (Coloured blanks at the row's end, such as the box's shadow, stay in the row with its colours.)
[ "$(e2e_row 6)" = "$(echo "$plain" | sed 's/\x1b\[[0-9;]*m//g; s/ *$//')" ] || e2e_fail "the pointer changed the text"
e2e_mouse 35 10 20  # outside the box: the pointer is hidden again
e2e_wait_until "the pointer gone after leaving the box" row6_is "$plain"
e2e_quit
for flag in mouse_standard_flag mouse_button_flag mouse_any_flag mouse_sgr_flag; do
  [ "$(e2e_flag $flag)" = 0 ] || e2e_fail "$flag still set after quitting"
done
echo ok
