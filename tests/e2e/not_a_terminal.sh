# Standard input not a terminal: one clear line on standard error, a non-zero exit code, and
# not a byte to the terminal (here: standard output).
source "$(dirname "$0")/lib.sh" "$1"

# Whatever TERM says (a batch job's TERM=dumb or none at all): that comes first.
for term in "${TERM:-}" dumb -; do
  if [ "$term" = - ]; then
    env -u TERM "$KSLAPP" </dev/null >out 2>err
  else
    TERM=$term "$KSLAPP" </dev/null >out 2>err
  fi
  rc=$?
  [ "$rc" = 2 ] || e2e_fail "TERM=$term: exit code $rc"
  [ "$(wc -l <err)" = 1 ] || e2e_fail "TERM=$term: not one line on standard error: $(cat err)"
  grep -q "not a terminal" err || e2e_fail "TERM=$term: unclear message: $(cat err)"
  [ ! -s out ] || e2e_fail "TERM=$term: wrote to standard output"
  [ ! -e KSL.APP ] || e2e_fail "TERM=$term: KSL.APP created"
done

# The same in a terminal whose standard input is redirected: its modes stay untouched.
E2E_PRELUDE='exec </dev/null' e2e_start
rc=$(e2e_wait_exit 5)
[ "$rc" != 0 ] || e2e_fail "exit code 0 in the pane"
[ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "the terminal was taken"
echo "ok: $(cat err)"
