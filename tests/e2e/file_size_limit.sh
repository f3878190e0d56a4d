# A shell's file-size limit (ulimit -f) that the report would pass is an input/output error
# like any other: KSL.APP keeps its earlier bytes, the terminal is given back, standard error
# names the error and the exit code is its number (27, EFBIG). The confirmed report fits in a
# spool file under the limit, and the next save without the limit adds it.
#
# A limit is only felt through SIGXFSZ at its default action; a test run whose parent ignores
# that signal would pass without kslapp's own care. So the script runs itself again with the
# signal at default, and checks that kslapp's shell did not ignore it either.
if [ -z "${E2E_XFSZ_DEFAULT:-}" ]; then
  E2E_XFSZ_DEFAULT=1 exec env --default-signal=XFSZ bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh" "$1"

xfsz_ignored() { # $1: a process id
  local mask
  mask=$(awk '/^SigIgn:/ {print $2}' "/proc/$1/status")
  (((16#$mask >> (25 - 1)) & 1))  # SIGXFSZ is 25 on Linux
}

# 1,800 bytes of earlier reports under a limit of 2 KiB: the next report does not fit.
head -c 1798 /dev/zero | tr '\0' '=' >KSL.APP
printf '\r\n' >>KSL.APP
cp KSL.APP earlier
E2E_PRELUDE='ulimit -f 2' e2e_start
e2e_wait_row 25 "Press a tiny key"
shell=$(awk '/^PPid:/ {print $2}' "/proc/$(e2e_pid)/status")
! xfsz_ignored "$shell" || e2e_fail "kslapp's shell ignores SIGXFSZ: the test would prove nothing"

e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_keys 2
e2e_wait_row 2 "KsL Coder Application Form"
e2e_keys -l "nightowl"
e2e_keys -N 27 Enter
e2e_wait_row 23 "Press <Return> to proceed"
e2e_keys Enter
rc=$(e2e_wait_exit 10)

[ "$rc" = 27 ] || e2e_fail "exit code $rc, not 27 (153 is death by SIGXFSZ)"
spools=(KSL.APP.spool-*)
[ ${#spools[@]} = 1 ] && [ "$(stat -c %a "${spools[0]}")" = 600 ] || e2e_fail "spool files: $(ls -l)"
[ "$(cat stderr)" = "kslapp: KSL.APP: File too large; the report is kept in ${spools[0]}, added at next save (error 27)" ] ||
  e2e_fail "standard error: '$(cat stderr)'"
cmp -s KSL.APP earlier || e2e_fail "KSL.APP changed: $(wc -c <KSL.APP) bytes, not 1800"
[ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "still in the alternate screen"
[ "$(e2e_flag cursor_flag)" = 1 ] || e2e_fail "cursor hidden"
[ "$(e2e_flag mouse_any_flag)" = 0 ] || e2e_fail "mouse reporting left on"
e2e_stty_same || e2e_fail "terminal modes differ: $(cat stty.before) / $(cat stty.after)"
echo "ok: exit code $rc, $(cat stderr)"

# Without the limit the next save adds the kept report before its own.
e2e_again
e2e_zeus_typed
e2e_keys -N 27 Enter
e2e_save_form
e2e_hang_up
cmp -s <(head -c 1800 KSL.APP) earlier || e2e_fail "the next save changed the earlier bytes"
[ "$(grep -a '^Handle ' KSL.APP | tr -d '\r')" = $'Handle          : Nightowl\nHandle          : Zeus' ] ||
  e2e_fail "the next save: $(grep -a '^Handle ' KSL.APP | tr -d '\r' | tr '\n' ' ')"
[ ! -e "${spools[0]}" ] || e2e_fail "the spool file stayed after it was added"
echo "ok: the next save added the kept report"
