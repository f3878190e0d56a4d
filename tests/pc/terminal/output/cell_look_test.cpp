// How a cell looks: what counts as a blank (drawn in any foreground, or erased), the character
// drawn, and the swapped cell under the pointer.
#include "pc/terminal/output/cell_look.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/terminal/output/render_modes.h"

namespace {

using term::Charset;
using term::Colours;
using term::RenderMode;
using namespace modes;

struct LookCase {
  const char* name;
  RenderMode mode;
  uint8_t character, attribute;
  bool underPointer;
  uint8_t shown;
  bool blank;
};

void PrintTo(const LookCase& c, std::ostream* os) {
  *os << c.name << " in " << ::testing::PrintToString(c.mode);
}

class LookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookTest, ShownAndBlank) {
  const LookCase& c = GetParam();
  term::CellLook look = term::LookOf(c.character, c.attribute, c.underPointer, c.mode);
  EXPECT_EQ(look.shown, c.shown);
  EXPECT_EQ(look.blank, c.blank);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, LookTest,
    ::testing::Values(LookCase{"Letter", Utf8Sixteen, 'a', 0x07, false, 'a', false},
                      LookCase{"Space", Utf8Sixteen, ' ', 0x1E, false, ' ', true},
                      // 00h maps to a space and is drawn as one; FFh goes as the no-break space it is.
                      LookCase{"NulIsABlank", Utf8Sixteen, 0x00, 0x07, false, ' ', true},
                      LookCase{"NoBreakSpaceIsDrawn", Utf8Sixteen, 0xFF, 0x07, false, 0xFF, false},
                      LookCase{"Cp437StandIn", Cp437, 0x07, 0x07, false, 0xF9, false},
                      LookCase{"Cp437NulIsABlank", Cp437, 0x00, 0x07, false, ' ', true},
                      // Monochrome: an underlined or reversed space shows, an invisible letter does not.
                      LookCase{"MonoUnderlinedSpace", Utf8Mono, ' ', 0x01, false, ' ', false},
                      LookCase{"MonoReverseSpace", Utf8Mono, ' ', 0x70, false, ' ', false},
                      LookCase{"MonoInvisibleLetter", Utf8Mono, 'Z', 0x00, false, ' ', true},
                      // Under the pointer a blank on black takes a grey background and stays a blank.
                      LookCase{"PointerOnABlank", Utf8Sixteen, ' ', 0x07, true, ' ', true},
                      LookCase{"PointerOnMonoBlank", Utf8Mono, ' ', 0x07, true, ' ', false}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST(CellLookTest, ABlanksForegroundIsNotPartOfItsLookButBlinkIs) {
  auto packed = [](uint8_t attribute) { return term::LookOf(' ', attribute, false, Utf8Sixteen).packed; };
  EXPECT_EQ(packed(0x17), packed(0x1E));
  EXPECT_NE(packed(0x17), packed(0x27));
  EXPECT_NE(packed(0x17), packed(0x97));
  EXPECT_NE(term::LookOf('a', 0x17, false, Utf8Sixteen).packed,
            term::LookOf('a', 0x1E, false, Utf8Sixteen).packed);
}

// What a blank is drawn in: in colour its background and blink, in any foreground and
// brightness; in the monochrome look nothing of its attribute, plain (it may keep a dimness
// drawn in already, see the renderer), also on a VT100.
struct BlankCase {
  const char* name;
  RenderMode mode;
  uint8_t attribute;
  bool blank, anyBold, bold, dim, blink, underline, reverse;
  uint8_t background;
};

class BlankTest : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankTest, Rendition) {
  const BlankCase& c = GetParam();
  term::CellLook look = term::LookOf(' ', c.attribute, false, c.mode);
  EXPECT_EQ(look.blank, c.blank);
  EXPECT_EQ(look.anyBold, c.anyBold);
  EXPECT_EQ(look.rendition.bold, c.bold);
  EXPECT_EQ(look.rendition.dim, c.dim);
  EXPECT_EQ(look.rendition.blink, c.blink);
  EXPECT_EQ(look.rendition.underline, c.underline);
  EXPECT_EQ(look.rendition.reverse, c.reverse);
  EXPECT_EQ(look.rendition.background, c.background);
}

INSTANTIATE_TEST_SUITE_P(
    Blanks, BlankTest,
    ::testing::Values(
        // name, mode, attribute, blank, any bold, bold, dim, blink, underline, reverse, background
        BlankCase{"MonoBright", Utf8Mono, 0x0F, true, false, false, false, false, false, false, 0},
        BlankCase{"MonoBrightBlinking", Utf8Mono, 0x8F, true, false, false, false, false, false, false, 0},
        BlankCase{"MonoDarkGrey", Utf8MonoDim, 0x08, true, false, false, false, false, false, false, 0},
        BlankCase{"MonoBlack", Utf8Mono, 0x00, true, false, false, false, false, false, false, 0},
        BlankCase{"Vt100Bright", Vt100, 0x0F, true, false, false, false, false, false, false, 0},
        BlankCase{"Vt100Blinking", Vt100, 0x87, true, false, false, false, false, false, false, 0},
        // Underline and reverse show on a blank: it keeps them, and its brightness with them.
        BlankCase{"MonoUnderlinedBright", Utf8Mono, 0x09, false, false, true, false, false, true, false, 0},
        BlankCase{"MonoReverseBlinking", Utf8Mono, 0xF0, false, false, false, false, true, false, true, 0},
        // In colour the background shows, and blink may (a bright background on some terminals).
        BlankCase{"SixteenBlinkingOnBlue", Utf8Sixteen, 0x9E, true, true, false, false, true, false, false,
                  1},
        BlankCase{"Cp437BrightOnRed", Cp437, 0x4F, true, true, true, false, false, false, false, 4},
        BlankCase{"TrueColourOnCyan", Utf8True, 0x37, true, true, false, false, false, false, false, 3}),
    [](const ::testing::TestParamInfo<BlankCase>& info) { return std::string(info.param.name); });

TEST(CellLookTest, AMonochromeBlanksAttributeIsNoPartOfItsLook) {
  auto packed = [](uint8_t attribute) { return term::LookOf(' ', attribute, false, Utf8Mono).packed; };
  for (uint8_t attribute : {0x00, 0x08, 0x0F, 0x80, 0x87, 0x8F, 0x77})
    EXPECT_EQ(packed(attribute), packed(0x07)) << int(attribute);
  EXPECT_NE(packed(0x01), packed(0x07));
  EXPECT_NE(packed(0x70), packed(0x07));
}

TEST(CellLookTest, PointerSwapsTheColoursOfTheCell) {
  term::CellLook look = term::LookOf('M', 0x1E, true, Utf8Sixteen);
  EXPECT_EQ(look.rendition.foreground, 0x09);
  EXPECT_EQ(look.rendition.background, 0x06);
}

}  // namespace

