# Helpers for the end-to-end tests of a shared board directory: the board's kslapp running as
# its own user beside another local user (two real users, setpriv, so the tests need root).
# Sourced after lib.sh; sets up board/ and private/ under the test's directory.
[ "$(id -u)" = 0 ] || { echo "skipped: playing two users needs root"; exit 77; }
command -v setpriv >/dev/null || { echo "setpriv (util-linux) is not installed"; exit 1; }
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 1; }

BOARD=65534  # nobody: the board's user
OTHER=65533  # another local user, with no rights on the board's files
as_other() { setpriv --reuid=$OTHER --regid=$OTHER --clear-groups "$@"; }
as_board() { setpriv --reuid=$BOARD --regid=$BOARD --clear-groups "$@"; }

chmod 755 "$E2E_DIR"
cp "$KSLAPP" "$E2E_HELPERS/kill_at.so" "$E2E_HELPERS/fault_app_check" .
KSLAPP="$E2E_DIR/kslapp"
KILL_AT="$E2E_DIR/kill_at.so"
holder=""
stop_holder() { [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null; holder=""; }
trap 'stop_holder; e2e_cleanup' EXIT

# A fresh shared directory: board/, mode 1777, and private/ of the board's user alone.
fresh_board() {
  e2e_again
  rm -rf board private
  mkdir -m 1777 board
  mkdir -m 700 private
  chown $BOARD:$BOARD private
}

# kslapp started as the board's user in board/, with these environment variables.
start_as_board() {
  e2e_again
  rm -f board/pid stderr
  E2E_PRELUDE="ln -sf board/pid pid; chown $BOARD \"\$(tty)\"
sh() { (cd board && exec setpriv --reuid=$BOARD --regid=$BOARD --clear-groups sh \"\$@\"); }" e2e_start "$@"
  e2e_wait_row 25 "Press a tiny key"
  e2e_keys x
  e2e_wait_row 4 "Apply as ANSi-artist"
}

# The board's user saves form 2 with the handle $1 (capitalised) and hangs up.
board_saves() {
  local handle=$1
  shift
  start_as_board "$@"
  e2e_keys 2
  e2e_keys -l "$handle"
  e2e_wait_row 2 "$handle"
  local i
  for i in $(seq 27); do e2e_keys Enter; done
  e2e_save_form
  e2e_hang_up
}

# The board's user starts form 2, which must end at once with error $1 and the report $2.
board_refused() {
  start_as_board
  e2e_keys 2
  local rc
  rc=$(e2e_wait_exit 10)
  [ "$rc" = "$1" ] || e2e_fail "$3: exit code $rc, $(cat stderr)"
  [ "$(cat stderr)" = "$2" ] || e2e_fail "$3: standard error: $(cat stderr)"
}

# The handles of the reports in a file, in order.
handles() { grep -a '^Handle          : ' "$1" | tr -d '\r' | sed 's/^Handle          : //' | tr '\n' ' '; }

expect_reports() {
  local found
  found=$(./fault_app_check "$1" "$2") || e2e_fail "$3: $found"
  [ "$(handles "$1")" = "$4" ] || e2e_fail "$3: $1 holds $found: $(handles "$1")"
}

