/*
 * Exercises the text console on the simulated PC: attributes, windows, wrapping and scrolling,
 * control codes and the keyboard, sound and date services. The fixture resets the program before
 * each test, because TextAttribute, ConsoleWindow and the cursor are shared state that carries
 * over from call to call. CursorColumn and CursorRow count within the window, while their vpc
 * namesakes count on the whole screen, and several tests compare the two.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "support/program.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgram(); }
};

TEST_F(ConsoleTest, TextAttributeComesFromTheCellUnderTheCursorWithoutBlink) {
  vpc::Poke(0xB800, (4 * 160) + 6 * 2 + 1, 0x9E);  // blinking yellow on blue at column 7, row 5
  // The BIOS counts from 0, so (6, 4) is column 7 of row 5, the cell written above.
  pc::BiosSetCursorPosition(6, 4);
  InitConsole();
  // Dropping the blink bit turns 0x9E into 0x1E.
  EXPECT_EQ(TextAttribute, 0x1E);
}

TEST_F(ConsoleTest, SetTextColourKeepsTheBackgroundAndClearsBlink) {
  TextAttribute = 0x9F;
  SetTextColour(14);
  EXPECT_EQ(TextAttribute, 0x1E);
}

TEST_F(ConsoleTest, PositionsAreRelativeToTheWindow) {
  SetConsoleWindow(11, 6, 30, 10);
  EXPECT_EQ(vpc::CursorColumn(), 11);
  EXPECT_EQ(vpc::CursorRow(), 6);
  MoveCursor(3, 2);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
  // Window column 3 in a window starting at 11 is screen column 11 + 3 - 1 = 13.
  EXPECT_EQ(vpc::CursorColumn(), 13);
  EXPECT_EQ(vpc::CursorRow(), 7);
  WriteChar('x');
  EXPECT_EQ(vpc::CharAt(13, 7), 'x');
  MoveCursor(21, 1);  // outside the window: ignored
  MoveCursor(1, 6);
  // Still the place after the 'x'; a rejected move changes neither coordinate, even if one of them
  // was valid.
  EXPECT_EQ(CursorColumn(), 4);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(ConsoleTest, BadWindowsAreIgnored) {
  struct Rect {
    uint8_t x1, y1, x2, y2;
  };
  for (Rect r : {Rect{0, 1, 80, 25}, Rect{1, 0, 80, 25}, Rect{1, 1, 81, 25}, Rect{1, 1, 80, 26},
                 Rect{10, 1, 9, 25}, Rect{1, 10, 80, 9}}) {
    // A good window is set again before each bad one, so a rectangle wrongly accepted cannot
    // affect the next case.
    SetConsoleWindow(5, 5, 20, 20);
    SetConsoleWindow(r.x1, r.y1, r.x2, r.y2);
    EXPECT_EQ(ConsoleWindow.x1, 5);
    EXPECT_EQ(ConsoleWindow.y2, 20);
  }
}

TEST_F(ConsoleTest, WritingPastTheRightEdgeWrapsAndTheLastRowScrollsTheWindow) {
  SetConsoleWindow(11, 6, 14, 7);  // 4 columns, 2 rows
  TextAttribute = 0x1F;
  WriteText("abcdefgh");  // fills both rows; the last cell scrolls the window
  // The scroll comes with the eighth character itself and does not wait for a ninth, so "abcd" is
  // already gone and the last row empty.
  EXPECT_EQ(vpc::RowText(6, 11, 14), "efgh");
  EXPECT_EQ(vpc::RowText(7, 11, 14), "    ");
  EXPECT_EQ(vpc::AttrAt(11, 7), 0x1F);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(vpc::CharAt(10, 6), ' ');  // outside the window nothing moved
  EXPECT_EQ(vpc::CharAt(15, 6), ' ');
}

TEST_F(ConsoleTest, ControlCodesActAsBellBackspaceLineFeedAndReturn) {
  MoveCursor(5, 3);
  WriteChar(7);
  EXPECT_EQ(vpc::Bells(), 1);
  EXPECT_EQ(CursorColumn(), 5);
  WriteChar(8);
  EXPECT_EQ(CursorColumn(), 4);
  WriteChar(10);
  EXPECT_EQ(CursorColumn(), 4);
  EXPECT_EQ(CursorRow(), 4);
  WriteChar(13);
  EXPECT_EQ(CursorColumn(), 1);
  WriteChar(8);  // not past column 1
  EXPECT_EQ(CursorColumn(), 1);
  WriteChar(9);  // every other code is a cell
  EXPECT_EQ(vpc::CharAt(1, 4), 9);
  EXPECT_EQ(vpc::RowText(3, 1, 10), std::string(10, ' '));
}

TEST_F(ConsoleTest, LineFeedOnTheLastRowScrolls) {
  MoveCursor(1, 1);
  WriteText("top");
  MoveCursor(1, 25);
  WriteText("bottom");
  WriteChar(10);
  EXPECT_EQ(vpc::RowText(24, 1, 6), "bottom");
  EXPECT_EQ(vpc::RowText(25, 1, 6), "      ");
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleTest, WriteLineEndsWithReturnAndLineFeed) {
  MoveCursor(10, 2);
  WriteLine("Hello");
  EXPECT_EQ(vpc::RowText(2, 10, 14), "Hello");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(ConsoleTest, ClearFillsTheWindowInTextAttributeAndHomesTheCursor) {
  SetConsoleWindow(2, 19, 79, 23);
  MoveCursor(5, 5);
  TextAttribute = 0x05;
  ClearConsoleWindow();
  EXPECT_EQ(vpc::AttrAt(2, 19), 0x05);
  EXPECT_EQ(vpc::AttrAt(79, 23), 0x05);
  EXPECT_EQ(vpc::AttrAt(1, 19), 0x07);
  EXPECT_EQ(vpc::AttrAt(80, 23), 0x07);
  // Home is the window's top left corner, not the screen's.
  EXPECT_EQ(vpc::CursorColumn(), 2);
  EXPECT_EQ(vpc::CursorRow(), 19);
}

TEST_F(ConsoleTest, OutputGoesToTheMonochromeSegmentOnAMonochromeAdapter) {
  // Set after the reset and without another InitConsole, so output has to pick up the new segment
  // by itself.
  vpc::SetEquipment(0x0030);
  MoveCursor(1, 1);
  WriteChar('M');
  EXPECT_EQ(vpc::Peek(0xB000, 0), 'M');
  EXPECT_EQ(vpc::Peek(0xB800, 0), ' ');
}

TEST_F(ConsoleTest, ServicesPassThroughToThePc) {
  vpc::PushKeys("a");
  vpc::PushExtended(0x3B);
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(ReadKeyChar(), 'a');
  // An extended key takes two reads: first 0, then its scan code.
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_EQ(ReadKeyChar(), 0x3B);
  StartTone(150);
  DelayMs(25);
  StopTone();
  ASSERT_EQ(vpc::Tones().size(), 1u);
  EXPECT_EQ(vpc::Tones()[0].hertz, 150);
  // The duration is the simulated time that DelayMs let pass between start and stop.
  EXPECT_EQ(vpc::Tones()[0].durationMs, 25u);
  vpc::SetDate({1996, 11, 28, 4});
  EXPECT_EQ(ReadDate().year, 1996);
  EXPECT_EQ(ReadDate().day, 28);
}

}  // namespace
