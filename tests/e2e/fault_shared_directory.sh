# A board directory that others may write (mode 1777), with the board's kslapp running as its
# own user and another local user trying to turn KSL.APP's safety against it: a planted side
# file of an earlier version, a planted link, a device, a reader's lock; and the sysop putting
# a backup back after a kill. Two real users (setpriv), so this needs root; a writer killed at its append or
# before its spool file goes is played by a preloaded library (preload/kill_at.cpp).
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/lib_board.sh"

# 1. A record of an append planted beside the file by the other user, in the form that once
# cut the file to its end "before": each save would cut KSL.APP back to its own report. It is
# never read (the file system keeps extended attributes) and left alone.
fresh_board
board_saves Ann
board_saves Bob
board_saves Cy
planted=$(stat -c '%d %i' board/KSL.APP)
for before in 0 100; do
  as_other sh -c "printf '%s %s 999999999\n' '$planted' $before >board/.KSL.APP.end" ||
    e2e_fail "the other user could not plant a side file"
  board_saves "Dee$before"
done
expect_reports board/KSL.APP 5 "planted side file" "Ann Bob Cy Dee0 Dee100 "
[ "$(stat -c %u board/.KSL.APP.end)" = $OTHER ] || e2e_fail "planted side file: it was removed"
echo "ok: a side file planted by another user changes nothing and stays"

# 2. A link planted as KSL.APP by the other user, to a file of the board's user that the other
# may not write: not followed, and the form goes on; the report waits in a spool file, the
# bottom row says so, the sysop reads it on standard error. A link of the board's user's own
# is followed.
fresh_board
printf 'secret\r\n' >private/secret
chown $BOARD private/secret
chmod 600 private/secret
as_other ln -s ../private/secret board/KSL.APP || e2e_fail "the other user could not plant a link"
start_as_board
e2e_keys 2
e2e_keys -l Dot
e2e_wait_row 2 Dot
for i in $(seq 27); do e2e_keys Enter; done
e2e_wait_row 23 "Press <Return> to proceed"
e2e_keys Enter
e2e_wait_row 25 "KSL.APP refused (error 13): report kept in KSL.APP.spool-" 10
e2e_quit
grep -q "^kslapp: KSL.APP refused (a link of another user, not followed, error 13): report kept in KSL.APP.spool-" stderr ||
  e2e_fail "planted link: standard error: $(cat stderr)"
[ "$(cat private/secret)" = $'secret\r' ] || e2e_fail "planted link: the linked file changed"
rm board/KSL.APP
as_board ln -s ../private/shared.app board/KSL.APP
board_saves Eve
expect_reports private/shared.app 2 "own link" "Dot Eve "
echo "ok: a link planted by another user is refused without ending the form, the board's own link is followed"

# 3. A writer killed after its report reached the disk, before its spool file went; the sysop
# then puts back a backup of the file from before that report, with a line of their own at its
# end. The backup stays whole, and the report it lacks comes back after it, once.
fresh_board
board_saves Fay
cp board/KSL.APP backup
printf 'sent to KsL on 24 Dec\r\n' >>backup
start_as_board LD_PRELOAD="$KILL_AT" KSL_KILL_AT=unspool
e2e_keys 2
e2e_keys -l Gus
e2e_wait_row 2 Gus
for i in $(seq 27); do e2e_keys Enter; done
e2e_wait_row 23 "Press <Return> to proceed"
e2e_keys Enter
[ "$(e2e_wait_exit 10)" = 137 ] || e2e_fail "killed before the spool file went: exit code $(cat rc)"
expect_reports board/KSL.APP 2 "killed before the spool file went" "Fay Gus "
cp backup board/KSL.APP  # cp keeps the file in place
board_saves Hal
size=$(stat -c %s backup)
head -c "$size" board/KSL.APP | cmp -s - backup || e2e_fail "restored backup: it was cut"
tail -c +$((size + 1)) board/KSL.APP >after
expect_reports after 2 "restored backup" "Gus Hal "
echo "ok: a restored backup stays whole and loses no confirmed report"

# 4. A writer killed half-way through its append: the next save finishes its report first.
fresh_board
board_saves Ida
start_as_board LD_PRELOAD="$KILL_AT" KSL_KILL_AT=append
e2e_keys 2
e2e_keys -l Jo
e2e_wait_row 2 Jo
for i in $(seq 27); do e2e_keys Enter; done
e2e_wait_row 23 "Press <Return> to proceed"
e2e_keys Enter
[ "$(e2e_wait_exit 10)" = 137 ] || e2e_fail "killed at the append: exit code $(cat rc)"
board_saves Kim
expect_reports board/KSL.APP 3 "killed at the append" "Ida Jo Kim "
echo "ok: a report cut by a kill at its append is finished by the next save"

# 5. A device named KSL.APP, directly or through the board's own link: an input/output error
# when the form starts, never a report swallowed.
fresh_board
as_board ln -s /dev/null board/KSL.APP
board_refused 19 "kslapp: KSL.APP: a character device, not a regular file (error 19)" "link to /dev/null"
rm board/KSL.APP
mknod board/KSL.APP c 1 3
board_refused 19 "kslapp: KSL.APP: a character device, not a regular file (error 19)" "null device"
echo "ok: devices named KSL.APP are input/output errors"

# 6. The other user, who may only read KSL.APP, holds a shared lock on it: the confirmed report
# waits in a spool file of the board's user, and the next save adds it. A spool file that the
# other user plants is never added and stays. (The lock is waited for 3 s, not 30: the whole
# wait is fault_held_lock's.)
fresh_board
board_saves Lu
chmod 644 board/KSL.APP
setpriv --reuid=$OTHER --regid=$OTHER --clear-groups bash -c 'exec 9<board/KSL.APP && flock -s 9 && exec sleep 1000' &
holder=$!
for i in $(seq 100); do (exec 9<board/KSL.APP && flock -n 9) || break; sleep 0.02; done
E2E_ARGS="--lock-wait 3" start_as_board
e2e_keys 2
e2e_keys -l Mo
e2e_wait_row 2 Mo
for i in $(seq 27); do e2e_keys Enter; done
e2e_wait_row 23 "Press <Return> to proceed"
e2e_keys Enter
e2e_wait_row 25 "Waiting for KSL.APP, which another program has locked..." 5
e2e_wait_row 25 "Still locked: report kept in KSL.APP.spool-" 15
spools=(board/KSL.APP.spool-*)
[ ${#spools[@]} = 1 ] && [ "$(stat -c '%u %a' "${spools[0]}")" = "$BOARD 600" ] ||
  e2e_fail "reader's lock: spool files: $(ls -ln board)"
e2e_hang_up
stop_holder
python3 - <<'PY'
report = b"Handle          : Forged\r\n"
hash = 0xcbf29ce484222325
for byte in report:
    hash = ((hash ^ byte) * 0x100000001b3) % (1 << 64)
with open("board/KSL.APP.spool-0000000000001", "wb") as spool:
    spool.write(b"kslapp-spool %d %d\n" % (len(report), hash) + report)
PY
chown $OTHER:$OTHER board/KSL.APP.spool-0000000000001
board_saves Ned
expect_reports board/KSL.APP 3 "reader's lock" "Lu Mo Ned "
[ -f board/KSL.APP.spool-0000000000001 ] || e2e_fail "reader's lock: the planted spool file was removed"
[ ! -f "${spools[0]}" ] || e2e_fail "reader's lock: the spool file stayed after it was added"
echo "ok: a reader's lock delays a report but cannot lose it; a planted spool file is not added"

