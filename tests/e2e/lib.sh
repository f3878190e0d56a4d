# Helpers for end-to-end tests: the real kslapp in a pane of a detached tmux server, 80 x 25
# unless E2E_COLUMNS and E2E_ROWS say otherwise.
# A test script starts with
#     source "$(dirname "$0")/lib.sh" "$1"     # $1: the kslapp binary (CTest passes it)
# and then uses the e2e_* functions below. Each test has its own tmux server (own socket) and
# a fresh temporary directory as working directory (where KSL.APP lands); both go on exit.
#
#   e2e_start [VAR=value ...]  start kslapp in the pane, with these environment variables
#       E2E_PRELUDE='cmds'     shell commands run in the pane before kslapp (default: none)
#       E2E_OUTLIVE_HANGUP=1   the exit code is written also when the pane goes (kill-server)
#       E2E_ARGS='args'        kslapp's arguments, as the shell splits them (default: none)
#                              (kslapp's standard error goes to the file "stderr")
#   e2e_again                  end the tmux server (and kslapp in it) for another e2e_start in
#                              the same directory
#   e2e_pid                    kslapp's process id
#   e2e_keys KEY...            tmux send-keys (names such as Escape, Enter, or text)
#   e2e_bytes HEX...           send raw bytes (hex pairs) as the terminal's input
#   e2e_mouse CODE COL ROW [M|m]  an SGR mouse report (CODE 0 left press, with m its release;
#                              35 a move with no button) at a 1-based cell
#   e2e_row N                  text of row N (from 1); e2e_row_sgr N: with its SGR sequences
#   e2e_row_has N TEXT         true when row N contains TEXT; e2e_screen_has TEXT: any row
#   e2e_screen                 the whole pane as text; e2e_cursor: "column row", 1-based
#   e2e_steady_screen          the whole pane once it has stopped changing
#   e2e_wait_row N TEXT [S]    wait up to S seconds (default 10) until row N contains TEXT
#   e2e_wait_cursor "COL ROW"  wait up to 5 seconds until the cursor stands there (1-based)
#   e2e_wait_until WHAT CMD... wait up to 10 seconds until CMD succeeds; else fail, naming WHAT
#   e2e_wait_exit [S]          wait until kslapp has ended; prints its exit code
#   e2e_log_output             from now on, append every byte kslapp writes to the file "output"
#   e2e_output_count TEXT      how many times TEXT (printf escapes: '\e[?1049h') is in "output"
#   e2e_output_more N TEXT     true when TEXT is in "output" more than N times
#   e2e_save_form              at the confirmation window: Enter, and wait for the menu
#   e2e_quit                   in the menu: Esc, and fail unless kslapp then ends with 0 (after
#                              the closing screens' 7 s: for tests of the quit and the way out)
#   e2e_hang_up                end a session whose closing is not what is tested: a hang-up
#                              (SIGHUP), and fail unless kslapp then ends with 129 at once
#   e2e_stty_same              true when stty -g after the run equals stty -g before it
#   e2e_given_back WHAT        fail unless the run gave the terminal back: the primary screen,
#                              the cursor shown, mouse reporting off, autowrap on, the modes
#   e2e_flag NAME              a tmux pane format, e.g. alternate_on, mouse_any_flag, wrap_flag
#   e2e_cpu_ticks PID          user + system clock ticks the process has used so far
#   e2e_bytes_read             how many bytes kslapp has read so far (from any file)
#   e2e_wait_read N            wait until kslapp has read more than N bytes: it took what was
#                              sent after N was counted, where the screen shows nothing of it
#   e2e_fail MESSAGE           print MESSAGE and the pane, end the test with failure
#   e2e_zeus_typed             start kslapp, leave the intro, open form 2 and type "zeus" into
#                              its first field
#   e2e_date_stamp             today as the forms stamp it into their title: "Dec 24 26"
#   $E2E_HELPERS/pty_terminal  a code page 437 caller's terminal on a pty (see its source)
#   e2e_door_call [ARG...]     a board's caller over telnet: door_board.py listens on 127.0.0.1,
#                              Debian's telnet calls it from the pane, and kslapp -d DOOR32.SYS
#                              ARG... runs on the connected socket (DOOR_* variables: see
#                              door_board.py); pid, rc and stderr as for e2e_start
#   e2e_door_sys SECONDS       write DOOR.SYS for the caller SpaceDog (Hans Mueller) with SECONDS
#                              left, as a stdio door's board does
#   e2e_hold_lock              another program takes KSL.APP's lock and holds it ($holder, ended
#                              at the test's end)
#   e2e_save_waits_for_lock    from the intro: form 2 of the caller SpaceDog confirmed with Enter,
#                              its save waiting for the held lock (the note shown)
#   e2e_need_vterm             fail unless $E2E_VTERM, libvterm as the terminal (see
#                              vterm_terminal.cpp), was built; $E2E_SCREENS: the stored images
#   (The helpers share one pty harness, tests/pty/vterm_pty.h, and its options for the caller's
#   terminal: --cp437, --cterm, --silent, --late MS, --term NAME; pyte_terminal.py takes the same.)
set -u
export LC_ALL=C.UTF-8  # tmux and the column arithmetic of the tests need a UTF-8 locale

