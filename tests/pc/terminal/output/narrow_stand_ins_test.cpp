// The stand-ins for terminals that draw East Asian ambiguous glyphs two columns wide.
#include "pc/terminal/output/narrow_stand_ins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "common/cp437.h"

namespace {

// The glyphs of code page 437 that Unicode's East Asian Width property marks ambiguous (A).
constexpr char32_t Ambiguous[] = {
    0x2665, 0x2663, 0x2660, 0x2022, 0x25CB, 0x2642, 0x2640, 0x266A, 0x2195, 0x00B6, 0x00A7, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x00FC, 0x00E9, 0x00E0, 0x00EA, 0x00E8, 0x00EC, 0x00E6,
    0x00C6, 0x00F2, 0x00F9, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00AA, 0x00BA, 0x00BF, 0x00BD, 0x00BC, 0x00A1,
    0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C,
    0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569,
    0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3,
    0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264,
    0x00F7, 0x2248, 0x00B0, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0,
};

// The narrow glyphs beyond ASCII that stand in: each is one column wide everywhere.
constexpr char32_t NarrowBeyondAscii[] = {U'░', U'▐', U'▛', U'▟', U'▪', U'∙', U'♫', U'↨'};

// The list is taken by reference, so an array keeps its length for std::begin and std::end and
// tables of different sizes can be passed.
bool Contains(const auto& list, char32_t c) {
  return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

TEST(NarrowStandIns, EveryAmbiguousGlyphHasANarrowOneAndNoOtherChanges) {
  for (int c = 0; c < 256; ++c) {
    char32_t glyph = cp437::ToUnicode[c];
    term::NarrowGlyph shown = term::NarrowStandIn(static_cast<uint8_t>(c));
    if (Contains(Ambiguous, glyph)) {
      EXPECT_FALSE(Contains(Ambiguous, shown.glyph)) << std::hex << c;
      EXPECT_TRUE(shown.glyph < 0x7F || Contains(NarrowBeyondAscii, shown.glyph)) << std::hex << c;
    } else {
      // For example B0h is U+2591, which is not in Ambiguous, so it must come back as itself and
      // not reversed.
      EXPECT_EQ(shown.glyph, glyph) << std::hex << c;
      EXPECT_FALSE(shown.reverse) << std::hex << c;
    }
  }
}

// Reverse video supplies shapes that have no narrow glyph: DBh, the full block, is a reversed
// space, and DDh, the left half, is the right half reversed. B0h and B1h share the light shade,
// while B2h is that shade reversed.
TEST(NarrowStandIns, LinesBlocksAndShadesKeepTheirLook) {
  struct Case {
    uint8_t character;
    char32_t glyph;
    bool reverse;
  } cases[] = {
      {0xC4, U'-', false}, {0xCD, U'=', false}, {0xB3, U'|', false}, {0xBA, U'|', false}, {0xC9, U'+', false},
      {0xDA, U'+', false}, {0xC5, U'+', false}, {0xDB, U' ', true},  {0xDD, U'▐', true},  {0xDE, U'▐', false},
      {0xDF, U'▛', false}, {0xDC, U'▟', false}, {0xB0, U'░', false}, {0xB1, U'░', false}, {0xB2, U'░', true},
      {0xFE, U'▪', false}, {0x82, U'e', false}, {'A', U'A', false},  {0x01, U'☺', false},
  };
  for (const Case& c : cases) {
    term::NarrowGlyph shown = term::NarrowStandIn(c.character);
    EXPECT_EQ(shown.glyph, c.glyph) << std::hex << int(c.character);
    EXPECT_EQ(shown.reverse, c.reverse) << std::hex << int(c.character);
  }
}

}  // namespace