// A full block is a blank on its foreground colour where the terminal's background takes that
// colour: UTF-8 in 256 or direct colours, in 16 colours the eight dark ones. It stays the glyph
// where it blinks, in the monochrome look and on a code page 437 terminal.
TEST(CellLookTest, AFullBlockIsABlankOnItsForegroundWhereTheBackgroundTakesIt) {
  struct Case {
    const char* what;
    RenderMode mode;
    uint8_t attribute;
    bool blank;
  } cases[] = {
      {"brown, 16 colours", Utf8Sixteen, 0x06, true},
      {"yellow, 16 colours", Utf8Sixteen, 0x0E, false},
      {"yellow on blue, 256 colours", Utf8Palette256, 0x1E, true},
      {"yellow, direct colours", Utf8True, 0x0E, true},
      {"blinking", Utf8True, 0x86, false},
      {"monochrome", Utf8Mono, 0x07, false},
      {"code page 437", Cp437, 0x06, false},
  };
  for (const Case& c : cases) {
    term::CellLook look = term::LookOf(0xDB, c.attribute, false, c.mode);
    EXPECT_EQ(term::FullBlockAsBlank(0xDB, c.attribute, c.mode), c.blank) << c.what;
    EXPECT_EQ(look.blank, c.blank) << c.what;
    if (c.blank) {
      EXPECT_EQ(look.shown, ' ') << c.what;
      EXPECT_EQ(look.rendition.background, c.attribute & 0x0F) << c.what;
    } else {
      EXPECT_EQ(look.shown, 0xDB) << c.what;
    }
  }
  // Under the pointer the colours swap first: grey on black becomes a black block, a blank.
  EXPECT_EQ(term::LookOf(0xDB, 0x07, true, Utf8True).rendition.background, 0);
  // The blank of a brown block and a brown blank look the same: one erase covers both.
  EXPECT_EQ(term::LookOf(0xDB, 0x06, false, Utf8Sixteen).packed,
            term::LookOf(' ', 0x67, false, Utf8Sixteen).packed);
}
