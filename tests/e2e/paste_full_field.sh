# A paste into a full field: 300 characters into the 22 cells of Handle, with an Enter and a
# name after them in the same paste. Each refused key beeps (the terminal's bell rings once for
# the burst), but none holds the program for its tone while the next key is already there: the
# burst is worked off at once, the Enter goes on to Real Name and the name shows there. The
# screen is waited for; it comes within milliseconds, where a refusal that waited out its 25 ms
# tone took 7.5 s for this paste.
source "$(dirname "$0")/lib.sh" "$1"

e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
e2e_keys 1
e2e_wait_row 2 "KsL ANSi Application Form"
e2e_keys -l "$(printf 'a%.0s' $(seq 22))"
e2e_wait_row 2 "Aaaaaaaaaaaaaaaaaaaaaa"
printf '%s\rbob' "$(printf 'x%.0s' $(seq 300))" >paste.txt
e2e_tmux load-buffer paste.txt
e2e_tmux paste-buffer -d -r  # -r: the CR as it is
e2e_wait_row 3 "Bob" 4
e2e_row_has 2 "Aaaaaaaaaaaaaaaaaaaaaax" && e2e_fail "a refused key was drawn: $(e2e_row 2)"
e2e_wait_cursor "19 3"
echo "ok: 300 refused keys worked off, the Enter and the name after them taken at once"
