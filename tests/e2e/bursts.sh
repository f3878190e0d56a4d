# Keys typed ahead faster than the program takes them (a paste, Enter held past the end of a
# form, a caller's line that delivers keys in bursts) are worked off, however many of them the
# program ignores: after each burst, sent in one write, the next key still has its effect. One
# run of kslapp for each row of the table.
source "$(dirname "$0")/lib.sh" "$1"

times() { # times N HEX...: the bytes N times over
  local n=$1
  shift
  printf "$* %.0s" $(seq "$n")
}
cr=0d
up="1b 5b 41"
x=78
move_outside="1b 5b 3c 33 35 3b 31 30 3b 32 30 4d"  # the mouse moved to column 10, row 20

at_intro() {
  e2e_start
  e2e_wait_row 25 "Press a tiny key"
}
in_menu() {
  at_intro
  e2e_keys x
  e2e_wait_row 23 "Hit <ESC> to Quit"
}
in_field() {
  in_menu
  e2e_keys 2
  e2e_wait_row 2 "KsL Coder Application Form"
}
at_confirmation() {
  in_field
  e2e_keys -N 27 Enter
  e2e_wait_row 23 "Press <Return> to proceed"
}

# The effect that the key after the burst must have: a row that shows a text, a field that
# holds one ("_" for a blank) at its column, the cursor in a cell, a report saved and the menu
# back, or the program ended with exit code 0 (its closing screens take 7 s).
expect_row() { e2e_wait_row "$1" "${*:2}"; }
expect_field() {
  local row=$1 column=$2 text=${3//_/ } shown i
  for i in $(seq 200); do
    shown=$(e2e_row "$row")
    [ "${shown:$((column - 1)):${#text}}" = "$text" ] && return 0
    sleep 0.05
  done
  e2e_fail "row $row, column $column shows '${shown:$((column - 1)):${#text}}', not '$text'"
}
expect_cursor() { e2e_wait_cursor "$1 $2"; }
expect_saved() {
  e2e_wait_row 23 "Hit <ESC> to Quit"
  [ "$(grep -c "^Handle          : " KSL.APP)" = 1 ] || e2e_fail "KSL.APP: $(head -c 400 KSL.APP)"
}
expect_exit() {
  local rc
  rc=$(e2e_wait_exit 20) || e2e_fail "kslapp did not end within 20 s"
  [ "$rc" = 0 ] || e2e_fail "exit code $rc"
}

# where          | the burst, hex bytes in one write               | then    | its effect
bursts=(
  "at_intro        | $x $(times 11 $cr)                             | 4       | expect_row 2 DistSite Application Form"
  "at_intro        | $(times 12 $x)                                 | Escape  | expect_exit"
  "in_menu         | $(times 8 $cr)                                 | Escape  | expect_exit"
  "in_menu         | $(times 12 $cr)                                | 4       | expect_row 2 DistSite Application Form"
  "in_menu         | $(times 20 $up)                                | 3       | expect_row 2 VGArtist Application Form"
  "in_menu         | $(times 20 $move_outside) $(times 8 $cr)       | 5       | expect_row 2 KsL ANSi Request Form"
  "in_field        | $(times 30 $x)                                 | BSpace  | expect_field 2 16 Xxxxxxxxxxxxxxxxxxxxx_"
  "in_field        | 6f 77 6c $(times 9 08)                         | z       | expect_field 2 16 Z_"
  "at_confirmation | $(times 12 $x)                                 | Enter   | expect_saved"
  "at_confirmation | $(times 10 $up)                                | Escape  | expect_cursor 16 2"
  "in_field        | 6f 77 6c $(times 40 $cr)                       | 4       | expect_row 2 DistSite Application Form"
  "in_field        | 6f 77 6c $(times 28 $cr) $(times 12 $up)       | Escape  | expect_exit"
)

# Every row is run, each in a subshell that a failure ends; the failing ones are named at the end.
failed=0
for burst in "${bursts[@]}"; do
  IFS='|' read -r where bytes then effect <<<"$burst"
  name="$(echo $where), $(wc -w <<<"$bytes") bytes in one write, then $(echo $then)"
  # shellcheck disable=SC2086  # the fields are words
  if (
    $where
    e2e_bytes $bytes
    e2e_keys $then
    $effect
  ); then
    echo "ok: $name"
  else
    echo "FAILED: $name:$effect"
    failed=$((failed + 1))
  fi
  e2e_again
done
[ "$failed" = 0 ] || e2e_fail "$failed of ${#bursts[@]} bursts left the program deaf"
echo ok
