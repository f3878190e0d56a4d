# An answer typed into a long field of one form, shown in a shorter field of a later form, is
# kept whole: while it is edited the field shows its end, once left its beginning, the form
# around it stays as drawn, Backspace erases from the answer's end (the field stays full and
# refuses typed keys until the answer is shorter than the field), and the report holds the
# answer as it stands.
source "$(dirname "$0")/lib.sh" "$1"

enter() { e2e_keys -N "$1" Enter; }

e2e_start
e2e_wait_row 25 "Press a tiny key"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"

# The Coder's field 8 takes 18 characters.
e2e_keys 2
e2e_wait_row 2 "KsL Coder Application Form"
enter 7
e2e_keys -l "eighteen years now"
enter 20
e2e_save_form

# The DistSite's field 8 has 8 cells (columns 30-37), then the divider and "Name" of field 17.
e2e_keys 4
e2e_wait_row 2 "DistSite Application Form"
row10=$(e2e_row 10)
enter 7
expect_row10() {
  local i
  for i in $(seq 100); do [ "$(e2e_row 10)" = "${row10:0:29}$1${row10:37}" ] && return 0; sleep 0.05; done
  e2e_fail "row 10 is '$(e2e_row 10)', not with '$1' in field 8"
}
expect_row10 "ears now"
e2e_wait_cursor "38 10"
e2e_keys BSpace
expect_row10 "years no"
e2e_keys -l "s"  # still full: refused
e2e_keys -N 10 BSpace
e2e_wait_cursor "37 10"
expect_row10 "Eightee "
e2e_keys -l "s"
e2e_wait_cursor "38 10"
expect_row10 "Eightees"
enter 20
e2e_save_form

# The request's field 21 takes 38 characters; its one-cell fields 8-10 show the earlier ones'
# last characters.
e2e_keys 5
e2e_wait_row 2 "KsL ANSi Request Form"
enter 7
e2e_wait_row 10 "Logo (Y/N) : s "
enter 13
e2e_keys -l "money, source code, art and uploads..."
enter 5
e2e_save_form

# The artist's field 21 has 22 cells (columns 57-78); the frame and row 16 stay as drawn.
e2e_keys 1
e2e_wait_row 2 "KsL ANSi Application Form"
row15=$(e2e_row 15)
row16=$(e2e_row 16)
paying="Money, source code, art and uploads..."
enter 20
e2e_wait_cursor "79 15"
[ "$(e2e_row 15)" = "${row15:0:56}${paying: -22}${row15:78}" ] || e2e_fail "row 15 is '$(e2e_row 15)'"
[ "$(e2e_row 16)" = "$row16" ] || e2e_fail "row 16 is '$(e2e_row 16)'"
e2e_keys BSpace BSpace
e2e_wait_row 15 "${paying:14:22}"
e2e_wait_cursor "79 15"
enter 1
e2e_wait_row 15 "${paying:0:22}"
[ "$(e2e_row 15)" = "${row15:0:56}${paying:0:22}${row15:78}" ] || e2e_fail "row 15 left is '$(e2e_row 15)'"
enter 6
e2e_save_form

e2e_hang_up
# Line $2 of the report that starts on line $1 of KSL.APP (the request's report has 41 lines).
report() { sed -n "$(($1 + $2 - 1))p" KSL.APP | tr -d '\r'; }
[ "$(report 1 13)" = "Years Coding    : Eighteen years now" ] || e2e_fail "Coder: '$(report 1 13)'"
[ "$(report 87 33)" = "Way of paying   : Money, source code, art and uploads..." ] || e2e_fail "request: '$(report 87 33)'"
[ "$(report 44 13)" = "Years BBS'ing   : Eightees" ] || e2e_fail "DistSite: '$(report 44 13)'"
[ "$(report 87 13)" = "Logo (Y/N)      : Eightees" ] || e2e_fail "request: '$(report 87 13)'"
[ "$(report 128 33)" = "Logo's Drawn    : Money, source code, art and uploads." ] || e2e_fail "artist: '$(report 128 33)'"
echo "ok"
