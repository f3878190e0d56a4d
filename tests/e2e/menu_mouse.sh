# Mouse in the menu: SGR reports from the terminal start the form of the clicked row, a click
# on the box frame starts nothing, and mouse reporting is on exactly while kslapp runs.
source "$(dirname "$0")/lib.sh" "$1"

mouse_flag() { e2e_tmux display -p '#{mouse_any_flag}#{mouse_sgr_flag}'; }  # any motion, SGR
sgr() { printf '1b 5b 3c %s 3b %s 3b %s %s' "$(hex "$1")" "$(hex "$2")" "$(hex "$3")" "$4"; }
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' ' '; }
press() { e2e_bytes $(sgr 0 "$1" "$2" 4d); }    # left button down at column $1, row $2
release() { e2e_bytes $(sgr 0 "$1" "$2" 6d); }

e2e_start
e2e_wait_row 25 "══( Press a tiny key on your keyboard )══"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
[ "$(mouse_flag)" = 11 ] || e2e_fail "kslapp does not ask for SGR mouse reports of any motion"

# Column 49 of row 5 is the left frame of the menu box: nothing starts. The button is held
# until the program has read its press; a move into the box after the release shows the
# pointer once the program has taken both.
read=$(e2e_bytes_read)
press 49 5
e2e_wait_read "$read"
release 49 5
plain=$(e2e_row_sgr 6)
row6_is() { [ "$(e2e_row_sgr 6)" = "$1" ]; }
e2e_mouse 35 60 6
e2e_wait_until "the pointer in the box after the click on the frame" eval '! row6_is "$plain"'
e2e_row 2 | grep -qF "Application Form" && e2e_fail "a click on the frame started a form"
e2e_row 5 | grep -qF "[2] Apply as Coder" || e2e_fail "menu gone after a click on the frame"

# Column 60 of row 5 is "[2] Apply as Coder".
press 60 5
e2e_wait_row 2 "KsL Coder Application Form - "
release 60 5
stamp=$(e2e_date_stamp)
row=$(e2e_row 2)
[ "${row:69:9}" = "$stamp" ] || e2e_fail "date stamp '${row:69:9}' in columns 70-78, not '$stamp'"

# Enter through the 27 fields and the confirmation: an empty Coder report, and the menu back.
e2e_keys -N 27 Enter
e2e_wait_row 23 "Press <Return> to proceed"
e2e_keys Enter
e2e_wait_row 4 "[1] Apply as ANSi-artist"
e2e_wait_row 23 "Hit <ESC> to Quit"
[ "$(mouse_flag)" = 11 ] || e2e_fail "mouse reporting off after the form"

e2e_quit
[ "$(mouse_flag)" = 00 ] || e2e_fail "the terminal still sends mouse reports after kslapp ended"
[ "$(grep -c $'\r$' KSL.APP)" = 43 ] || e2e_fail "KSL.APP is not one 43-line report"
grep -qF "Coder Application Form" KSL.APP || e2e_fail "KSL.APP holds no Coder report"
echo "ok"
