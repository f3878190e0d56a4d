// The emulated mouse driver: clicks are never lost, show and hide do not nest, no reports
// means no driver.
#include "pc/terminal/mouse_driver.h"

#include <gtest/gtest.h>

namespace {

// Each call starts from a new register set and returns it as the driver left it, so state carries
// over between calls only in the mouse.
pc::MouseRegisters Call(term::MouseDriver& mouse, uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  pc::MouseRegisters r;
  r.ax = function;
  r.cx = cx;
  r.dx = dx;
  term::MouseCall(mouse, r);
  return r;
}

TEST(MouseDriver, WithoutReportsThereIsNoDriverAndNoButton) {
  term::MouseDriver mouse;
  EXPECT_EQ(Call(mouse, 0).ax, 0);
  pc::MouseRegisters r;
  r.ax = 3;
  // Call cannot preset bx; filled with ones here, a zero afterwards proves the driver wrote it.
  r.bx = 0xFFFF;
  term::MouseCall(mouse, r);
  EXPECT_EQ(r.bx, 0);
  Call(mouse, 1);
  int column, row;
  EXPECT_FALSE(term::PointerCell(mouse, column, row));
}

TEST(MouseDriver, ReportsGiveCellPixels) {
  term::MouseDriver mouse{.installed = true};
  EXPECT_EQ(Call(mouse, 0).ax, 0xFFFF);
  // Reports count cells from 1, eight pixels each: column 60 gives 59 * 8 = 472.
  term::MouseReport(mouse, 60, 5, 0);
  pc::MouseRegisters r = Call(mouse, 3);
  EXPECT_EQ(r.cx, 59 * 8);
  EXPECT_EQ(r.dx, 4 * 8);
  EXPECT_EQ(r.bx, 0);
  // Column 300 becomes 80, so x is 79 * 8 = 632; row 0 becomes 1, so y is 0.
  term::MouseReport(mouse, 300, 0, 0);  // out of range: clamped
  r = Call(mouse, 3);
  EXPECT_EQ(r.cx, 632);
  EXPECT_EQ(r.dx, 0);
}

TEST(MouseDriver, AQuickClickShowsUntilTheNextStateRead) {
  term::MouseDriver mouse{.installed = true};
  term::MouseReport(mouse, 60, 5, 1);
  term::MouseReport(mouse, 60, 5, 0);
  // The first read uses up the remembered press.
  EXPECT_EQ(Call(mouse, 3).bx, 1);
  EXPECT_EQ(Call(mouse, 3).bx, 0);
  term::MouseReport(mouse, 60, 5, 2);  // held: seen on every read until released
  EXPECT_EQ(Call(mouse, 3).bx, 2);
  EXPECT_EQ(Call(mouse, 3).bx, 2);
}

TEST(MouseDriver, ShowAndHideDoNotNest) {
  term::MouseDriver mouse{.installed = true};
  Call(mouse, 0);
  // Pixels divide down to 0-based cells: 415 / 8 = 51, 31 / 8 = 3.
  Call(mouse, 4, 415, 31);
  int column = -1, row = -1;
  Call(mouse, 2);
  Call(mouse, 2);
  Call(mouse, 1);
  ASSERT_TRUE(term::PointerCell(mouse, column, row));
  EXPECT_EQ(column, 51);
  EXPECT_EQ(row, 3);
  Call(mouse, 1);
  Call(mouse, 2);
  EXPECT_FALSE(term::PointerCell(mouse, column, row));
}

TEST(MouseDriver, SetPositionIsClamped) {
  term::MouseDriver mouse{.installed = true};
  Call(mouse, 4, 7, 7);
  EXPECT_EQ(Call(mouse, 3).cx, 7);
  // 0xFFFF must clamp as a large unsigned value; taken as -1 it would end at 0.
  Call(mouse, 4, 0xFFFF, 5000);
  pc::MouseRegisters r = Call(mouse, 3);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 199);
}

}  // namespace
