# A paste is worked off before the screen is drawn again: a whole form pasted at once, every
# answer with its Enter, reaches the confirmation in a few writes to the terminal, not in a
# frame for each of its keys, and every answer is saved.
source "$(dirname "$0")/lib.sh" "$1"

e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
e2e_keys 1
e2e_wait_row 2 "ANSi Application Form"
pid=$(e2e_pid)
writes() { awk '/^syscw:/ {print $2}' /proc/"$pid"/io; }

# 27 answers short enough for every field (the age takes two characters), each with its Enter.
for field in $(seq -w 27); do
  if [ "$field" = 03 ]; then printf '19\r'; else printf 'p%s pasted\r' "$field"; fi
done >paste.txt
e2e_wait_cursor "16 2"  # the form's frame ends with the cursor on its first field
before=$(writes)
e2e_tmux load-buffer paste.txt
e2e_tmux paste-buffer -d
e2e_wait_row 23 "Press <Return> to proceed"
cursor_hidden() { [ "$(e2e_flag cursor_flag)" = 0 ]; }
e2e_wait_until "the cursor hidden under the confirmation" cursor_hidden  # its frame's end
after=$(writes)
echo "the paste of $(wc -c <paste.txt) keys took $((after - before)) writes"
[ $((after - before)) -le 30 ] || e2e_fail "the paste took $((after - before)) writes to the terminal"

e2e_keys Enter
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_hang_up
for field in 01 02 04 10 17 24 27; do
  grep -qiF "p$field pasted" KSL.APP || e2e_fail "KSL.APP lacks the answer of field $field"
done
grep -qF ": 19"$'\r' KSL.APP || e2e_fail "KSL.APP lacks the age"
echo ok