KSLAPP=$(realpath "${1:?usage: $0 path/to/kslapp}")
E2E_HELPERS="$(dirname "$KSLAPP")/e2e"  # helper programs built from tests/e2e/*.cpp
E2E_VTERM="$E2E_HELPERS/vterm_terminal"
E2E_SCREENS=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../src/app/screens")
E2E_SOCKET="ksl$$"
E2E_DIR=$(mktemp -d)
cd "$E2E_DIR" || exit 1
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server 2>/dev/null
  e2e_shell_gone
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
  cd / && rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# A shell that outlives a hang-up (E2E_OUTLIVE_HANGUP) writes into the directory until it ends.
e2e_shell_gone() {
  local i
  [ -s "$E2E_DIR/shell.pid" ] || return 0
  for i in $(seq 100); do [ -d /proc/"$(cat "$E2E_DIR/shell.pid")" ] || break; sleep 0.05; done
  rm -f "$E2E_DIR/shell.pid"
}

# The Python the pyte tests run, in $python: the first of these that has pyte.
e2e_pyte_python() {
  python=""
  local p
  for p in python3 /usr/bin/python3; do
    "$p" -c 'import pyte' 2>/dev/null && { python=$p; return; }
  done
  e2e_fail "no pyte (Debian's python3-pyte)"
}

e2e_fail() {
  echo "FAIL: $*"
  echo "--- pane:"
  e2e_tmux capture-pane -p 2>/dev/null
  exit 1
}

e2e_start() {
  local vars=""
  for v in "$@"; do vars+=" $(printf '%q' "$v")"; done
  # With E2E_OUTLIVE_HANGUP set, the pane's shell waits out a hang-up (kslapp takes it as it
  # comes) to write kslapp's exit code; nothing stays behind after a hang-up.
  local outlive="" hung_up=""
  if [ -n "${E2E_OUTLIVE_HANGUP:-}" ]; then
    outlive='echo $$ >shell.pid; trap : HUP'
    hung_up='[ -t 0 ] || exit 0'
  fi
  cat >run.sh <<EOF
${E2E_PRELUDE:-}
$outlive
stty -g >stty.before
sh -c 'echo \$\$ >pid; exec "\$0" "\$@"' env -u COLORTERM -u NO_COLOR LANG=C.UTF-8$vars $(printf '%q' "$KSLAPP") ${E2E_ARGS:-} 2>stderr
echo \$? >rc.tmp
stty -g >stty.after
mv rc.tmp rc
$hung_up
exec sleep 100000
EOF
  e2e_tmux new-session -d -x "${E2E_COLUMNS:-80}" -y "${E2E_ROWS:-25}" "bash --norc --noprofile run.sh"
  local i
  for i in $(seq 100); do [ -s pid ] && return 0; sleep 0.05; done
  e2e_fail "kslapp did not start"
}

e2e_again() {
  e2e_tmux kill-server 2>/dev/null
  e2e_shell_gone
  rm -f pid rc rc.tmp stty.before stty.after
}

e2e_pid() { cat pid; }
e2e_keys() { e2e_tmux send-keys "$@"; }
e2e_bytes() { e2e_tmux send-keys -H "$@"; }
e2e_mouse() { e2e_bytes $(printf '\e[<%d;%d;%d%s' "$1" "$2" "$3" "${4:-M}" | od -An -tx1); }
e2e_row() { e2e_tmux capture-pane -p -S "$(($1 - 1))" -E "$(($1 - 1))"; }
e2e_row_has() { e2e_row "$1" | grep -qF -- "$2"; }
e2e_row_sgr() { e2e_tmux capture-pane -p -e -S "$(($1 - 1))" -E "$(($1 - 1))"; }
e2e_screen() { e2e_tmux capture-pane -p; }
e2e_screen_has() { e2e_screen | grep -qF -- "$1"; }
e2e_steady_screen() {
  local before now i
  before=$(e2e_screen)
  for i in $(seq 50); do
    sleep 0.1
    now=$(e2e_screen)
    [ "$now" = "$before" ] && break
    before=$now
  done
  printf '%s\n' "$now"
}
e2e_cursor() { e2e_tmux display-message -p '#{cursor_x} #{cursor_y}' | awk '{print $1 + 1, $2 + 1}'; }

e2e_wait_row() {
  local row=$1 text=$2 limit=${3:-10} i
  for i in $(seq $((limit * 20))); do
    e2e_row "$row" | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  e2e_fail "row $row never showed '$text'"
}

e2e_wait_until() {
  local what=$1 i
  shift
  for i in $(seq 200); do "$@" && return 0; sleep 0.05; done
  e2e_fail "never: $what"
}

