// The one-column stand-ins for the glyphs that a terminal set to East Asian ambiguous widths
// (CJK settings) draws two columns wide: box lines, blocks, shades, accented and Greek letters.
#pragma once

#include <cstdint>

namespace term {

struct NarrowGlyph {
  char32_t glyph;
  bool reverse;  // drawn with foreground and background swapped (a full block as a blank)
};

// What a code page 437 character is drawn as on such a terminal: the stand-in where its glyph
// is ambiguous, else the glyph itself.
NarrowGlyph NarrowStandIn(uint8_t character);

}  // namespace term
