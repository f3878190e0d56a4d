# On a file system that keeps no extended attributes (ramfs), as on any other: a writer killed
# after its report was spooled, before its first byte or half-way through its append, has its
# report put whole into KSL.APP by the next save, and a writer killed as it removes a spool
# file whose report it added leaves no second copy of it. Nothing of kslapp's stays beside the
# file. Mounting the file system needs root; where it is refused the test is skipped.
source "$(dirname "$0")/lib.sh" "$1"
[ "$(id -u)" = 0 ] || { echo "skipped: mounting a file system needs root"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 1; }
cp "$E2E_HELPERS/kill_at.so" "$E2E_HELPERS/fault_app_check" .
KILL_AT="$E2E_DIR/kill_at.so"
mkdir fs
mount -t ramfs -o mode=0755 ramfs fs 2>mount.err || { echo "skipped: no ramfs here: $(cat mount.err)"; exit 77; }
trap 'e2e_again; umount "$E2E_DIR/fs"; e2e_cleanup' EXIT
touch fs/probe
python3 -c 'import os; os.setxattr("fs/probe", "user.probe", b"1")' 2>/dev/null &&
  { echo "skipped: this ramfs keeps user extended attributes"; exit 77; }
rm fs/probe

# kslapp in fs/, with these environment variables, at the confirmation window of form 2 with
# the handle $1 (capitalised).
confirming_in_fs() {
  local handle=$1
  shift
  e2e_again
  rm -f fs/pid stderr
  E2E_PRELUDE='ln -sf fs/pid pid; sh() { (cd fs && exec sh "$@"); }' e2e_start "$@"
  e2e_wait_row 25 "Press a tiny key"
  e2e_keys x
  e2e_wait_row 4 "Apply as ANSi-artist"
  e2e_keys 2
  e2e_keys -l "$handle"
  e2e_wait_row 2 "$handle"
  e2e_keys -N 27 Enter
  e2e_wait_row 23 "Press <Return> to proceed"
}
saves_in_fs() {
  confirming_in_fs "$@"
  e2e_save_form
  e2e_hang_up
}
killed_in_fs() { # $1 handle, $2 the step it is killed at
  confirming_in_fs "$1" LD_PRELOAD="$KILL_AT" KSL_KILL_AT="$2"
  e2e_keys Enter
  [ "$(e2e_wait_exit 10)" = 137 ] || e2e_fail "killed at $2: exit code $(cat rc), $(cat stderr)"
}

handles() { grep -a '^Handle          : ' "$1" | tr -d '\r' | sed 's/^Handle          : //' | tr '\n' ' '; }
expect_reports() { # $1 what, $2 the handles in order
  local found
  found=$(./fault_app_check fs/KSL.APP) || e2e_fail "$1: $found"
  [ "$(handles fs/KSL.APP)" = "$2" ] || e2e_fail "$1: KSL.APP holds $(handles fs/KSL.APP), not $2"
}

saves_in_fs Ann
for step in write append; do
  handle=$([ $step = write ] && echo Bob || echo Cy)
  before=$(stat -c %s fs/KSL.APP)
  killed_in_fs $handle $step
  spools=(fs/KSL.APP.spool-*)
  [ ${#spools[@]} = 1 ] && [ "$(stat -c '%u %a' "${spools[0]}")" = "0 600" ] ||
    e2e_fail "killed at $step: no spool file: $(ls -la fs)"
  [ $step = append ] || [ "$(stat -c %s fs/KSL.APP)" = "$before" ] || e2e_fail "killed at $step: KSL.APP grew"
  saves_in_fs "${handle}2"
  [ ! -e "${spools[0]}" ] || e2e_fail "killed at $step: the spool file stayed"
done
expect_reports "writers killed at their append" "Ann Bob Bob2 Cy Cy2 "
[ "$(ls fs | grep -vx pid)" = KSL.APP ] || e2e_fail "files left beside KSL.APP: $(ls -la fs)"
echo "ok: on a file system without extended attributes a killed writer's report is put in whole"

# A report kept in a spool file (the name KSL.APP taken by a directory at the save), added by
# a writer killed as it removes the spool file: the next save finds it added and removes it,
# and adds the killed writer's own report, which waits in its spool file.
confirming_in_fs Dee
mv fs/KSL.APP fs/sent
mkdir fs/KSL.APP
e2e_keys Enter
e2e_wait_row 25 "KSL.APP refused (error 21): report kept in KSL.APP.spool-"
e2e_hang_up
rmdir fs/KSL.APP
mv fs/sent fs/KSL.APP
spools=(fs/KSL.APP.spool-*)
[ ${#spools[@]} = 1 ] || e2e_fail "no spool file: $(ls -la fs)"
killed_in_fs Eve unspool
[ -e "${spools[0]}" ] || e2e_fail "killed at the spool file's removal: it went all the same"
saves_in_fs Fay
expect_reports "killed at a spool file's removal" "Ann Bob Bob2 Cy Cy2 Dee Eve Fay "
[ "$(ls fs | grep -vx pid)" = KSL.APP ] || e2e_fail "killed at the spool file's removal: files stayed: $(ls -la fs)"
echo "ok: a spooled report whose writer was killed at the spool file's removal is in once"
