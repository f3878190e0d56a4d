# The start-up probe answered as real terminals answered it: each recording of
# tests/e2e/answers/ (made by record.py there, with the terminal itself under Xvfb) is replayed
# in place of libvterm's answers, under the TERM and COLORTERM the terminal set. No answer is
# taken for a key (urxvt ends its OSC answer with a bare ESC, which was once an Esc that left
# the intro, and Alt with the typed key after it): the intro waits for the first "2", the
# second opens the coder's form, where "owl" is typed. The brown of the art comes in the colours
# each terminal's answers give: xterm answers OSC 4 but no XTGETTCAP question, so TERM=xterm
# gets the 256-colour palette's brown, not direct colour.
answers=$(realpath "$(dirname "$0")/answers")
source "$(dirname "$0")/lib.sh" "$1"
e2e_need_vterm

# The recording, and the brown it gets: "256" palette entry 130, "direct" AA5500h, "16" the
# ANSI yellow's dark form (SGR 33), with nothing finer ever sent.
cat >terminals <<'EOF'
xterm 256
urxvt 256
urxvt-tn-xterm 256
st 256
mlterm 256
kitty direct
alacritty direct
pterm 256
sakura direct
screen 16
tmux 256
EOF

cat >run.script <<'EOF'
wait 25 Press a tiny key
keys 22
wait 2 KsL Coder Application Form
keys owl
wait 2 Owl
EOF

while read -r name _; do
  mkdir "$name"
  { "$E2E_VTERM" --replay "$answers/$name.answers" "$name" "$KSLAPP" <run.script; echo $? >"$name/passed"; } &
done <terminals
wait

# The questions of the program's probe (ESC[6n, and each DCS and OSC string), as recorded and
# as asked now: answers to other questions would prove nothing.
questions() {
  python3 -c '
import re, sys
data = sys.stdin.buffer.read()
print(" ".join(q.decode("latin-1").encode("unicode_escape").decode() for q in
      re.findall(rb"\x1b\[6n|\x1b[P\]][^\x1b\x07]*(?:\x1b\\|\x07)", data)))'
}

while read -r name brown; do
  [ "$(cat "$name/passed")" = 0 ] ||
    e2e_fail "$name: the run failed: $(cat "$name/stderr" "$name/failed.screen" 2>/dev/null)"
  recorded=$(sed -n 's/^probe //p' "$answers/$name.answers" | python3 -c '
import sys, re
t = sys.stdin.read().strip()
sys.stdout.buffer.write(re.sub(r"\\x([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), t).encode("latin-1"))' |
    questions)
  asked=$(head -c 400 "$name/raw" | questions)
  [[ "$asked" == "$recorded"* ]] ||
    e2e_fail "$name: the probe asks '$asked', recorded for '$recorded': record again (tests/e2e/answers/record.py)"
  # As a foreground or, for a full block drawn as a blank on it, a background.
  case $brown in
    256) want='[34]8;5;130' ;;
    direct) want='[34]8;2;170;85;0' ;;
    16) want='[[;][34]3[;m]' ;;
  esac
  LC_ALL=C grep -qE "$want" "$name/raw" || e2e_fail "$name: the brown is not drawn as $brown"
  if [ "$brown" = 16 ]; then
    LC_ALL=C grep -qE '[34]8;[25];' "$name/raw" && e2e_fail "$name: finer colours than 16"
  fi
done <terminals
echo ok
