# The session recorded on a real ENiGMA½ (tests/door/recorded/enigma/README.md) played again: its
# DOOR32.SYS, and the caller's keys as the board passed them on (after the terminal's answers to
# the start-up probe, which the terminal here gives itself), each step once the screen that the
# caller answered has come. The report saved must be the one that the board's session saved.
source "$(dirname "$0")/lib.sh" "$1"
RECORDED=$(realpath "$(dirname "$0")/../door/recorded/enigma")

# The caller's bytes after the probe's answers (ESC [ ... R, ESC [ ? ... c), as hex pairs.
keys=$(od -An -v -tx1 "$RECORDED/caller_input.bin" | tr -s ' \n' ' ' |
  sed -E 's/^ //; s/^(1b 5b( 3[0-9a-f]| 3b| 3f)* (52|63) )+//')
set -- $keys
[ "$1 $2" = "78 31" ] || e2e_fail "the recording's keys begin otherwise: $keys"
E2E_ARGS="-d $RECORDED/door32.sys" e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_bytes "$1"  # x
e2e_wait_row 23 "Hit <ESC> to Quit"
e2e_bytes "$2"  # 1: the first form
e2e_wait_row 2 "Handle      SpaceDog"
shift 2
enters=()
while [ "$1" = 0d ]; do enters+=(0d); shift; done
e2e_bytes "${enters[@]}"
e2e_wait_until "the report saved" test -s KSL.APP
e2e_wait_row 23 "Hit <ESC> to Quit"
[ "$*" = 1b ] || e2e_fail "the recording ends otherwise: $*"
e2e_bytes 1b
rc=$(e2e_wait_exit 20)
[ "$rc" = 0 ] || e2e_fail "exit code $rc after Esc in the menu"
cmp KSL.APP "$RECORDED/KSL.APP" || e2e_fail "the report differs from the board's: $(diff <(od -c KSL.APP) <(od -c "$RECORDED/KSL.APP") | head)"
echo "ok: ${#enters[@]} Enters, the report as the board's session saved it"
