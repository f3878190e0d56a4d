# The command line: --help and --version on standard output with exit 0; an unknown option or
# a stray argument: the usage on standard error, exit 64; a drop file that is missing,
# unreadable or malformed: one line on standard error naming it, exit 66 or 65, before the
# terminal is looked at (so also without one) and with nothing written to standard output.
source "$(dirname "$0")/lib.sh" "$1"

expect() {  # expect CODE STDOUT-PATTERN STDERR-PATTERN ARG...
  local code=$1 out=$2 err=$3 rc
  shift 3
  ${RUNNER:-} "$KSLAPP" "$@" </dev/null >out 2>err
  rc=$?
  [ "$rc" = "$code" ] || e2e_fail "kslapp $*: exit code $rc, not $code; stderr: $(cat err)"
  if [ -n "$out" ]; then grep -q -- "$out" out || e2e_fail "kslapp $*: stdout: $(cat out)"; else
    [ -s out ] && e2e_fail "kslapp $*: wrote to stdout: $(cat out)"; fi
  if [ -n "$err" ]; then grep -q -- "$err" err || e2e_fail "kslapp $*: stderr: $(cat err)"; else
    [ -s err ] && e2e_fail "kslapp $*: wrote to stderr: $(cat err)"; fi
  return 0
}

expect 0 "^Usage: kslapp \[-d PATH\] \[--idle SECONDS\]" "" --help
expect 0 "^  -d, --dropfile PATH" "" -h
expect 0 "^kslapp [0-9]" "" --version
expect 64 "" "^kslapp: unknown option '--colour'" --colour
expect 64 "" "^Usage: kslapp" -x
expect 64 "" "^kslapp: unexpected argument 'DOOR.SYS'" DOOR.SYS
expect 64 "" "^kslapp: option --dropfile needs a value" --dropfile
expect 64 "" "^kslapp: --idle takes a number of seconds" --idle soon
expect 64 "" "^kslapp: unexpected argument 'extra'" --help extra
expect 64 "" "^kslapp: unexpected argument 'extra'" --version extra
expect 64 "" "^kslapp: option --idle is given twice" --idle 5 --idle 6
expect 66 "" "^kslapp: nowhere/DOOR32.SYS: No such file or directory$" -d nowhere/DOOR32.SYS
mkdir DOOR.SYS
expect 66 "" "^kslapp: DOOR.SYS: is a directory$" --dropfile DOOR.SYS
printf 'KsL WHQ\r\n' >DORINFO1.DEF
expect 65 "" "^kslapp: DORINFO1.DEF: not a valid DORINFO1.DEF: line 2 (sysop's first name) is missing; the file ends after line 1, and the door needs lines 1 to 12$" -d DORINFO1.DEF
head -c 100000 /dev/urandom >door32.sys
expect 65 "" "^kslapp: door32.sys: larger than 64 KiB" -d door32.sys
# A socket named that is none, with no terminal either.
printf '2\r\n9\r\n38400\r\nBoard\r\n1\r\nHans\r\nSpaceDog\r\n50\r\n60\r\n1\r\n1\r\n' >DOOR32.SYS
expect 66 "" "^kslapp: DOOR32.SYS: the socket handle 9 is not a connected socket" -d DOOR32.SYS
# Descriptor 9 open as what is no caller's line: a board's listening socket, a datagram socket,
# a socket never connected, a pipe, a regular file, a device.
cat >with_fd9.py <<'PY'
import os, socket, sys
kind, argv = sys.argv[1], sys.argv[2:]
if kind == "listening":
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(1)
    fd = s.fileno()
elif kind == "datagram":
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.connect(("127.0.0.1", 9))
    fd = s.fileno()
elif kind == "unconnected":
    s = socket.socket()
    fd = s.fileno()
elif kind == "pipe":
    fd, _ = os.pipe()
else:
    fd = os.open(kind, os.O_RDWR)
os.dup2(fd, 9)
os.execv(argv[0], argv)
PY
touch regular
for kind in listening datagram unconnected pipe regular /dev/null; do
  RUNNER="python3 with_fd9.py $kind" expect 66 "" \
    "^kslapp: DOOR32.SYS: the socket handle 9 is not a connected socket, and standard input is not" -d DOOR32.SYS
done
# A good drop file and no terminal: the terminal's own message, as without a drop file.
printf '0\r\n0\r\n38400\r\nBoard\r\n1\r\nHans\r\nSpaceDog\r\n50\r\n60\r\n1\r\n1\r\n' >DOOR32.SYS
expect 2 "" "standard input is not a terminal" -d DOOR32.SYS
echo ok
