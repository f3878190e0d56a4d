# A failed open of KSL.APP ends the program with the error's number: the terminal is given
# back first, then the report stands on standard error.
source "$(dirname "$0")/lib.sh" "$1"

mkdir KSL.APP  # a directory: opening it for writing fails
e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 4 "Apply as ANSi-artist"
e2e_keys 2
rc=$(e2e_wait_exit 10)
[ "$rc" != 0 ] || e2e_fail "exit code 0 after a failed open"
[ "$(wc -l <stderr)" = 1 ] || e2e_fail "standard error is not one line: $(cat stderr)"
grep -q "KSL.APP" stderr || e2e_fail "no report: $(cat stderr)"
grep -q "error $rc" stderr || e2e_fail "the report does not name error $rc: $(cat stderr)"
[ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "still in the alternate screen"
[ "$(e2e_flag cursor_flag)" = 1 ] || e2e_fail "cursor hidden"
[ "$(e2e_flag mouse_any_flag)" = 0 ] || e2e_fail "mouse reporting left on"
e2e_stty_same || e2e_fail "terminal modes differ"
echo "ok: exit code $rc, $(cat stderr)"
