# Control codes typed into a field (Ctrl-A to Ctrl-_, Tab, Ctrl-N and Ctrl-O among them; not
# Ctrl-G, which the console rings as the bell instead of writing it) on a
# code page 437 caller's terminal, in libvterm: none goes out as a raw byte, each is drawn as a
# stand-in of a similar look and the cursor does not drift; on a CTerm (SyncTERM) terminal,
# which says in its device attributes that it shows them, the real glyphs go out for all the
# codes it does not obey.
source "$(dirname "$0")/lib.sh" "$1"
e2e_need_vterm
vterm=$E2E_VTERM

today=$(e2e_date_stamp)
first='\x01\x02\x03\x04\x05\x06\x09\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19'
second='\x1a\x1c\x1d\x1e\x1fx'

script() {  # FIRST SECOND: what fields 1 and 2 show
  cat <<EOF
wait 25 ══( P
keys x
wait 4 Apply as ANSi-artist
keys 2
wait 2 Coder Application Form
keys $first\r$second\r
image $E2E_SCREENS/coder_form.bin
put 2 70 - $today
put 2 16 07 $1
put 3 16 07 $2
cursor 4 16
check fields
EOF
}

mkdir plain cterm
script "öÖv■&^oσ+ƒ*><|!πS▄|^v" "»└-^vx" >plain.script
"$vterm" --cp437 plain "$KSLAPP" <plain.script || e2e_fail "stand-ins: $(head -5 plain/*.diff 2>/dev/null)"
# Nothing below 20h goes out but ESC, CR, LF and BS (cursor moves) and BEL; no DEL.
LC_ALL=C grep -q $'[\x01-\x06\x09\x0b\x0c\x0e-\x1a\x1c-\x1f\x7f]' plain/raw && e2e_fail "a raw control byte went out"

script "☺☻♥♦♣♠o♂♀♫☼►◄↕‼¶§▬↨↑↓" "→∟↔▲▼x" >cterm.script
"$vterm" --cterm cterm "$KSLAPP" <cterm.script || e2e_fail "CTerm glyphs: $(head -5 cterm/*.diff 2>/dev/null)"
grep -qxF 'ESC[c' cterm/sequences || e2e_fail "device attributes not asked for"
echo ok
