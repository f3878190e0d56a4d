# What other users of a board's directory, and the sysop's routine work, did to KSL.APP before,
# one case each, with real users (setpriv): the board's user (nobody), another local user, and
# in a board's group directory a second board user. Each ended with a report in another user's
# file or a private one, readable by all, twice, cut for good, or a form that could not start,
# or a save made slow under the lock. Needs root.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/lib_board.sh"
GROUP=65532 # the board's group, of the board's user and the second board user

# kslapp started in board/ as user $1 (of the board's group when $2 is set), with umask $3 and
# these variables, at the menu.
start_node() {
  local user=$1 grouped=$2 mask=$3
  shift 3
  local groups="--clear-groups"
  [ -n "$grouped" ] && groups="--groups=$GROUP"
  e2e_again
  rm -f board/pid stderr
  E2E_PRELUDE="ln -sf board/pid pid; chown $user \"\$(tty)\"
sh() { (cd board && umask $mask && exec setpriv --reuid=$user --regid=$user $groups sh \"\$@\"); }" e2e_start "$@"
  e2e_wait_row 25 "Press a tiny key"
  e2e_keys x
  e2e_wait_row 4 "Apply as ANSi-artist"
}
# Form 2 filled in with the handle $1, at its confirmation window.
fill_form() {
  e2e_keys 2
  e2e_keys -l "$1"
  e2e_wait_row 2 "$1"
  e2e_keys -N 27 Enter
  e2e_wait_row 23 "Press <Return> to proceed"
}
# The session ended by a hang-up once the menu is back: its closing is tested elsewhere.
hang_up() {
  e2e_wait_row 23 "Hit <ESC> to Quit"
  kill -HUP "$(e2e_pid)"
  local rc
  rc=$(e2e_wait_exit 10)
  [ "$rc" = 129 ] || e2e_fail "exit code $rc after a hang-up, $(cat stderr)"
}
# User $1 (grouped: $2) saves the handle $3, with these variables.
node_saves() {
  local user=$1 grouped=$2 handle=$3
  shift 3
  start_node "$user" "$grouped" 022 "$@"
  fill_form "$handle"
  e2e_keys Enter
  hang_up
}
# The board's user saves $1 where KSL.APP is refused with error $2: the form goes on, the
# report waits in a spool file of the board's user, the bottom row and standard error say so.
refused_save() {
  local handle=$1 error=$2 what=$3
  start_node $BOARD "" 022
  fill_form "$handle"
  e2e_keys Enter
  e2e_wait_row 25 "KSL.APP refused (error $error): report kept in KSL.APP.spool-" 10
  grep -q "^kslapp: KSL.APP refused (.*error $error): report kept in KSL.APP.spool-" stderr ||
    e2e_fail "$what: standard error: $(cat stderr)"
  hang_up
  local spools=(board/KSL.APP.spool-*)
  [ ${#spools[@]} = 1 ] && [ "$(stat -c '%u %a' "${spools[0]}")" = "$BOARD 600" ] ||
    e2e_fail "$what: spool files: $(ls -ln board)"
}
# The board's user's form starts where KSL.APP is what $1 made it, is saved and kept, and once
# the sysop has removed the name, the next save adds it: "Ann Bob " in a file of the board's.
planted_then_mended() {
  local what=$1
  refused_save Ann "$2" "$what"
  rm -rf board/KSL.APP
  node_saves $BOARD "" Bob
  expect_reports board/KSL.APP 2 "$what, mended" "Ann Bob "
  [ "$(stat -c '%u %a' board/KSL.APP)" = "$BOARD 600" ] || e2e_fail "$what: $(ls -ln board/KSL.APP)"
}

# 1. Another user makes a KSL.APP of mode 0666 before the first save, in a directory of mode
# 1777, and again after the sysop moved the file away while a form was open.
row1() {
  fresh_board
  as_other sh -c 'umask 0 && : >board/KSL.APP'
  refused_save Ann 13 "another user's KSL.APP"
  [ ! -s board/KSL.APP ] || e2e_fail "another user's KSL.APP: a report went into it"
  rm board/KSL.APP
  node_saves $BOARD "" Bob
  expect_reports board/KSL.APP 2 "another user's KSL.APP, mended" "Ann Bob "
  start_node $BOARD "" 022
  fill_form Cy
  mv board/KSL.APP sent
  as_other sh -c 'umask 0 && : >board/KSL.APP'
  e2e_keys Enter
  e2e_wait_row 25 "KSL.APP refused (error 13): report kept in KSL.APP.spool-" 10
  hang_up
  [ ! -s board/KSL.APP ] || e2e_fail "another user's KSL.APP after a move: a report went into it"
  echo "ok: 1. a KSL.APP of another user's is never written"
}

# 2. A second name of a private file of the board's user put in KSL.APP's place between the
# program's look at the name and its open (KSL_SWAP_AT_OPEN plays the race): refused on the
# file opened, and the private file stays as it was.
row2() {
  fresh_board
  node_saves $BOARD "" Dot
  printf 'secret\r\n' >private/profile
  chown $BOARD private/profile
  chmod 600 private/profile
  ln private/profile board/swap
  start_node $BOARD "" 022 LD_PRELOAD="$KILL_AT" KSL_SWAP_AT_OPEN=swap
  fill_form Eve
  e2e_keys Enter
  e2e_wait_row 23 "Hit <ESC> to Quit"
  [ "$(cat private/profile)" = $'secret\r' ] || e2e_fail "swapped second name: the private file changed"
  e2e_wait_row 25 "KSL.APP refused (error " 10
  hang_up
  echo "ok: 2. a name swapped between the look and the open is refused on the file opened"
}

# 3. KSL.APP made under umask 022 and 000: the board's user's alone; in a board's group
# directory, its group's too.
row3() {
  for mask in 022 000; do
    fresh_board
    start_node $BOARD "" $mask
    fill_form Fay
    e2e_keys Enter
    hang_up
    [ "$(stat -c %a board/KSL.APP)" = 600 ] || e2e_fail "umask $mask: KSL.APP is $(stat -c %a board/KSL.APP)"
    as_other cat board/KSL.APP >/dev/null 2>&1 && e2e_fail "umask $mask: another user reads KSL.APP"
    group_board
    start_node $BOARD grouped $mask
    fill_form Fay
    e2e_keys Enter
    hang_up
    [ "$(stat -c '%a %g' board/KSL.APP)" = "660 $GROUP" ] ||
      e2e_fail "group board, umask $mask: KSL.APP is $(stat -c '%a %g' board/KSL.APP)"
  done
  echo "ok: 3. KSL.APP is made private whatever the umask"

}

# 4. Two board users in a group directory: a report of the board's user's waits in a spool
# file; its adder is killed half-way through it; the second user saves; then the board's user.
# Before, the second user finished the report from the record but could not remove the spool
# file, and the board's user's next save added it again.
row4() {
  group_board
  # Made by the sysop for the group, as a board of two users has to have it before.
  as_board sh -c ': >board/KSL.APP && chmod 660 board/KSL.APP'
  node_saves $BOARD grouped Gus
  start_node $BOARD grouped 022
  fill_form Hal
  mv board/KSL.APP board/sent
  mkdir board/KSL.APP
  e2e_keys Enter
  e2e_wait_row 25 "KSL.APP refused (error 21): report kept in KSL.APP.spool-" 10
  hang_up
  rmdir board/KSL.APP
  mv board/sent board/KSL.APP
  start_node $BOARD grouped 022 LD_PRELOAD="$KILL_AT" KSL_KILL_AT=append
  fill_form Ida
  e2e_keys Enter
  [ "$(e2e_wait_exit 10)" = 137 ] || e2e_fail "killed at the append: exit code $(cat rc), $(cat stderr)"
  node_saves $OTHER grouped Jo
  node_saves $BOARD grouped Kim
  [ "$(stat -c %a board/KSL.APP)" = 660 ] || e2e_fail "group board: KSL.APP is $(stat -c %a board/KSL.APP)"
  expect_reports board/KSL.APP 5 "two users" "Gus Jo Hal Ida Kim "
  echo "ok: 4. a report of one board user's is added once, whichever user saves next"
}

# 5. A writer killed half-way through its report, then the sysop's routine work before the
# next save: a rotation, a copy and truncation, an edit that writes a new file, a truncation.
row5() {
  for work in "mv board/KSL.APP board/KSL.APP.1" \
    "cp board/KSL.APP board/KSL.APP.1 && : >board/KSL.APP" \
    "sed 's/^Handle          : Lu/Handle          : Lu/' board/KSL.APP >board/new && mv board/new board/KSL.APP && chown $BOARD board/KSL.APP" \
    ": >board/KSL.APP"; do
    fresh_board
    node_saves $BOARD "" Lu
    start_node $BOARD "" 022 LD_PRELOAD="$KILL_AT" KSL_KILL_AT=append
    fill_form Mo
    e2e_keys Enter
    [ "$(e2e_wait_exit 10)" = 137 ] || e2e_fail "$work: killed at the append: exit code $(cat rc)"
    sh -c "$work"
    node_saves $BOARD "" Ned
    case $work in
      mv*) expect_reports board/KSL.APP 2 "$work" "Mo Ned " ;;
      cp*|:*) expect_reports board/KSL.APP 2 "$work" "Mo Ned " ;;
      *) expect_reports board/KSL.APP 3 "$work" "Lu Mo Ned " ;;
    esac
    [ -z "$(ls board | grep KSL.APP.spool-)" ] || e2e_fail "$work: a spool file stayed"
  done
  echo "ok: 5. a killed writer's report is put whole into the file KSL.APP names at the next save"
}

# 6. A named pipe, a directory, a link, a second name of a private file and a read-only file,
# each planted as KSL.APP by the other user: the form starts, the report waits in a spool
# file, and the save after the name is mended adds it.
row6() {
  fresh_board
  as_other mkfifo board/KSL.APP
  planted_then_mended "planted pipe" 19
  fresh_board
  as_other mkdir board/KSL.APP
  planted_then_mended "planted directory" 21
  fresh_board
  printf 'secret\r\n' >private/secret
  as_other ln -s ../private/secret board/KSL.APP
  planted_then_mended "planted link" 13
  fresh_board
  printf 'secret\r\n' >private/profile
  chown $BOARD private/profile
  ln private/profile board/KSL.APP  # as another user may where protected_hardlinks is off
  planted_then_mended "planted second name" 31
  [ "$(cat private/profile)" = $'secret\r' ] || e2e_fail "planted second name: the private file changed"
  fresh_board
  as_other sh -c ': >board/KSL.APP && chmod 444 board/KSL.APP'
  planted_then_mended "planted read-only file" 13
  echo "ok: 6. no name planted by another user keeps a form from starting or loses its report"
}

# 7. 20,000 names of spool files planted by the other user: no directory is read while KSL.APP
# is locked (KSL_SCAN_LOG notes each one), and the report goes in.
row7() {
  fresh_board
  node_saves $BOARD "" Oz
  as_other /usr/bin/python3 -c 'import os
[os.close(os.open("board/KSL.APP.spool-%013d" % (1000000 + i), os.O_CREAT | os.O_WRONLY, 0o600)) for i in range(20000)]' ||
    e2e_fail "the other user could not plant spool names"
  [ "$(ls board | grep -c '^KSL.APP.spool-')" = 20000 ] || e2e_fail "planted spool names: $(ls board | wc -l) names"
  : >scans
  chmod 666 scans  # written by the board's user
  node_saves $BOARD "" Pam LD_PRELOAD="$KILL_AT" KSL_SCAN_LOG="$E2E_DIR/scans"
  [ ! -s scans ] || e2e_fail "planted spool names: $(head -3 scans)"
  expect_reports board/KSL.APP 2 "planted spool names" "Oz Pam "
  echo "ok: 7. planted names cost no directory scan under the lock"
}

# A board's group directory: the board's user owns it, its group may write it, no one else.
group_board() {
  fresh_board
  chown $BOARD:$GROUP board
  chmod 2770 board
}

# KSL_ROWS picks cases (as "2 5"), to see each one fail on its own against another kslapp.
for row in ${KSL_ROWS:-1 2 3 4 5 6 7}; do "row$row"; done
