# The screens in a second real terminal, libvterm: the intro with its key prompt, the menu, the
# coder form dated and with a typed handle, the confirmation window and the menu again, each
# compared cell for cell (character and colour, cursor) with the stored images and the texts
# drawn over them; once as a UTF-8 terminal, once as a code page 437 caller.
source "$(dirname "$0")/lib.sh" "$1"
e2e_need_vterm
vterm=$E2E_VTERM

today=$(e2e_date_stamp)

# A field's text in its colours: dark grey lower-case vowels and odd digits, cyan capitals,
# light grey the rest.
field_text() {  # ROW COL TEXT
  local row=$1 col=$2 text=$3 i c attr
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case "$c" in
      [aeiou13579]) attr=08 ;;
      [A-Z]) attr=03 ;;
      *) attr=07 ;;
    esac
    echo "put $row $((col + i)) $attr $c"
  done
}

frame() {  # TOP BOTTOM ATTR: a single-line frame across the screen
  local line
  line=$(printf '─%.0s' $(seq 78))
  echo "box $1 1 $2 80 $3"
  echo "put $1 1 $3 ┌${line}┐"
  echo "put $2 1 $3 └${line}┘"
  local row
  for ((row = $1 + 1; row < $2; row++)); do
    echo "put $row 1 $3 │"
    echo "put $row 80 $3 │"
  done
}

script() {
  cat <<EOF
wait 25 Press a tiny key
image $E2E_SCREENS/intro.bin
put 25 20 07 ══( P
put 25 25 08 ress a tiny key on your keyboar
put 25 56 07 d )══
cursor hidden
check intro

keys x
wait 4 Apply as ANSi-artist
image $E2E_SCREENS/menu.bin
$POINTER
check menu

keys 2
wait 2 Coder Application Form
image $E2E_SCREENS/coder_form.bin
put 2 70 - $today
cursor 2 16
check form

keys KsL trial 1994\r
$(field_text 2 16 "KsL trial 1994")
cursor 3 16
check form with a handle

keys $(printf '\\r%.0s' $(seq 26))
wait 23 Press <Return> to proceed
$(frame 18 24 05)
put 19 3 0E H
put 19 4 03 ey you,
put 21 3 0E I
put 21 4 07 nformation will be saved in a .APP, file are you sure everything is correct
put 23 13 0E P
put 23 14 08 ress <Return> to proceed, or press <ESC> to go back...
cursor hidden
check confirmation

keys \r
wait 4 Apply as ANSi-artist
image $E2E_SCREENS/menu.bin
$POINTER
cursor hidden
check menu after the form

keys \e
end 0
EOF
}

# The mouse pointer shows in the menu where there is a mouse: on the UTF-8 terminal, which
# reports one, at the cell the menu puts it on.
mkdir utf8 cp437
POINTER="pointer 4 52" script >utf8.script
POINTER="" script >cp437.script
"$vterm" utf8 "$KSLAPP" <utf8.script || e2e_fail "UTF-8 terminal: $(cat utf8/*.diff 2>/dev/null | head -5)"
grep -qx 'ESC\[?1049h' utf8/sequences || e2e_fail "no alternate screen in libvterm"
"$vterm" --cp437 cp437 "$KSLAPP" <cp437.script || e2e_fail "code page 437 caller: $(cat cp437/*.diff 2>/dev/null | head -5)"
LC_ALL=C grep -q $'\xE2\x95' cp437/raw && e2e_fail "UTF-8 sent to the code page 437 caller"
# The first screen is cleared once, on the alternate screen and on the caller's only one.
clears_before_prompt() {  # $1: the raw output, $2: the intro prompt's first bytes
  local at
  at=$(LC_ALL=C grep -aboF "$2" "$1" | head -1 | cut -d: -f1)
  [ -n "$at" ] || e2e_fail "no intro prompt in $1"
  head -c "$at" "$1" | LC_ALL=C grep -aoF $'\e[2J' | wc -l
}
for run in utf8:$'\xE2\x95\x90\xE2\x95\x90(' cp437:$'\xCD\xCD('; do
  clears=$(clears_before_prompt "${run%%:*}/raw" "${run#*:}")
  [ "$clears" = 1 ] || e2e_fail "${run%%:*}: the first screen cleared $clears times"
done
grep -c . KSL.APP >/dev/null || e2e_fail "no KSL.APP"
[ "$(grep -c 'Handle          : KsL trial 1994' KSL.APP)" = 2 ] || e2e_fail "KSL.APP lacks the two reports"
echo ok
