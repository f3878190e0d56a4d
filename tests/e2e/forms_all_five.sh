# All five forms in one run, one of them started by a mouse click: every field typed, kept or
# retyped, a word wrap in the last words of each, confirmed; after each the menu is back, and
# at the end KSL.APP holds exactly the five reports of expected/forms_all_five.app.
EXPECTED=$(realpath "$(dirname "$0")/expected/forms_all_five.app")
source "$(dirname "$0")/lib.sh" "$1"

type_text() { e2e_keys -l -- "$1"; }               # literal: "Enter" is text, not a key
field() { type_text "$1"; e2e_keys Enter; }        # type into the field, go to the next one
keep() { e2e_keys -N "$1" Enter; }                 # leave that many fields as they are
erase() { e2e_keys -N "$1" BSpace; }
esc() { e2e_keys Escape; sleep 0.3; }              # a lone Esc needs its pause to be one

# Title on row 2 with today's date in the month, day and year cells starting at column $2.
expect_form() {
  local title=$1 col=$2 row
  e2e_wait_row 2 "$title"
  local stamp
  stamp=$(e2e_date_stamp)
  row=$(e2e_row 2)
  [ "${row:$((col - 1)):9}" = "$stamp" ] || e2e_fail "date stamp '${row:$((col - 1)):9}', not '$stamp'"
}

confirm() {
  e2e_wait_row 23 "Press <Return> to proceed, or press <ESC> to go back..."
  e2e_keys Enter
}

# The menu as it first came up, whole, with the cursor hidden.
expect_menu() {
  e2e_wait_row 4 "[1] Apply as ANSi-artist"
  e2e_wait_row 23 "Hit <ESC> to Quit"
  local i
  for i in $(seq 40); do [ "$(e2e_screen)" = "$MENU" ] && break; sleep 0.05; done
  [ "$(e2e_screen)" = "$MENU" ] || e2e_fail "$1: the screen is not the menu"
  [ "$(e2e_tmux display -p '#{cursor_flag}')" = 0 ] || e2e_fail "$1: cursor shown in the menu"
}

e2e_start
e2e_wait_row 25 "══( Press a tiny key on your keyboard )══"
e2e_keys x
e2e_wait_row 23 "Hit <ESC> to Quit"
MENU=$(e2e_screen)
expect_menu "start"

# Form 1 by key: every field typed into the empty record.
e2e_keys 1
expect_form "KsL ANSi Application Form - " 69
field "nightowl"
field "john smith"
field "19"
field "+49 30 1234567"
field "germany"
field "28800"
field "486dx2-66"
field "6 years"
field "shading"
field "fonts"
field "Dreamland BBS +49-30-1111 Bob"
field "Outer Limits +1-212-555 Sue"
field "Mystic Sky +44-20-777 Al"
field "KsL artist since 1994"
field "ACiD member, two years"
field "iCE trial"
field "Nightowl's Nest"
field "+49-30-9999"
field "Enter"
field "42"
field "12"
field "30"
field "about 100"
field "greetings to the whole KeSTReL staff, I would love to draw for the group and then more of it"
field "third line."
keep 1
confirm
expect_menu "after the ANSi artist form"

# Form 2 by a click on "[2] Apply as Coder" (press and release in one write): starts with the
# answers of form 1.
e2e_bytes 1b 5b 3c 30 3b 36 30 3b 35 4d 1b 5b 3c 30 3b 36 30 3b 35 6d
expect_form "KsL Coder Application Form - " 70
field "2"
erase 5; field "doe"
erase 2; field "20"
keep 2
erase 5; field "14400"
keep 1
erase 7; field "3 years"
erase 7; field "assembler"
erase 5; field "pascal"
keep 3
erase 21; field "KsL coder since 1995"
keep 6
erase 2; field "4"
erase 2; field "1"
erase 9; field "tools"
erase 72; field "coding is my life and I spent many nights on a tiny intro for you, hope you like it a lot"
keep 2
confirm
expect_menu "after the coder form"

# Form 3: line 3 wraps into line 4; Esc in the confirmation goes back to field 1 with every
# answer kept, and Enter through all 27 fields reaches the confirmation again.
e2e_keys 3
expect_form "VGArtist Application Form  - " 70
keep 8
erase 9; field "raytracing"
keep 12
erase 1; field "25"
erase 5; field "640x480"
keep 2
erase 11; field "the third line now runs over the edge of the screen so the last few words move down"
e2e_wait_row 23 "Press <Return> to proceed"
esc
e2e_wait_cursor "25 2"
e2e_row 23 | grep -qF "Press <Return>" && e2e_fail "confirmation still shown after Esc"
keep 27
confirm
expect_menu "after the VGA artist form"

# Form 4: the eight-cell field 9 holds the ten characters of "Raytracing": shown from its end
# while it is edited and from its beginning once it is left, nothing drawn past the field, and
# saved whole; line 4 typed full plus one character: the last line has nowhere to wrap to, so
# that one is refused and the line kept whole, and Enter goes on to the confirmation.
e2e_keys 4
expect_form "DistSite Application Form  - " 70
keep 7
erase 7; field "5"
e2e_wait_row 11 "ytracing"
e2e_row_has 11 "Raytracing" && e2e_fail "field 9 drawn past its 8 cells: $(e2e_row 11)"
keep 1
e2e_wait_row 11 "Raytraci"
e2e_row_has 11 "Raytracin" && e2e_fail "field 9 left: drawn past its 8 cells: $(e2e_row 11)"
erase 6; field "3"
keep 6
erase 15; field "owl hollow"
keep 3
erase 1; field "KsL"
erase 2; field "ACiD, iCE"
erase 7; field "fidonet"
keep 3
erase 9; type_text "this fourth line is typed until it is full and the last word is lost forever!"
e2e_wait_row 23 "lost forever"
e2e_keys Enter
confirm
expect_menu "after the DistSite form"

# Form 5: Esc on field 1 stays there; one-cell answers, of which field 9 keeps "Raytracing";
# Enter on field 21 leads to line 1 and Esc there back to field 21 (column 41, row 17).
e2e_keys 5
expect_form "KsL ANSi Request Form     - " 69
esc
e2e_wait_cursor "25 2"
erase 9; field "owl"
keep 6
erase 1; field "y"
keep 1
erase 1; field "y"
keep 10
erase 3; field "money and source code"
e2e_wait_cursor "74 20"
esc
e2e_wait_cursor "62 17"
e2e_keys Enter
e2e_wait_cursor "74 20"
field "; bye now"
keep 2
confirm
expect_menu "after the ANSi request form"

e2e_hang_up
[ -f KSL.APP ] || e2e_fail "no KSL.APP"
if ! cmp -s KSL.APP "$EXPECTED"; then
  diff <(iconv -f CP437 -t UTF-8 "$EXPECTED") <(iconv -f CP437 -t UTF-8 KSL.APP) | cat -A | head -40
  e2e_fail "KSL.APP differs from $EXPECTED"
fi
echo "ok: five reports, $(wc -c <KSL.APP) bytes"
