/*
 * Checks how the equipment word of the simulated PC decides the video segment and the cursor
 * shape, and how hiding the cursor and copying images relate to the console's position. The tests
 * begin with ResetProgram, alter the simulated machine or the VideoSegment global, call the
 * function and read the effect back through vpc.
 */
#include "console/adapter.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/program.h"

namespace {

struct AdapterCase {
  uint16_t equipment;
  bool colour;
  uint16_t segment;
  uint8_t start, end;
};

void PrintTo(const AdapterCase& c, std::ostream* os) {
  *os << "equipment word " << std::hex << std::uppercase << c.equipment << "h";
}

class AdapterTest : public ::testing::TestWithParam<AdapterCase> {
 protected:
  void SetUp() override { ResetProgram(); }
};

TEST_P(AdapterTest, EquipmentBitsSelectSegmentAndCursorShape) {
  const AdapterCase& c = GetParam();
  // Bits 4 and 5 decide: 0x4C2F has 10b there and means colour, and only 11b selects monochrome.
  vpc::SetEquipment(c.equipment);
  EXPECT_EQ(IsColourAdapter(), c.colour);
  EXPECT_EQ(GetVideoSegment(), c.segment);
  ShowCursor();
  EXPECT_EQ(vpc::CursorStart(), c.start);
  EXPECT_EQ(vpc::CursorEnd(), c.end);
  EXPECT_TRUE(vpc::CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(EquipmentWords, AdapterTest,
                         ::testing::Values(AdapterCase{0x0000, true, 0xB800, 6, 7},  // 00b
                                           AdapterCase{0x0010, true, 0xB800, 6, 7},  // 01b
                                           AdapterCase{0x4C2F, true, 0xB800, 6, 7},  // 10b, other bits set
                                           AdapterCase{0x0030, false, 0xB000, 11, 12},
                                           AdapterCase{0xFFFF, false, 0xB000, 11, 12}));

TEST(Adapter, EquipmentIsReadAfreshOnEveryCall) {
  ResetProgram();
  vpc::SetEquipment(0x0020);
  EXPECT_EQ(GetVideoSegment(), 0xB800);
  vpc::SetEquipment(0x0030);
  EXPECT_EQ(GetVideoSegment(), 0xB000);
}

TEST(Adapter, HideCursorSetsStartLine14hWithoutTheDisableBits) {
  ResetProgram();
  HideCursor();
  EXPECT_EQ(vpc::CursorStart(), 0x14);
  EXPECT_FALSE(vpc::CursorVisible());
}

TEST(Adapter, ShowCursorSetsTheFixedShapeNotAUserShape) {
  ResetProgram();
  // A different shape is set first to prove that ShowCursor does not restore what it finds.
  pc::BiosSetCursorShape(0, 13);
  ShowCursor();
  EXPECT_EQ(vpc::CursorStart(), 6);
  EXPECT_EQ(vpc::CursorEnd(), 7);
}

TEST(Adapter, ShowScreenImageCopiesToTheDriverSegmentOnly) {
  ResetProgram();
  uint8_t image[6] = {'A', 0x1F, 'B', 0x1F, 'C', 0x1F};
  // The equipment word still says colour, so the image landing at B000 shows that the copy follows
  // this global.
  VideoSegment = 0xB000;
  ShowScreenImage(image, 160, 6);
  EXPECT_EQ(vpc::Peek(0xB000, 160), 'A');
  EXPECT_EQ(vpc::Peek(0xB000, 165), 0x1F);
  EXPECT_EQ(vpc::Peek(0xB800, 160), ' ');
  EXPECT_EQ(vpc::CursorColumn(), 1);  // the console state is untouched
}

// Text written while the cursor is hidden moves it on all the same, so that the cursor shows
// after that text once it is shown again.
TEST(Adapter, HiddenCursorStillAdvancesWithOutput) {
  ResetProgram();
  HideCursor();
  MoveCursor(5, 3);
  WriteText("KsL");
  EXPECT_FALSE(vpc::CursorVisible());
  // Column 5 of row 3 lies 2 * 80 + 4 cells into the screen, two bytes apiece.
  EXPECT_EQ(vpc::Peek(0xB800, 2 * (2 * 80 + 4)), 'K');
  EXPECT_EQ(vpc::Peek(0xB800, 2 * (2 * 80 + 6)), 'L');
  EXPECT_EQ(vpc::CursorColumn(), 8);
  EXPECT_EQ(vpc::CursorRow(), 3);
  ShowCursor();
  EXPECT_TRUE(vpc::CursorVisible());
  EXPECT_EQ(vpc::CursorColumn(), 8);
  EXPECT_EQ(vpc::CursorRow(), 3);
}

}  // namespace
