# A UTF-8 terminal that draws East Asian ambiguous glyphs two columns wide (a CJK setting):
# the probe tells it from a narrow one, and no ambiguous glyph is sent, only one-column
# stand-ins, so that every row keeps its 80 columns.
source "$(dirname "$0")/lib.sh" "$1"
pty="$E2E_HELPERS/pty_terminal"
[ -x "$pty" ] || e2e_fail "no $pty"

mkdir wide
"$pty" --wide wide "$KSLAPP" || e2e_fail "pty_terminal failed"
[ "$(cat wide/rc)" = 0 ] || e2e_fail "exit code $(cat wide/rc)"
# The probe character is the one ambiguous glyph written; after it, box lines (E2 94, E2 95),
# blocks, shades and the square (E2 96 80-8F, 92-95, A0) and "é" are absent.
tail -c +40 wide/raw >drawn
LC_ALL=C grep -qP '\xE2[\x94\x95]|\xE2\x96[\x80-\x8F\x92-\x95\xA0]|\xC3\xA9' drawn &&
  e2e_fail "an ambiguous glyph was drawn"
LC_ALL=C grep -q '==( P' drawn || e2e_fail "no stand-ins for the prompt's double line"
LC_ALL=C grep -q $'\xE2\x96\x91' drawn || e2e_fail "the narrow light shade was not kept"
echo ok