e2e_log_output() {
  : >output
  e2e_tmux pipe-pane -O "cat >>$(printf '%q' "$E2E_DIR/output")"
}
e2e_output_count() { LC_ALL=C grep -aoF -- "$(printf "$1")" output | wc -l; }
e2e_output_more() { [ "$(e2e_output_count "$2")" -gt "$1" ]; }

e2e_wait_cursor() {
  local i
  for i in $(seq 100); do [ "$(e2e_cursor)" = "$1" ] && return 0; sleep 0.05; done
  e2e_fail "cursor at $(e2e_cursor), not $1"
}

e2e_save_form() {
  e2e_wait_row 23 "Press <Return> to proceed"
  e2e_keys Enter
  e2e_wait_row 23 "Hit <ESC> to Quit"
}

e2e_quit() {
  e2e_keys Escape
  local rc
  rc=$(e2e_wait_exit 20)
  [ "$rc" = 0 ] || e2e_fail "exit code $rc after Esc in the menu"
}

e2e_hang_up() {
  kill -HUP "$(e2e_pid)" 2>/dev/null
  local rc
  rc=$(e2e_wait_exit 10)
  [ "$rc" = 129 ] || e2e_fail "exit code $rc after a hang-up: $(cat stderr 2>/dev/null)"
}

e2e_wait_exit() {
  local limit=${1:-20} i
  for i in $(seq $((limit * 20))); do
    [ -f rc ] && { cat rc; return 0; }
    sleep 0.05
  done
  e2e_fail "kslapp did not end within $limit s"
}

e2e_stty_same() { [ -s stty.before ] && cmp -s stty.before stty.after; }

e2e_given_back() {
  local flag
  [ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "$1: still in the alternate screen"
  [ "$(e2e_flag cursor_flag)" = 1 ] || e2e_fail "$1: cursor hidden"
  for flag in mouse_any_flag mouse_button_flag mouse_standard_flag mouse_sgr_flag; do
    [ "$(e2e_flag $flag)" = 0 ] || e2e_fail "$1: $flag left on"
  done
  [ "$(e2e_flag wrap_flag)" = 1 ] || e2e_fail "$1: autowrap left off"
  e2e_stty_same || e2e_fail "$1: terminal modes differ"
}

e2e_flag() { e2e_tmux display-message -p "#{$1}"; }

e2e_cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

e2e_bytes_read() { awk '/^rchar:/ {print $2}' "/proc/$(e2e_pid)/io"; }
e2e_read_more() { [ "$(e2e_bytes_read)" -gt "$1" ]; }
e2e_wait_read() { e2e_wait_until "kslapp to read what was sent" e2e_read_more "$1"; }

e2e_zeus_typed() {
  e2e_start
  e2e_wait_row 25 "Press a tiny key"
  e2e_keys x
  e2e_wait_row 4 "Apply as ANSi-artist"
  e2e_keys 2
  e2e_keys -l zeus
  e2e_wait_row 2 "Zeus"
}

e2e_date_stamp() {
  local months=(Jan Feb Mar Apr Mai Jun Jul Aug Sep Oct Nov Dec)
  echo "${months[$((10#$(date +%m) - 1))]} $(date +%d) $(date +%y)"
}

e2e_need_vterm() { [ -x "$E2E_VTERM" ] || e2e_fail "no $E2E_VTERM (it needs Debian's libvterm-dev)"; }

e2e_door_sys() {
  {
    echo "COM0:"
    for line in $(seq 2 9); do echo "x"; done
    echo "Hans Mueller"
    for line in $(seq 11 17); do echo "x"; done
    echo "$1"; echo "1"; echo "GR"
    for line in $(seq 21 35); do echo "x"; done
    echo "SpaceDog"
  } | sed 's/$/\r/' >DOOR.SYS
}

e2e_hold_lock() {
  (exec 9>>KSL.APP && flock 9 && exec sleep 1000) &
  holder=$!
  trap 'kill $holder 2>/dev/null; e2e_cleanup' EXIT
  local i
  for i in $(seq 100); do flock -n KSL.APP true || return 0; sleep 0.02; done
  e2e_fail "the lock of KSL.APP was not taken"
}

e2e_save_waits_for_lock() {
  e2e_wait_row 25 "Press a tiny key"
  e2e_keys x
  e2e_wait_row 23 "Hit <ESC> to Quit"
  e2e_keys 2
  e2e_wait_row 2 "Handle      SpaceDog"
  local i
  for i in $(seq 28); do e2e_keys Enter; done
  e2e_wait_row 25 "Waiting for KSL.APP, which another program has locked..." 10
}

e2e_door_call() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/door_board.py" "$KSLAPP" "$@" &
  local i
  for i in $(seq 100); do [ -s port ] && break; sleep 0.05; done
  [ -s port ] || e2e_fail "the board did not listen"
  e2e_tmux new-session -d -x "${E2E_COLUMNS:-80}" -y "${E2E_ROWS:-25}" \
    "env LANG=C.UTF-8 telnet 127.0.0.1 $(cat port); exec sleep 100000"
  for i in $(seq 100); do [ -s pid ] && return 0; sleep 0.05; done
  e2e_fail "the board did not start kslapp"
}
