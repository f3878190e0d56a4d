# A code page 437 caller of a socket door (as SyncTERM is), scripted over telnet with pyte: the
# door finds the character set by its probe over telnet, the FFh typed into a field (IAC IAC on
# the line) is stored as the CP437 character FFh, a NOP between keys is read out, no IAC goes
# out but as the protocol has it, CR NUL and CR LF are Enter, and the save and the quit close
# the line with exit code 0; also on a socket that the board left non-blocking.
source "$(dirname "$0")/lib.sh" "$1"
here=$(dirname "$0")
e2e_pyte_python
# The board's socket as it is, and in non-blocking mode.
for nonblocking in "" 1; do
  rm -f port pid rc KSL.APP stderr
  DOOR_NONBLOCKING=$nonblocking python3 "$here/door_board.py" "$KSLAPP" &
  for i in $(seq 100); do [ -s port ] && break; sleep 0.05; done
  [ -s port ] || e2e_fail "the board did not listen"
  "$python" "$here/door_caller.py" "$(cat port)" || e2e_fail "the caller: see above; stderr: $(cat stderr 2>/dev/null)"
  rc=$(e2e_wait_exit 10)
  [ "$rc" = 0 ] || e2e_fail "exit code $rc"
  grep -q "Real Name       : Hans Muellera$(printf '\377')b$(printf '\r')\$" KSL.APP ||
    e2e_fail "real name in KSL.APP: $(grep -a 'Real Name' KSL.APP | od -c)"
  [ -s stderr ] && e2e_fail "stderr: $(cat stderr)"
done
echo ok
