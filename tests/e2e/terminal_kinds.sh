# What each kind of terminal is sent, in libvterm under different TERM names: the alternate
# screen, mouse reporting and cursor shapes only where terminfo says the terminal has them (a
# terminal terminfo does not know, but that answers, is taken for an xterm-like one); and no
# start at all, with a message on standard error and exit code 3, where the cursor cannot be
# placed: TERM=dumb, or a terminal that does not answer (not even late) under a TERM terminfo
# does not know.
source "$(dirname "$0")/lib.sh" "$1"
e2e_need_vterm
vterm=$E2E_VTERM

# Through the intro, the menu and the coder form (where the cursor shows) and out again.
cat >run.script <<'EOF'
wait 25 ══( P
keys x
wait 4 Apply as ANSi-artist
keys 2
wait 2 Coder Application Form
keys \r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r
wait 21 nformation will be saved
keys \r
wait 4 Apply as ANSi-artist
keys \e
end 0
EOF

has() { grep -qxF -- "$2" "$1/sequences"; }

# TERM, then whether it gets the alternate screen, mouse reporting and cursor shapes. The runs
# go side by side, each in a terminal of its own (each one's closing takes 7 s).
kinds='xterm-256color yes yes yes
screen yes yes no
tmux-256color yes yes yes
rxvt-unicode-256color yes yes no
linux no yes no
vt100 no no no
vt220 no no no
no-such-terminal yes yes yes'
while read -r name _; do
  mkdir "run-$name"
  { "$vterm" --term "$name" "run-$name" "$KSLAPP" <run.script; echo $? >"run-$name/passed"; } &
done <<<"$kinds"
wait
while read -r name alternate mouse shapes; do
  dir="run-$name"
  [ "$(cat "$dir/passed")" = 0 ] || e2e_fail "TERM=$name: the run failed: $(cat "$dir"/*.diff "$dir/stderr" 2>/dev/null)"
  for pair in "alternate:ESC[?1049h" "mouse:ESC[?1000h" "shapes:ESC[3 q"; do
    key=${pair%%:*}
    want=${!key}
    if has "$dir" "${pair#*:}"; then got=yes; else got=no; fi
    [ "$got" = "$want" ] || e2e_fail "TERM=$name: $key sent: $got, expected $want"
  done
  # What is turned off at the end is what was turned on.
  has "$dir" "ESC[?1049l" && [ "$alternate" = no ] && e2e_fail "TERM=$name: alternate screen left"
  has "$dir" "ESC[0 q" && [ "$shapes" = no ] && e2e_fail "TERM=$name: cursor shape reset"
  has "$dir" "ESC[?1000l" && [ "$mouse" = no ] && e2e_fail "TERM=$name: mouse reporting turned off"
done <<<"$kinds"

# A VT100 knows no SGR 22, 24, 25 or 27, which would leave bold or underline on for good: its
# attributes end by a reset.
grep -E '^ESC\[([0-9;]*;)?(22|24|25|27)(;[0-9;]*)?m$' run-vt100/sequences &&
  e2e_fail "TERM=vt100 got SGR codes it does not know"
grep -qxF 'ESC[0m' run-vt100/sequences || e2e_fail "TERM=vt100: no reset at all"

# No cursor addressing: nothing but the message reaches the terminal.
refused() {  # DIR WHY
  [ "$(cat "$1/stderr")" = "kslapp needs a terminal with cursor addressing ($2); run it in a terminal such as xterm, or set TERM to the terminal's name." ] ||
    e2e_fail "$1: standard error says: $(cat "$1/stderr")"
}
mkdir dumb silent unset
echo "end 3" >refused.script
"$vterm" --term dumb dumb "$KSLAPP" <refused.script || e2e_fail "TERM=dumb: not refused with exit code 3"
refused dumb "TERM=dumb has none"
[ ! -s dumb/raw ] || e2e_fail "TERM=dumb got output: $(od -c dumb/raw | head -3)"
"$vterm" --silent --term no-such-terminal silent "$KSLAPP" <refused.script ||
  e2e_fail "an unknown silent terminal: not refused with exit code 3"
refused silent "TERM=no-such-terminal is unknown to terminfo and the terminal did not answer"
# The one thing written is the question that went unanswered.
[ "$(cat silent/raw)" = $'\e[6n' ] || e2e_fail "an unknown silent terminal got: $(od -c silent/raw | head -3)"
"$vterm" --silent --term - unset "$KSLAPP" <refused.script || e2e_fail "no TERM, silent: not refused"
refused unset "TERM is not set and the terminal did not answer"
# Drawn on after all: an unknown or unnamed terminal over a slow line (its answers, 900 ms
# late, still count), and a silent one that terminfo knows (in the locale's character set);
# also one that terminfo knows with an alternate screen, asked everything at once, slow or
# silent. (Their closing is the first runs': these end by a hang-up.)
cat >drawn.script <<'EOF'
wait 25 ══( P
keys x
wait 4 Apply as ANSi-artist
hangup 129
EOF
while read -r dir options; do
  mkdir "$dir"
  # shellcheck disable=SC2086
  "$vterm" $options "$dir" "$KSLAPP" <drawn.script || e2e_fail "$dir ($options): the run failed: $(cat "$dir/stderr")"
done <<'EOF'
slow-unknown --late 900 --term no-such-terminal
slow-unset --late 900 --term -
silent-known --silent --term vt220
slow-known-alternate --late 900 --term xterm-256color
silent-known-alternate --silent --term xterm-256color
EOF
echo ok
