# A window resized twice in quick succession, in libvterm (which passes each size on to the
# program at once): the program draws each size as it comes, with nothing typed, in the intro,
# the menu, a field, the confirmation window, the notice of a terminal too small, the wait for
# the lock of KSL.APP and the closing texts. Each resize waits for the program to write (see
# vterm_terminal's "resize"). On its alternate screen libvterm shrinks a screen by cutting its
# bottom row off, which is where the intro's prompt and the lock's note would be lost; on the
# primary screen, under the closing texts, by scrolling it up a row.
source "$(dirname "$0")/lib.sh" "$1"
e2e_need_vterm
command -v flock >/dev/null || e2e_fail "flock (util-linux) is not installed"

# Down to 80 x 24 and back twice, each resize as soon as the program has written after the last
# one: row $1 shows $2 at 80 x 24 each time.
twice_24() {
  local n
  for n in 1 2; do
    echo "resize 24 80"
    echo "wait $1 $2"
    echo "resize 25 80"
  done
}

intro_image() {
  cat <<EOF
image $E2E_SCREENS/intro.bin
put 25 20 07 ══( P
put 25 25 08 ress a tiny key on your keyboar
put 25 56 07 d )══
cursor hidden
EOF
}

script() {
  cat <<EOF
wait 25 Press a tiny key
$(twice_24 24 "Press a tiny key")
$(intro_image)
check intro after the resizes
resize 20 60
wait 1 Please make this terminal at least 80 x 22
resize 25 80
check intro after the notice

keys x
wait 4 Apply as ANSi-artist
$(twice_24 23 "Hit <ESC> to Quit")
image $E2E_SCREENS/menu.bin
pointer 4 52
cursor hidden
check menu after the resizes
resize 20 60
wait 1 Please make this terminal at least 80 x 22
resize 25 80
check menu after the notice

keys 2
wait 2 Coder Application Form
$(twice_24 2 "Coder Application Form")
keys KsL trial 1994\r
wait 2 KsL trial 1994
keys $(printf '\\r%.0s' $(seq 26))
wait 23 Press <Return> to proceed
$(twice_24 23 "Press <Return> to proceed")

keys \r
wait 25 Waiting for KSL.APP
$(twice_24 24 "Waiting for KSL.APP")
wait 25 Waiting for KSL.APP
resize 20 60
wait 1 Please make this terminal at least 80 x 22
resize 25 80
wait 25 Waiting for KSL.APP
mark waited
wait 4 Apply as ANSi-artist

keys \e
wait 10 ART BY :
resize 24 80
wait 10 ART BY :
resize 25 80
resize 24 80
wait 10 ART BY :
end 0
EOF
}

# Another program holds the lock of KSL.APP until the script has resized during the wait.
(exec 9>>KSL.APP && flock 9 && exec sleep 1000) &
holder=$!
trap 'kill "$holder" 2>/dev/null; e2e_cleanup' EXIT
for i in $(seq 100); do flock -n KSL.APP true || break; sleep 0.02; done
mkdir run
script >run.script
"$E2E_VTERM" run "$KSLAPP" <run.script &
terminal=$!
for i in $(seq 500); do [ -e run/waited ] || ! kill -0 "$terminal" 2>/dev/null && break; sleep 0.02; done
kill "$holder"
wait "$terminal" || e2e_fail "$(cat run/*.diff 2>/dev/null | head -5; cat run/failed.screen 2>/dev/null)"
grep -q 'Handle          : KsL trial 1994' KSL.APP || e2e_fail "the report was not saved after the wait"
echo ok
