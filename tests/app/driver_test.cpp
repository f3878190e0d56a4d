#include "app/driver.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/screen_images.h"
#include "common/cell_offset.h"
#include "common/cp437.h"
#include "console/adapter.h"
#include "console/console.h"
#include "support/program.h"

namespace {

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgram(); }
};

bool RowsEqual(const std::vector<uint8_t>& page, const uint8_t* image, int firstRow, int rows) {
  return std::memcmp(page.data() + (firstRow - 1) * 160, image, rows * 160) == 0;
}

std::vector<std::string> EventsOf(std::string_view prefix) {
  std::vector<std::string> events;
  for (const std::string& e : vpc::Log())
    if (e.rfind(prefix, 0) == 0) events.push_back(e);
  return events;
}

TEST_F(DriverTest, AKeyThenEscRunsTheWholeOrderAndEndsWithZero) {
  vpc::PushKeys("x\x1b");
  RunResult result = RunWholeProgram();
  ASSERT_TRUE(result.halted);
  EXPECT_EQ(result.exitCode, 0);
  const std::vector<std::string>& log = vpc::Log();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log.front(), "shape 14 00");  // the cursor is hidden before anything else
  EXPECT_EQ(log[log.size() - 4], "sleep 2500");
  EXPECT_EQ(log[log.size() - 3], "sleep 4500");
  EXPECT_EQ(log[log.size() - 2], "shape 06 07");  // shown last, in the colour shape
  EXPECT_EQ(log.back(), "halt 0");
  EXPECT_EQ(vpc::NowMs(), 7000u);
  EXPECT_EQ(EventsOf("shape").size(), 2u);
  EXPECT_FALSE(CheckBreak);
  EXPECT_FALSE(CheckSnow);
  EXPECT_TRUE(DirectVideo);
}

TEST_F(DriverTest, MonochromeAdapterUsesItsSegmentAndCursor) {
  vpc::SetEquipment(0x0030);
  vpc::PushKeys("x\x1b");
  RunWholeProgram();
  EXPECT_EQ(VideoSegment, 0xB000);
  EXPECT_EQ(vpc::CursorStart(), 0x0B);
  EXPECT_EQ(vpc::CursorEnd(), 0x0C);
}

TEST_F(DriverTest, PromptFillsColumns20To60OfRow25InItsColours) {
  InitProgram();
  RunGuarded([] { WaitForKeyPrompt(); });
  EXPECT_EQ(vpc::RowText(25, 20, 60), std::string("══( Press a tiny key on your keyboard )══"_cp437));
  for (int column = 20; column <= 60; ++column) {
    bool light = column <= 24 || column >= 56;  // "══( P" and "d )══"
    EXPECT_EQ(vpc::AttrAt(column, 25), light ? 0x07 : 0x08) << "column " << column;
  }
}

TEST_F(DriverTest, PromptTakesOnlyTheFirstCodeOfAnExtendedKey) {
  vpc::PushExtended(0x48);
  RunGuarded([] { WaitForKeyPrompt(); });
  EXPECT_EQ(vpc::KeysLeft(), 1u);
}

TEST_F(DriverTest, SecondCodeOfAnExtendedKeyAtThePromptIsTheFirstMenuKey) {
  vpc::PushKey(0);
  vpc::PushKey(27);
  RunResult result = RunWholeProgram();
  EXPECT_TRUE(result.halted);
  EXPECT_EQ(result.exitCode, 0);
}

TEST_F(DriverTest, ExtendedKeysInTheMenuAreReadWholeAndDoNothing) {
  vpc::PushKeys("x");
  vpc::PushExtended(0x3B);  // F1
  vpc::PushExtended(27);    // a second code of 27 is no Esc
  vpc::PushExtended(0x48);  // Up
  RunResult result = RunWholeProgram();
  EXPECT_TRUE(result.scriptEnded);
  EXPECT_FALSE(QuitRequested);
  EXPECT_EQ(vpc::KeysLeft(), 0u);
}

TEST_F(DriverTest, MenuWithoutKeysNeverQuitsByItself) {
  vpc::PushKeys("x");
  vpc::SetIdlePolls(5000);
  RunResult result = RunWholeProgram();
  EXPECT_TRUE(result.scriptEnded);
  EXPECT_FALSE(result.halted);
}

TEST_F(DriverTest, OtherKeysInTheMenuDoNothing) {
  vpc::PushKeys("x0 6a\r\b\x1b");
  RunResult result = RunWholeProgram();
  EXPECT_TRUE(result.halted);
  EXPECT_EQ(vpc::KeysLeft(), 0u);
}

TEST_F(DriverTest, ClosingImagesArriveInTwoStepsAroundTheFirstPause) {
  std::vector<std::vector<uint8_t>> atSleep;
  vpc::OnSleep([&](uint16_t) { atSleep.push_back(vpc::Page()); });
  vpc::PushKeys("x\x1b");
  RunWholeProgram();
  ASSERT_EQ(atSleep.size(), 2u);
  EXPECT_TRUE(RowsEqual(atSleep[0], ClosingScreenTop, 1, 12));
  EXPECT_TRUE(RowsEqual(atSleep[1], ClosingScreenTop, 1, 12));
  EXPECT_TRUE(RowsEqual(atSleep[1], ClosingScreenBottom, 13, 5));
  // Rows 13-25 before the second copy, and rows 18-25 after it, are the screen found at start.
  for (int row = 13; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      std::size_t at = CellOffset(column, row);
      EXPECT_EQ(atSleep[0][at], ' ');
      EXPECT_EQ(atSleep[0][at + 1], 0x07);
      if (row >= 18) {
        EXPECT_EQ(atSleep[1][at + 1], 0x07);
      }
    }
}

TEST_F(DriverTest, MenuPlacesThePointerOnTheFirstEntryOnce) {
  vpc::PushKeys("x\x1b");
  RunWholeProgram();
  EXPECT_EQ(EventsOf("mouse setpos").size(), 1u);
}

}  // namespace
