// The emulated mouse driver: clicks are never lost, show and hide do not nest, no mouse
// means no driver.
#include "pc/mouse_driver.h"

#include <gtest/gtest.h>

namespace {

pc::MouseRegisters Call(pc::MouseDriver& mouse, uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  pc::MouseRegisters r;
  r.ax = function;
  r.cx = cx;
  r.dx = dx;
  pc::CallMouseDriver(mouse, r);
  return r;
}

TEST(MouseDriver, WithoutAMouseThereIsNoDriverAndNoButton) {
  pc::MouseDriver mouse;
  EXPECT_EQ(Call(mouse, pc::MouseResetDriver).ax, pc::MouseResetDriver);
  pc::MouseRegisters r;
  r.ax = pc::MouseReadState;
  r.bx = 0xFFFF;
  pc::CallMouseDriver(mouse, r);
  EXPECT_EQ(r.bx, 0);
  Call(mouse, pc::MouseShowPointer);
  int column, row;
  EXPECT_FALSE(pc::PointerCell(mouse, column, row));
}

TEST(MouseDriver, ResetAnswersThreeButtonsAndCentresThePointer) {
  pc::MouseDriver mouse{.installed = true};
  Call(mouse, pc::MouseSetPosition, 7, 7);
  Call(mouse, pc::MouseShowPointer);
  pc::MouseRegisters r = Call(mouse, pc::MouseResetDriver);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 3);
  int column, row;
  EXPECT_FALSE(pc::PointerCell(mouse, column, row));
  r = Call(mouse, pc::MouseReadState);
  EXPECT_EQ(r.cx, 320);
  EXPECT_EQ(r.dx, 100);
}

TEST(MouseDriver, ReportsArePixelsClampedToTheScreen) {
  pc::MouseDriver mouse{.installed = true};
  pc::ReportMouse(mouse, 59 * 8, 4 * 8, 0);
  pc::MouseRegisters r = Call(mouse, pc::MouseReadState);
  EXPECT_EQ(r.cx, 59 * 8);
  EXPECT_EQ(r.dx, 4 * 8);
  EXPECT_EQ(r.bx, 0);
  pc::ReportMouse(mouse, 5000, 300, 0);
  r = Call(mouse, pc::MouseReadState);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 199);
}

TEST(MouseDriver, AQuickClickShowsUntilTheNextStateRead) {
  pc::MouseDriver mouse{.installed = true};
  pc::ReportMouse(mouse, 472, 32, 1);
  pc::ReportMouse(mouse, 472, 32, 0);
  EXPECT_EQ(Call(mouse, pc::MouseReadState).bx, 1);
  EXPECT_EQ(Call(mouse, pc::MouseReadState).bx, 0);
  pc::ReportMouse(mouse, 472, 32, 2);  // held: seen on every read until released
  EXPECT_EQ(Call(mouse, pc::MouseReadState).bx, 2);
  EXPECT_EQ(Call(mouse, pc::MouseReadState).bx, 2);
}

// A hide request forgets a kept press, so that a click made while the program was not looking
// counts for nothing later; a button still down is reported on.
TEST(MouseDriver, AHideForgetsAKeptPressButNotAHeldButton) {
  pc::MouseDriver mouse{.installed = true};
  pc::ReportMouse(mouse, 472, 32, 1);
  pc::ReportMouse(mouse, 472, 32, 0);
  Call(mouse, pc::MouseHidePointer);
  EXPECT_EQ(Call(mouse, pc::MouseReadState).bx, 0);
  pc::ReportMouse(mouse, 472, 32, 1);
  Call(mouse, pc::MouseHidePointer);
  EXPECT_EQ(Call(mouse, pc::MouseReadState).bx, 1);
  pc::ReportMouse(mouse, 472, 32, 0);
  pc::ReportMouse(mouse, 472, 32, 1);  // released and pressed again after the hide: kept
  pc::ReportMouse(mouse, 472, 32, 0);
  Call(mouse, pc::MouseShowPointer);
  EXPECT_EQ(Call(mouse, pc::MouseReadState).bx, 1);
}

// While the program cannot see the screen, a click counts for nothing, but a button let go is
// let go: the next state read finds it up.
TEST(MouseDriver, ButtonsReportedUnseenPressNothingButReleaseWhatWasHeld) {
  pc::MouseDriver mouse{.installed = true};
  pc::ReportButtonsUnseen(mouse, 1);
  EXPECT_EQ(Call(mouse, pc::MouseReadState).bx, 0);
  pc::ReportMouse(mouse, 472, 32, 3);
  Call(mouse, pc::MouseReadState);
  pc::ReportButtonsUnseen(mouse, 2);  // left let go, right still down
  EXPECT_EQ(Call(mouse, pc::MouseReadState).bx, 2);
}

TEST(MouseDriver, ShowAndHideDoNotNest) {
  pc::MouseDriver mouse{.installed = true};
  Call(mouse, pc::MouseResetDriver);
  Call(mouse, pc::MouseSetPosition, 415, 31);
  int column = -1, row = -1;
  Call(mouse, pc::MouseHidePointer);
  Call(mouse, pc::MouseHidePointer);
  Call(mouse, pc::MouseShowPointer);
  ASSERT_TRUE(pc::PointerCell(mouse, column, row));
  EXPECT_EQ(column, 51);
  EXPECT_EQ(row, 3);
  Call(mouse, pc::MouseShowPointer);
  Call(mouse, pc::MouseHidePointer);
  EXPECT_FALSE(pc::PointerCell(mouse, column, row));
}

TEST(MouseDriver, SetPositionIsClamped) {
  pc::MouseDriver mouse{.installed = true};
  Call(mouse, pc::MouseSetPosition, 7, 7);
  EXPECT_EQ(Call(mouse, pc::MouseReadState).cx, 7);
  Call(mouse, pc::MouseSetPosition, 0xFFFF, 5000);
  pc::MouseRegisters r = Call(mouse, pc::MouseReadState);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 199);
}

}  // namespace
