# Every Alt key is one key, and only one: Alt+O and Alt+[ (ESC O, ESC [, the starts of key
# sequences) swallow no key typed after them; at the intro an extended key ends the intro and
# its second code reaches the menu (Alt+O: nothing, Alt+]: 1Bh, so the program quits);
# Alt+Backspace is neither Esc nor Backspace; Alt+Esc does not quit the menu. A letter typed
# after Alt+O or Alt+[ stays a letter where, written at once with it, it would be one of urxvt's
# Shift or Ctrl arrows (ESC O c is Ctrl+Right): the program has read the Alt key before it comes.
# Alt+Enter and Alt+Tab are extended keys: they end the intro, and neither the menu nor a field
# does anything with them; nor with urxvt's arrows.
source "$(dirname "$0")/lib.sh" "$1"

alt_o="1b 4f"
alt_bracket="1b 5b"
alt_backspace="1b 7f"
alt_esc="1b 1b"

# A long Esc wait, so that a loaded machine that reads ESC apart from its key still sees one key.
e2e_start ESCDELAY=500
e2e_wait_row 25 "Press a tiny key"
e2e_bytes $alt_o
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_keys 2
e2e_wait_row 2 "KsL Coder Application Form"

e2e_keys -l "owl"
e2e_keys Enter
e2e_keys -l "Ab"
read=$(e2e_bytes_read)
e2e_bytes $alt_o
e2e_wait_read "$read"
e2e_keys -l "cd"
e2e_bytes $alt_bracket
e2e_keys -l "e"
e2e_bytes $alt_backspace
e2e_keys -l "f"
e2e_wait_cursor "22 3"
row=$(e2e_row 3)
[ "${row:15:7}" = "Abcdef " ] || e2e_fail "field 2 shows '${row:15:7}', not 'Abcdef'"
e2e_keys -N 26 Enter
e2e_save_form
tr -d '\r' <KSL.APP | grep -qx "Real Name       : Abcdef" || e2e_fail "KSL.APP: $(head -c 400 KSL.APP)"

e2e_bytes $alt_esc
e2e_keys 3  # had Alt+Esc been Esc, the program would be closing now
e2e_wait_row 2 "VGArtist Application Form"
e2e_keys -N 27 Enter
e2e_save_form
e2e_hang_up
e2e_again

alt_enter="1b 0d"
alt_tab="1b 09"
urxvt_ctrl_right="1b 4f 63"
urxvt_shift_up="1b 5b 61"
e2e_start ESCDELAY=500
e2e_wait_row 25 "Press a tiny key"
e2e_bytes $alt_enter  # 00h 1Ch: the intro ends, and 1Ch is nothing to the menu
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_bytes $alt_tab $alt_enter $urxvt_ctrl_right
e2e_keys 2  # had one of them been Esc, the program would be closing now
e2e_wait_row 2 "KsL Coder Application Form"
e2e_keys -l "zz"
e2e_bytes $alt_enter
e2e_bytes $alt_tab
e2e_bytes $urxvt_ctrl_right
e2e_bytes $urxvt_shift_up
e2e_keys -l "y"
e2e_wait_cursor "19 2"
row=$(e2e_row 2)
[ "${row:15:4}" = "Zzy " ] || e2e_fail "field 1 shows '${row:15:4}', not 'Zzy'"
e2e_again

e2e_start ESCDELAY=500
e2e_wait_row 25 "Press a tiny key"
e2e_bytes 1b 5d  # Alt+]: 00h 1Bh
rc=$(e2e_wait_exit 20) || e2e_fail "Alt+] at the intro did not end the program"
[ "$rc" = 0 ] || e2e_fail "exit code $rc after Alt+] at the intro"
echo ok
