// The BIOS state: the adapter the equipment word reports, its normal cursor, and which cursor
// shapes show a cursor.
#include "pc/bios.h"

#include <gtest/gtest.h>

namespace {

// Checks which video segment and cursor lines power-on gives for an equipment word, one table row
// per test run. A separate test changes only the cursor start line of a default state and checks
// whether a cursor shows.
struct EquipmentCase {
  uint16_t equipment;
  uint16_t segment;
  uint8_t start, end;
};

// gtest finds this overload by argument-dependent lookup, so a failing row names its equipment
// word in hex.
void PrintTo(const EquipmentCase& c, std::ostream* os) {
  *os << "equipment word " << std::hex << std::uppercase << c.equipment << "h";
}

class BiosEquipmentTest : public ::testing::TestWithParam<EquipmentCase> {};

TEST_P(BiosEquipmentTest, PowerOnGivesTheAdaptersSegmentAndNormalCursor) {
  const EquipmentCase& c = GetParam();
  pc::BiosState bios = pc::PowerOnBios(c.equipment);
  EXPECT_EQ(bios.equipment, c.equipment);
  EXPECT_EQ(pc::ActiveSegment(bios), c.segment);
  EXPECT_EQ(bios.cursorStart, c.start);
  EXPECT_EQ(bios.cursorEnd, c.end);
  EXPECT_TRUE(pc::CursorShown(bios));
}

// The first four rows run through each value of bits 4 and 5; only both set (0030h) gives
// monochrome. FFFFh checks that the other bits leave that unchanged.
INSTANTIATE_TEST_SUITE_P(Adapters, BiosEquipmentTest,
                         ::testing::Values(EquipmentCase{0x0000, pc::ColourSegment, 6, 7},
                                           EquipmentCase{0x0010, pc::ColourSegment, 6, 7},
                                           EquipmentCase{0x0020, pc::ColourSegment, 6, 7},
                                           EquipmentCase{0x0030, pc::MonochromeSegment, 0x0B, 0x0C},
                                           EquipmentCase{0xFFFF, pc::MonochromeSegment, 0x0B, 0x0C}));

TEST(BiosCursor, StartLinesFrom14hOrWithTheOffBitsShowNoCursor) {
  struct {
    uint8_t start;
    bool shown;
  } cases[] = {{0x00, true},  {0x06, true},  {0x0E, true},  {0x13, true},
               {0x14, false}, {0x1F, false}, {0x20, false}, {0x46, false}};
  for (const auto& c : cases) {
    pc::BiosState bios;
    bios.cursorStart = c.start;
    // Without the cast the stream would print the uint8_t as a character.
    EXPECT_EQ(pc::CursorShown(bios), c.shown) << "start line " << int(c.start);
  }
}

}  // namespace
