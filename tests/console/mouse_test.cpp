/*
 * Checks the mouse functions against a simulated PC, whose driver reports pixels while the program
 * works in text cells counted from 1. A test scripts a driver state with DriverReports, calls
 * MouseGetState to bring it into the globals MouseX, MouseY and MouseButtons, and compares those.
 * What the functions send the other way, to the driver, is read from the end of vpc::Log.
 */
#include "console/mouse.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/program.h"

namespace {

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgram(); }
  // A scripted mouse state takes effect when the keyboard is next polled.
  static void DriverReports(uint16_t x, uint16_t y, uint16_t buttons) {
    vpc::PushMouse(x, y, buttons);
    KeyAvailable();
  }
};

struct Conversion {
  uint16_t x, y, buttons;
  uint16_t column, row;
  bool left;
};

void PrintTo(const Conversion& c, std::ostream* os) {
  *os << "pixel " << c.x << "," << c.y << " with buttons " << c.buttons;
}

class MouseConversionTest : public MouseTest, public ::testing::WithParamInterface<Conversion> {};

TEST_P(MouseConversionTest, PixelsBecomeCellsFromOne) {
  const Conversion& c = GetParam();
  DriverReports(c.x, c.y, c.buttons);
  MouseGetState();
  EXPECT_EQ(MouseX, c.column);
  EXPECT_EQ(MouseY, c.row);
  EXPECT_EQ(MouseButtons, c.buttons);  // the word is taken whole
  EXPECT_EQ((MouseButtons & 1) != 0, c.left);
}

// A cell is 8 pixels wide and high, so 415 / 8 = 51 gives column 52 and 31 / 8 = 3 gives row 4.
// The pairs 7,7 and 8,8 lie on either side of a cell border.
INSTANTIATE_TEST_SUITE_P(Reports, MouseConversionTest,
                         ::testing::Values(Conversion{415, 31, 1, 52, 4, true},
                                           Conversion{0, 0, 0, 1, 1, false},
                                           Conversion{639, 199, 0, 80, 25, false},
                                           Conversion{7, 7, 0, 1, 1, false}, Conversion{8, 8, 0, 2, 2, false},
                                           Conversion{400, 40, 2, 51, 6, false},   // right button alone
                                           Conversion{400, 40, 4, 51, 6, false},   // middle alone
                                           Conversion{400, 40, 3, 51, 6, true}));  // left and right

TEST_F(MouseTest, SetPosSendsTheLastPixelOfTheCell) {
  MouseSetPos(1, 1);
  EXPECT_EQ(vpc::Log().back(), "mouse setpos 7 7");
  MouseSetPos(52, 4);
  EXPECT_EQ(vpc::Log().back(), "mouse setpos 415 31");
  MouseSetPos(0, 0);  // 16-bit arithmetic: 0 x 8 - 1 wraps round
  EXPECT_EQ(vpc::Log().back(), "mouse setpos 65535 65535");
}

// Column c is sent as pixel 8c - 1, and (8c - 1) / 8 + 1 is c again, so the round trip loses
// nothing.
TEST_F(MouseTest, EveryCellSurvivesSetPosThenGetState) {
  for (uint16_t row = 1; row <= 25; ++row)
    for (uint16_t column = 1; column <= 80; ++column) {
      MouseSetPos(column, row);
      MouseGetState();
      ASSERT_EQ(MouseX, column);
      ASSERT_EQ(MouseY, row);
    }
}

TEST_F(MouseTest, ResetTellsWhetherADriverAnswers) {
  EXPECT_TRUE(MouseReset());
  EXPECT_EQ(vpc::Log().back(), "mouse reset");
  vpc::SetMouseInstalled(false);
  EXPECT_FALSE(MouseReset());
}

TEST_F(MouseTest, WithoutADriverNoButtonIsEverDown) {
  vpc::SetMouseInstalled(false);
  MouseButtons = 1;  // left over from an earlier reading
  DriverReports(415, 31, 1);
  MouseGetState();
  EXPECT_EQ(MouseButtons, 0);
  MouseShow();
  MouseSetPos(10, 10);
  EXPECT_FALSE(vpc::Mouse().visible);
  EXPECT_TRUE(vpc::Log().empty());
}

// A nesting counter would still stand at one after two shows and a hide, and would need two shows
// after two hides.
TEST_F(MouseTest, ShowAndHideDoNotNest) {
  MouseShow();
  MouseShow();
  MouseHide();
  EXPECT_FALSE(vpc::Mouse().visible);
  MouseHide();
  MouseHide();
  MouseShow();
  EXPECT_TRUE(vpc::Mouse().visible);
}

// The second report is polled but not fetched with MouseGetState, so the globals must still hold
// the first one.
TEST_F(MouseTest, StateChangesOnlyWhenRead) {
  DriverReports(415, 31, 1);
  MouseGetState();
  DriverReports(0, 0, 0);
  EXPECT_EQ(MouseX, 52);
  EXPECT_EQ(MouseY, 4);
  EXPECT_EQ(MouseButtons, 1);
}

}  // namespace
