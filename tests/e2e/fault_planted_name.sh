# A board directory that others may write (mode 1777): while a form is open the sysop moves
# KSL.APP away and another local user puts a name of their own in its place. Two real users
# (setpriv), so this needs root.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/lib_board.sh"

# While a form is open the sysop moves KSL.APP away to send it, and the other user puts a
# name of their own in its place before the save: a link to a private file of the board's
# user, or a named pipe. The confirmed report is kept in a spool file of the board's user,
# the bottom row says so, and the save after the sysop has taken the name away adds it.
for plant in "ln -s ../private/secret board/KSL.APP" "mkfifo board/KSL.APP"; do
  fresh_board
  printf 'secret\r\n' >private/secret
  chown $BOARD private/secret
  chmod 600 private/secret
  board_saves Ova
  start_as_board
  e2e_keys 2
  e2e_keys -l Pat
  e2e_wait_row 2 Pat
  for i in $(seq 27); do e2e_keys Enter; done
  e2e_wait_row 23 "Press <Return> to proceed"
  mv board/KSL.APP sent
  as_other $plant || e2e_fail "$plant: the other user could not plant it"
  e2e_keys Enter
  e2e_wait_row 25 "KSL.APP refused (error " 10
  e2e_row_has 25 "): report kept in KSL.APP.spool-" || e2e_fail "$plant: the bottom row: $(e2e_row 25)"
  e2e_wait_row 23 "Hit <ESC> to Quit"
  spools=(board/KSL.APP.spool-*)
  [ ${#spools[@]} = 1 ] && [ "$(stat -c '%u %a' "${spools[0]}")" = "$BOARD 600" ] ||
    e2e_fail "$plant: spool files: $(ls -ln board)"
  e2e_hang_up
  [ "$(cat private/secret)" = $'secret\r' ] || e2e_fail "$plant: the linked file changed"
  rm board/KSL.APP
  board_saves Quin
  expect_reports board/KSL.APP 2 "$plant" "Pat Quin "
  expect_reports sent 1 "$plant: the file sent" "Ova "
  [ ! -e "${spools[0]}" ] || e2e_fail "$plant: the spool file stayed after it was added"
done
echo "ok: a name planted after the form was opened cannot lose the confirmed report"
