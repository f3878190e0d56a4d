# Alt as an ESC prefix while the program runs: a UTF-8 terminal (libvterm) is asked for its
# meta modes (1036 metaSendsEscape, 1039 altSendsEscape), has them turned on, and on the way out
# gets them back as it said (libvterm knows neither, so reset). A code page 437 caller's
# terminal is sent none of it.
source "$(dirname "$0")/lib.sh" "$1"
e2e_need_vterm
vterm=$E2E_VTERM

cat >run.script <<'SCRIPT'
wait 25 ══( P
keys x
wait 4 Apply as ANSi-artist
keys \e
end 0
SCRIPT

mkdir utf8 cp437
"$vterm" utf8 "$KSLAPP" <run.script || e2e_fail "the libvterm run failed: $(cat utf8/*.diff utf8/stderr 2>/dev/null)"
"$vterm" --cp437 cp437 "$KSLAPP" <run.script || e2e_fail "the code page 437 run failed: $(cat cp437/*.diff cp437/stderr 2>/dev/null)"

# The raw output as one line, ESC shown as "ESC"; the offset of the first and the last of a text.
flat() { sed 's/\x1b/ESC/g' "$1/raw" | tr -d '\n'; }
first() { grep -bo -F -- "$2" <<<"$1" | head -1 | cut -d: -f1; }
last() { grep -bo -F -- "$2" <<<"$1" | tail -1 | cut -d: -f1; }

raw=$(flat utf8)
for mode in 1036 1039; do
  asked=$(first "$raw" "ESC[?$mode\$p")
  on=$(first "$raw" "ESC[?${mode}h")
  back=$(last "$raw" "ESC[?${mode}l")
  [ -n "$asked" ] || e2e_fail "mode $mode not asked for"
  [ -n "$on" ] || e2e_fail "mode $mode not turned on"
  [ -n "$back" ] || e2e_fail "mode $mode not given back"
  [ "$asked" -lt "$on" ] || e2e_fail "mode $mode turned on before it was asked for"
  [ "$(last "$raw" "ESC[?${mode}h")" -lt "$back" ] || e2e_fail "mode $mode left on at the end"
  [ "$(grep -o -F -- "ESC[?$mode\$p" <<<"$raw" | wc -l)" = 1 ] || e2e_fail "mode $mode asked more than once"
done
grep -q '1036\|1039' cp437/sequences && e2e_fail "a code page 437 caller was sent: $(grep '1036\|1039' cp437/sequences)"
echo ok
