# Every character typed as UTF-8 is kept as its code page 437 code, in libvterm: the glyphs of
# control codes (a♥b☺c⌂d§e¶f) as their codes, and what code page 437 lacks (€, an emoji, ø) or
# would press a key (◘ is Backspace, ♪ Enter, ← Esc) refused with the bell. Two kinds of caller
# of a code page 437 session (a board converts the door's output for a UTF-8 caller, and passes
# the caller's input on as it is): a UTF-8 caller, whose characters are read as in a UTF-8
# session, and a code page 437 caller, whose bytes stay what they are, a box-drawing byte typed
# alone (═ is CDh, which could lead a UTF-8 character) among them.
source "$(dirname "$0")/lib.sh" "$1"
e2e_need_vterm
vterm=$E2E_VTERM

script() {  # FIELD-KEYS [WAIT-TEXT MORE-KEYS]: typed into the coder form's handle
  cat <<END
wait 25 ( P
keys x
wait 4 Apply as ANSi-artist
keys 2
wait 2 Coder Application Form
keys $1
END
  [ -n "${2:-}" ] && printf 'wait 2 %s\nkeys %s\nwait 2 %s\n' "$2" "$3" "$2${4:-}"
  cat <<END
keys $(printf '\\r%.0s' $(seq 27))
wait 23 Press <Return> to proceed
keys \r
wait 4 Apply as ANSi-artist
hangup 129
END
}

# The bells in the output, the cursor colour's OSC (which ends in BEL) left out.
bells() { python3 -c 'import re,sys; print(re.sub(rb"\x1b\][^\x07]*\x07", b"", open(sys.argv[1], "rb").read()).count(b"\x07"))' "$1"; }

handle() {  # DIR: the handle's bytes in KSL.APP, in hex
  grep -a '^Handle          : ' "$1/KSL.APP" | tail -1 | cut -c19- | tr -d '\r\n' | od -An -tx1 | tr -s ' \n' ' '
}

run() {  # DIR OPTIONS...: one run in DIR, KSL.APP there
  local dir=$1
  shift
  mkdir "$dir"
  (cd "$dir" && "$vterm" "$@" . "$KSLAPP" <../"$dir".script) || e2e_fail "$dir: $(cat "$dir"/*.diff "$dir"/stderr 2>/dev/null | head -5)"
}

# A UTF-8 terminal: a♥b◘☺c€⌂d§😀e¶f♪ø (the first letter is up-cased, as typed).
script 'a\xe2\x99\xa5b\xe2\x97\x98\xe2\x98\xbac\xe2\x82\xac\xe2\x8c\x82d\xc2\xa7\xf0\x9f\x98\x80e\xc2\xb6f\xe2\x99\xaa\xc3\xb8' >utf8.script
run utf8
got=$(handle utf8)
[ "$got" = " 41 03 62 01 63 7f 64 15 65 14 66 " ] || e2e_fail "UTF-8 terminal: the handle is$got"
[ "$(bells utf8/raw)" -ge 1 ] || e2e_fail "UTF-8 terminal: no bell for the refused characters"

# A UTF-8 caller of a code page 437 session: ë€ßα♥ (the board passes the bytes on as they are).
script '\xc3\xab\xe2\x82\xac\xc3\x9f\xce\xb1\xe2\x99\xa5' >caller_utf8.script
run caller_utf8 --cp437
got=$(handle caller_utf8)
[ "$got" = " 89 e1 e0 03 " ] || e2e_fail "UTF-8 caller: the handle is$got"
[ "$(bells caller_utf8/raw)" -ge 1 ] || e2e_fail "UTF-8 caller: no bell for the euro sign"

# A code page 437 caller: é█╔z, then ═ alone (CDh, a byte that could lead a UTF-8 character).
script '\x82\xdb\xc9z' '╔z' '\xcd' '═' >caller_cp437.script
run caller_cp437 --cp437
got=$(handle caller_cp437)
[ "$got" = " 82 db c9 7a cd " ] || e2e_fail "code page 437 caller: the handle is$got"
[ "$(bells caller_cp437/raw)" = 0 ] || e2e_fail "code page 437 caller: a bell"
echo ok
