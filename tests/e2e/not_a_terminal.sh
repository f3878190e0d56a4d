# Standard input not a terminal: one clear line on standard error, a non-zero exit code, and
# not a byte to the terminal (here: standard output).
source "$(dirname "$0")/lib.sh" "$1"

"$KSLAPP" </dev/null >out 2>err
rc=$?
[ "$rc" != 0 ] || e2e_fail "exit code 0"
[ "$(wc -l <err)" = 1 ] || e2e_fail "not one line on standard error: $(cat err)"
grep -q "not a terminal" err || e2e_fail "unclear message: $(cat err)"
[ ! -s out ] || e2e_fail "wrote to standard output"
[ ! -e KSL.APP ] || e2e_fail "KSL.APP created"

# The same in a terminal whose standard input is redirected: its modes stay untouched.
E2E_PRELUDE='exec </dev/null' e2e_start
rc=$(e2e_wait_exit 5)
[ "$rc" != 0 ] || e2e_fail "exit code 0 in the pane"
[ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "the terminal was taken"
echo "ok: $(cat err)"
