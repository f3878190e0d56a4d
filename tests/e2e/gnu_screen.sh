# GNU screen at its defaults (Debian's /etc/screenrc), run in tmux, running kslapp: Esc works
# at once wherever it matters. screen holds a lone Esc back while any mouse mode is on, until
# the next key, and the two then read as Alt and that key; so no mouse is asked for there.
# Esc goes back from field 2 to field 1, refuses the confirmation, and quits from the menu
# (exit code 0, the user's screen and the terminal's modes given back).
source "$(dirname "$0")/lib.sh" "$1"
command -v screen >/dev/null || e2e_fail "GNU screen is not installed (tools/test_dependencies.sh)"

# screen's sockets in a directory of the test's own; its window runs kslapp and keeps the
# exit code, which screen does not pass on.
unset STY  # a screen of its own, not a window in one the tests may run in
export SCREENDIR="$E2E_DIR/screens"
mkdir -m 700 "$SCREENDIR"
cat >in_screen.sh <<EOF2
#!/bin/sh
"\$@"
echo \$? >inner.rc
EOF2
chmod +x in_screen.sh
cat >screen_kslapp <<EOF2
#!/bin/sh
exec screen -q -c /dev/null "$E2E_DIR/in_screen.sh" $(printf '%q' "$KSLAPP") "\$@"
EOF2
chmod +x screen_kslapp
KSLAPP="$E2E_DIR/screen_kslapp"

E2E_PRELUDE='printf "\033[H\033[2J"; echo "user line"' e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_keys 2
e2e_wait_row 2 "KsL Coder Application Form"
e2e_keys -l owl
e2e_keys Enter
e2e_wait_cursor "16 3"
# Esc alone, then nothing: field 1 again, with its answer.
e2e_keys Escape
e2e_wait_cursor "19 2"
e2e_keys -N 27 Enter
e2e_wait_row 23 "Press <Return> to proceed"
e2e_keys Escape
e2e_wait_cursor "19 2"
e2e_keys -N 27 Enter
e2e_save_form
e2e_keys Escape
# The closing screens take 7 s.
for i in $(seq 400); do [ -s inner.rc ] && break; sleep 0.05; done
[ -s inner.rc ] || e2e_fail "kslapp did not end within 20 s of Esc in the menu"
[ "$(cat inner.rc)" = 0 ] || e2e_fail "exit code $(cat inner.rc) after Esc in the menu"
e2e_wait_until "the user's screen back after screen ended" e2e_row_has 1 "user line"
e2e_stty_same || e2e_fail "terminal modes differ after the run"
grep -qa $'^Handle          : Owl\r$' KSL.APP || e2e_fail "Handle is '$(grep -a '^Handle' KSL.APP)', not Owl"
echo ok
