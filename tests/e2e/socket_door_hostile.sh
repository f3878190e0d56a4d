# Hostile and unlucky callers of a socket door (door_hostile_caller.py over telnet): keys typed
# as the door starts, before any answer to its offers; terminal names that are paths, escape
# codes or 100 kB long; a subnegotiation of megabytes, an option storm, window sizes from 1 x 1
# to 65535 x 65535, an IAC split between writes. Each call ends with the caller hanging up in a
# form (exit 129), with nothing on standard error; a caller left with a window under 80 x 22
# is warned of the idle limit on the notice, and ended by it (exit 124); a caller who reads
# nothing more is a hang-up once the door's output has waited for the idle limit.
source "$(dirname "$0")/lib.sh" "$1"
here=$(dirname "$0")
e2e_pyte_python

call() {
  rm -f port pid rc stderr
  python3 "$here/door_board.py" "$KSLAPP" ${BOARD_ARGS:-} &
  for i in $(seq 100); do [ -s port ] && break; sleep 0.05; done
  [ -s port ] || e2e_fail "the board did not listen"
  "$python" "$here/door_hostile_caller.py" "$(cat port)" "$@" ||
    e2e_fail "the caller ($*): see above; stderr: $(cat stderr 2>/dev/null)"
  rc=$(e2e_wait_exit 10)
  [ "$rc" = "${EXPECT_RC:-129}" ] || e2e_fail "exit code $rc after the hang-up ($*)"
  [ -s stderr ] && e2e_fail "stderr ($*): $(cat -v stderr)"
  return 0
}

call typeahead
long=$(head -c 100000 /dev/zero | tr '\0' A)
for name in "../../../../../../tmp/evil" "/etc/passwd" ".." "XTERM$(printf '\033]2;PWNED\007')" "$long"; do
  call name "$name"
done
call abuse
BOARD_ARGS="--idle 4" EXPECT_RC=124 call small
# A caller who reads nothing: the door's writes wait no longer than its idle limit.
BOARD_ARGS="--idle 3" call deaf
echo ok
