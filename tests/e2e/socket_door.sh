# A board's socket door (DOOR32.SYS comm type 2), called with Debian's telnet: the intro, the
# first form with the caller's handle and real name from the drop file, an FFh and telnet
# commands typed in the middle of a field, the save, the quit and the caller's return to the
# board; a second call that hangs up in a form. The sizes, 100 x 30 and then 80 x 24, are what
# only the telnet window-size option tells the program.
source "$(dirname "$0")/lib.sh" "$1"
command -v telnet >/dev/null || e2e_fail "no telnet (Debian's telnet package)"

# The pane's terminal in raw mode: telnet is on the line (at its command prompt: cooked).
raw_mode() { stty -F "$(e2e_tmux display-message -p '#{pane_tty}')" -a | grep -q -- '-icanon'; }

# One command at telnet's prompt (Ctrl-]), and back to the line.
telnet_command() {
  local i
  raw_mode || e2e_fail "telnet not on the line before '$1'"
  e2e_keys C-]
  for i in $(seq 100); do raw_mode || break; sleep 0.05; done
  e2e_keys -l "$1"
  e2e_keys Enter
  for i in $(seq 100); do raw_mode && return 0; sleep 0.05; done
  e2e_fail "telnet did not go back to the line after '$1'"
}

# A call up to the first form, whose Handle field shows the board's handle.
call() {
  local columns=$1 rows=$2
  E2E_COLUMNS=$columns E2E_ROWS=$rows DOOR_HANDLE="SpaceDog" DOOR_REALNAME="Hans Mueller" e2e_door_call
  # At 80 x 24 the intro leaves out its row 24, and the prompt stands on the terminal's last row.
  local prompt_row=$((rows < 25 ? 24 : 25))
  e2e_wait_row $prompt_row "══( Press a tiny key on your keyboard )══"
  [ -s stdout ] && e2e_fail "kslapp wrote to its standard output: $(od -c stdout | head -3)"
  e2e_keys x
  e2e_wait_row 23 "Hit <ESC> to Quit"
  e2e_keys 1
  e2e_wait_row 2 "Handle      SpaceDog"
}

call 100 30
# Field 1 keeps the board's handle. Field 2, edited: "Hans Mueller" less two letters, and
# between the letters typed again a telnet NOP, AYT and GA from telnet's command mode, an FFh
# (IAC IAC on the line), and a DO of an option that the door refuses.
e2e_keys Enter
e2e_wait_row 3 "Real Name   Hans Mueller"
e2e_keys BSpace BSpace
e2e_keys -l "e"
telnet_command "send nop"
e2e_keys -l "r"
telnet_command "send ayt"
e2e_bytes ff
telnet_command "send ga"
telnet_command "send do 99"
e2e_keys -l "s"
# telnet's own prompts have scrolled the caller's screen; a new window size (NAWS) has it
# drawn anew.
e2e_tmux resize-window -x 80 -y 24
e2e_wait_row 3 "Real Name   Hans Muellers "
[ "$(e2e_tmux display-message -p '#{window_width}x#{window_height}')" = 80x24 ] || e2e_fail "no resize"
for field in $(seq 2 27); do e2e_keys Enter; done
e2e_save_form
grep -q "Handle          : SpaceDog" KSL.APP || e2e_fail "handle in KSL.APP: $(grep -a 'Handle' KSL.APP)"
grep -q "Real Name       : Hans Muellers$(printf '\r')\$" KSL.APP ||
  e2e_fail "real name in KSL.APP: $(grep -a 'Real Name' KSL.APP | od -c)"
e2e_keys Escape
rc=$(e2e_wait_exit 20)
[ "$rc" = 0 ] || e2e_fail "exit code $rc after Esc in the menu"
# The caller is back with telnet, which says that the board has closed the line.
for i in $(seq 100); do e2e_screen | grep -q "Connection closed by foreign host" && break; sleep 0.05; done
e2e_screen | grep -q "Connection closed by foreign host" || e2e_fail "telnet still connected after the end"
[ -s stderr ] && e2e_fail "stderr: $(cat stderr)"

# At 80 x 24 from the start; the caller hangs up in the middle of a form: exit 129.
e2e_again
rm -f port KSL.APP
call 80 24
e2e_keys -l "typing"
e2e_wait_row 2 "Handle      SpaceDogtyping"
start=$(date +%s%N)
e2e_tmux kill-server
rc=$(e2e_wait_exit 10)
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$rc" = 129 ] || e2e_fail "exit code $rc after the hang-up"
[ -s stderr ] && e2e_fail "stderr: $(cat stderr)"
echo "ok: the hang-up ended kslapp within $elapsed ms"
