# Alt with a key, which terminals send as ESC and the key, is the PC's extended key and does
# nothing in the menu or in a field: Alt+x and Alt+1 in the menu do not quit, Alt+x in the
# second field neither goes back to the first nor types an x there. The same for Alt with a key
# that is itself a sequence, which rxvt, PuTTY and xterm's metaSendsEscape send as ESC and the
# key's sequence: Alt+Up and Alt+F1 in the menu, Alt+Up in the second field.
source "$(dirname "$0")/lib.sh" "$1"

# A long Esc wait, so that a loaded machine that reads ESC apart from its key still sees one key.
e2e_start ESCDELAY=500
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_keys M-x M-1 M-q
e2e_bytes 1b 1b 5b 41 1b 1b 4f 50  # Alt+Up, Alt+F1
e2e_keys 2  # had an Alt key been Esc, the program would be closing now
e2e_wait_row 2 "KsL Coder Application Form"

e2e_keys -l "owl"
e2e_keys Enter
e2e_keys -l "jo"
e2e_keys M-x
e2e_bytes 1b 1b 5b 41  # Alt+Up
e2e_keys -l "e"
e2e_wait_cursor "19 3"
row=$(e2e_row 3)
[ "${row:15:4}" = "Joe " ] || e2e_fail "field 2 shows '${row:15:4}'"
row=$(e2e_row 2)
[ "${row:15:4}" = "Owl " ] || e2e_fail "field 1 shows '${row:15:4}'"
e2e_keys -N 26 Enter
e2e_save_form
e2e_hang_up
tr -d '\r' <KSL.APP | grep -qx "Handle          : Owl" || e2e_fail "KSL.APP: $(head -c 400 KSL.APP)"
tr -d '\r' <KSL.APP | grep -qx "Real Name       : Joe" || e2e_fail "KSL.APP: $(head -c 400 KSL.APP)"
echo "ok"
