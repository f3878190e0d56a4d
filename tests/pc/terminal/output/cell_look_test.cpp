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

TEST(CellLookTest, PointerSwapsTheColoursOfTheCell) {
  term::CellLook look = term::LookOf('M', 0x1E, true, Utf8Sixteen);
  EXPECT_EQ(look.rendition.foreground, 0x09);
  EXPECT_EQ(look.rendition.background, 0x06);
}

}  // namespace
