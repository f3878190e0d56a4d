/*
 * Tests windows that save the screen cells beneath them, optionally draw a frame, and put
 * everything back when closed, last opened first. OpenWindow pushes a block onto WindowStack with
 * the cells, the old console window and the cursor; CloseWindow pops it. The tests fill the
 * simulated video memory with a pattern, open and close windows, and compare the page, cursor,
 * console window and allocated bytes. Calls that end the program run inside RunGuarded, which
 * hands the halt back as a RunResult to be checked.
 */
#include "console/window_stack.h"

#include <gtest/gtest.h>

#include <string>

#include "app/screen_images.h"
#include "common/cell_offset.h"
#include "common/cp437.h"
#include "console/console.h"
#include "support/program.h"

namespace {

// A screen in which every cell differs from its neighbours in character and attribute.
void FillScreen(uint16_t segment = 0xB800) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      uint16_t offset = CellOffset(column, row);
      // The remainder runs from 0 to 89, so the characters run from '!' to 'z'. A space never
      // occurs, and one found later must come from a window that cleared its area.
      vpc::Poke(segment, offset, static_cast<uint8_t>('!' + (column * 3 + row) % 90));
      // Attributes stay within 0x10 to 0x6F. Cell 1,1 gets 0x10 + 6 = 0x16.
      vpc::Poke(segment, offset + 1, static_cast<uint8_t>(0x10 + (column + row * 5) % 0x60));
    }
}

bool SameConsoleWindow(ConsoleRect a, ConsoleRect b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Gives a std::string, so that + can join corners and sides with the runs of line characters
// between them.
std::string Cp437(std::string_view text) { return std::string(text); }

class WindowStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    InitWindowStack();
  }
  // Closes whatever a test left open, including windows still on the stack after a guarded halt,
  // so the byte count that follows detects only blocks that CloseWindow failed to give back.
  void TearDown() override {
    while (WindowStack.count > 0) CloseWindow();
    EXPECT_EQ(vpc::AllocatedBytes(), 0u);
  }
};

TEST_F(WindowStackTest, FullScreenWindowRestoresCellsConsoleWindowAndCursorExactly) {
  FillScreen();
  MoveCursor(33, 12);
  const std::vector<uint8_t> before = vpc::Page();
  TextAttribute = 0x1E;

  OpenWindow(1, 1, 80, 25, 0);
  // 80 x 25 cells of 2 bytes are 4000, and the header adds 10.
  EXPECT_EQ(vpc::AllocatedBytes(), 4010u);
  EXPECT_EQ(vpc::CharAt(40, 13), ' ');
  EXPECT_EQ(vpc::AttrAt(80, 25), 0x1E);
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, ConsoleRect{1, 1, 80, 25}));
  EXPECT_EQ(vpc::CursorColumn(), 1);
  EXPECT_EQ(vpc::CursorRow(), 1);

  // Thirty lines are more than the 25 rows hold, so the screen scrolls. Closing must then rely on
  // the saved block alone, whatever happened to the screen, console window or cursor in the
  // meantime.
  for (int i = 0; i < 30; ++i) WriteLine("output that scrolls the screen");
  SetConsoleWindow(10, 10, 20, 20);
  SetTextColour(5);
  CloseWindow();

  EXPECT_EQ(vpc::Page(), before);
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, ConsoleRect{1, 1, 80, 25}));
  EXPECT_EQ(vpc::CursorColumn(), 33);
  EXPECT_EQ(vpc::CursorRow(), 12);
  // SetTextColour(5) replaced the low four bits of 0x1E and kept the background 1, which gives
  // 0x15.
  EXPECT_EQ(TextAttribute, 0x15);  // the attribute is not part of what a window saves
  EXPECT_EQ(WindowStack.count, 0);
  EXPECT_EQ(vpc::AllocatedBytes(), 0u);
}

TEST_F(WindowStackTest, EntryHoldsTenHeaderBytesThenTheCellsRowByRow) {
  FillScreen();
  const std::vector<uint8_t> screen = vpc::Page();
  SetConsoleWindow(5, 5, 60, 20);
  MoveCursor(3, 4);
  OpenWindow(11, 6, 30, 10, 1);

  ASSERT_EQ(WindowStack.count, 1);
  // Slots are counted from 1, so the first window opened is in slots[1].
  const uint8_t* block = reinterpret_cast<const uint8_t*>(WindowStack.slots[1]);
  // The header holds the rectangle 11,6 to 30,10, then the cursor 3,4 relative to the old console
  // window, then that window's corners counted from 0: 5,5 to 60,20 is stored as 4,4 to 59,19.
  const uint8_t header[10] = {11, 6, 30, 10, 3, 4, 4, 4, 59, 19};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(block[i], header[i]) << "header byte " << i;
  EXPECT_EQ(vpc::AllocatedBytes(), 5u * 20 * 2 + 10);
  for (int row = 6; row <= 10; ++row) {
    // A saved row is 20 columns x 2 bytes = 40 bytes, with no gap between rows.
    const uint8_t* saved = block + 10 + (row - 6) * 40;
    // A screen row takes 160 bytes. Column 11 starts at byte 20 of its row and column 30 ends just
    // before byte 60, so window row 6 is screen bytes 820 to 859.
    EXPECT_EQ(std::vector<uint8_t>(saved, saved + 40),
              std::vector<uint8_t>(&screen[(row - 1) * 160 + 20], &screen[(row - 1) * 160 + 60]))
        << "row " << row;
  }
}

TEST_F(WindowStackTest, NestedWindowsRestoreInReverseOrder) {
  FillScreen();
  const std::vector<uint8_t> original = vpc::Page();
  OpenWindow(5, 3, 40, 12, 2);
  WriteText("first window");
  const std::vector<uint8_t> withFirst = vpc::Page();
  // Overlaps the first window in columns 20 to 40 and rows 8 to 12, so its block holds part of
  // that window's frame and inside. Closing in the other order would leave the wrong cells behind.
  OpenWindow(20, 8, 70, 20, 1);
  WriteText("second window");
  EXPECT_EQ(WindowStack.count, 2);
  // 730 bytes for the first window and 1336 for the second: both blocks are held at the same time.
  EXPECT_EQ(vpc::AllocatedBytes(), (10u * 36 * 2 + 10) + (13u * 51 * 2 + 10));

  CloseWindow();
  EXPECT_EQ(vpc::Page(), withFirst);
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, ConsoleRect{6, 4, 39, 11}));
  EXPECT_EQ(CursorColumn(), 13);  // after "first window"
  EXPECT_EQ(CursorRow(), 1);
  CloseWindow();
  EXPECT_EQ(vpc::Page(), original);
}

TEST_F(WindowStackTest, SmallerConsoleWindowAndItsCursorComeBack) {
  SetConsoleWindow(5, 10, 40, 20);
  MoveCursor(7, 3);
  OpenWindow(30, 2, 60, 12, 2);
  WriteLine("inside");
  CloseWindow();
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, ConsoleRect{5, 10, 40, 20}));
  EXPECT_EQ(CursorColumn(), 7);
  EXPECT_EQ(CursorRow(), 3);
  // CursorColumn counts within the console window, vpc::CursorColumn on the screen: 5 + 7 - 1 =
  // 11, and for the row 10 + 3 - 1 = 12.
  EXPECT_EQ(vpc::CursorColumn(), 11);
  EXPECT_EQ(vpc::CursorRow(), 12);
}

TEST_F(WindowStackTest, MagentaConfirmationWindowOverTheLowerRows) {
  FillScreen();
  const std::vector<uint8_t> before = vpc::Page();
  TextAttribute = 0x17;
  // Turns 0x17 into 0x15, the attribute that frame and inside must both carry below.
  SetTextColour(5);
  OpenWindow(1, 18, 80, 24, 1);

  EXPECT_EQ(vpc::RowText(18), Cp437("┌"_cp437) + std::string(78, '\xC4') + Cp437("┐"_cp437));
  for (int row = 19; row <= 23; ++row)
    EXPECT_EQ(vpc::RowText(row), Cp437("│"_cp437) + std::string(78, ' ') + Cp437("│"_cp437)) << row;
  EXPECT_EQ(vpc::RowText(24), Cp437("└"_cp437) + std::string(78, '\xC4') + Cp437("┘"_cp437));
  for (int row = 18; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(vpc::AttrAt(column, row), 0x15);
  // Rows 17 and 25 border the window directly, so a frame or clearing that is one row too large
  // shows up here.
  for (int row : {17, 25})
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(vpc::CharAt(column, row), before[CellOffset(column, row)]);
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, ConsoleRect{2, 19, 79, 23}));
  EXPECT_EQ(vpc::CursorColumn(), 2);
  EXPECT_EQ(vpc::CursorRow(), 19);

  CloseWindow();
  EXPECT_EQ(vpc::Page(), before);
}

// Ordinary console output into column 80 of row 25 scrolls the screen. The top line still being in
// row 1 shows that the bottom right corner was drawn without that.
TEST_F(WindowStackTest, DoubleFrameOverTheWholeScreenDoesNotScroll) {
  OpenWindow(1, 1, 80, 25, 2);
  EXPECT_EQ(vpc::RowText(1), Cp437("╔"_cp437) + std::string(78, '\xCD') + Cp437("╗"_cp437));
  EXPECT_EQ(vpc::RowText(2), Cp437("║"_cp437) + std::string(78, ' ') + Cp437("║"_cp437));
  EXPECT_EQ(vpc::RowText(25), Cp437("╚"_cp437) + std::string(78, '\xCD') + Cp437("╝"_cp437));
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, ConsoleRect{2, 2, 79, 24}));
}

struct InsideCase {
  uint8_t x1, y1, x2, y2;
  ConsoleRect inside;
};

// The unary + promotes uint8_t to int; without it the stream would print the coordinates as
// characters.
void PrintTo(const InsideCase& c, std::ostream* os) {
  *os << "frame " << +c.x1 << "," << +c.y1 << " to " << +c.x2 << "," << +c.y2;
}

class FramedInsideTest : public WindowStackTest, public ::testing::WithParamInterface<InsideCase> {};

// Frames of 2 and 3 rows start their inside on the top frame line.
TEST_P(FramedInsideTest, InsideConsoleWindowAndCursor) {
  const InsideCase& c = GetParam();
  OpenWindow(c.x1, c.y1, c.x2, c.y2, 1);
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, c.inside))
      << int(ConsoleWindow.x1) << "," << int(ConsoleWindow.y1) << "-" << int(ConsoleWindow.x2) << ","
      << int(ConsoleWindow.y2);
  EXPECT_EQ(vpc::CursorColumn(), c.inside.x1);
  EXPECT_EQ(vpc::CursorRow(), c.inside.y1);
  // Writes through the console to prove that output really lands at the expected corner. In the
  // cases of 2 and 3 rows this overwrites a character of the top frame line.
  WriteChar('x');
  EXPECT_EQ(vpc::CharAt(c.inside.x1, c.inside.y1), 'x');
}

// The inside ends at y2 - 1 in all four cases, but starts at y1 + 1 only from 4 rows up. Rows 5 to
// 7 give 5 to 6, while rows 5 to 8 give 6 to 7.
INSTANTIATE_TEST_SUITE_P(Heights, FramedInsideTest,
                         ::testing::Values(InsideCase{10, 5, 20, 6, {11, 5, 19, 5}},    // 2 rows
                                           InsideCase{10, 5, 20, 7, {11, 5, 19, 6}},    // 3 rows
                                           InsideCase{10, 5, 20, 8, {11, 6, 19, 7}},    // 4 rows
                                           InsideCase{10, 5, 12, 9, {11, 6, 11, 8}}));  // 3 columns

// With x1 = 10 and x2 = 11 the inside would run from column 11 to column 10. No console window can
// be made of that, so the full screen stays in force.
TEST_F(WindowStackTest, TwoColumnFrameIsCornersAndSidesAndLeavesTheWholeScreen) {
  FillScreen();
  const uint8_t besideTop = vpc::CharAt(12, 5);
  OpenWindow(10, 5, 11, 8, 1);
  EXPECT_EQ(vpc::RowText(5, 10, 11), Cp437("┌┐"_cp437));
  EXPECT_EQ(vpc::RowText(6, 10, 11), Cp437("││"_cp437));
  EXPECT_EQ(vpc::RowText(7, 10, 11), Cp437("││"_cp437));
  EXPECT_EQ(vpc::RowText(8, 10, 11), Cp437("└┘"_cp437));
  EXPECT_EQ(vpc::CharAt(12, 5), besideTop);
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, ConsoleRect{1, 1, 80, 25}));
  EXPECT_EQ(vpc::CursorColumn(), 1);
  EXPECT_EQ(vpc::CursorRow(), 1);
}

TEST_F(WindowStackTest, UnframedWindowKeepsItsWholeAreaAsConsoleWindow) {
  OpenWindow(10, 5, 20, 9, 0);
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, ConsoleRect{10, 5, 20, 9}));
  EXPECT_EQ(vpc::CharAt(10, 5), ' ');
}

TEST_F(WindowStackTest, VideoSegmentIsAskedForOnEveryOpenAndClose) {
  vpc::SetEquipment(0x0030);  // monochrome at open, while VideoSegment still says colour
  FillScreen(0xB000);
  const uint8_t saved = vpc::Peek(0xB000, 0);
  OpenWindow(1, 1, 10, 5, 0);
  EXPECT_EQ(vpc::Peek(0xB000, 0), ' ');
  vpc::SetEquipment(0x0020);  // colour at close
  CloseWindow();
  // The block does not record where its cells came from: those read at 0xB000 are put back at
  // 0xB800, which FillScreen did not touch in this test.
  EXPECT_EQ(vpc::Peek(0xB800, 0), saved);
}

TEST_F(WindowStackTest, WholeRunPutsTheUserScreenBackUnderTheClosingImages) {
  FillScreen();
  // The BIOS counts from 0, so this is the cell 33,20 that the cursor must return to at the end.
  pc::BiosSetCursorPosition(32, 19);
  const std::vector<uint8_t> user = vpc::Page();
  std::vector<std::vector<uint8_t>> atSleeps;
  // Takes a copy of the page at each pause, because the closing images appear in stages and the
  // final screen alone would not show their order.
  vpc::OnSleep([&](uint16_t) { atSleeps.push_back(vpc::Page()); });
  vpc::PushKeys("x\x1b");
  RunResult result = RunWholeProgram();
  ASSERT_TRUE(result.halted);
  ASSERT_EQ(atSleeps.size(), 2u);

  // Rows 1-12 at once, rows 13-17 after the first pause; the rest is the user's all along.
  auto rows = [](const std::vector<uint8_t>& page, int first, int last) {
    return std::vector<uint8_t>(page.begin() + (first - 1) * 160, page.begin() + last * 160);
  };
  const std::vector<uint8_t> top(ClosingScreenTop, ClosingScreenTop + ClosingTopBytes);
  const std::vector<uint8_t> bottom(ClosingScreenBottom, ClosingScreenBottom + ClosingBottomBytes);
  EXPECT_EQ(rows(atSleeps[0], 1, 12), top);
  EXPECT_EQ(rows(atSleeps[0], 13, 25), rows(user, 13, 25));
  EXPECT_EQ(rows(atSleeps[1], 13, 17), bottom);
  EXPECT_EQ(rows(vpc::Page(), 18, 25), rows(user, 18, 25));
  EXPECT_EQ(vpc::CursorColumn(), 33);
  EXPECT_EQ(vpc::CursorRow(), 20);
  EXPECT_TRUE(SameConsoleWindow(ConsoleWindow, ConsoleRect{1, 1, 80, 25}));
  EXPECT_EQ(WindowStack.count, 0);
  EXPECT_EQ(vpc::AllocatedBytes(), 0u);
}

// The failures: the message at the cursor in the current window, exit code 0, nothing undone.
class WindowFailureTest : public WindowStackTest {
 protected:
  void SetUp() override {
    WindowStackTest::SetUp();
    FillScreen();
    SetConsoleWindow(5, 10, 60, 20);
    MoveCursor(3, 2);  // screen column 7, row 11
  }
  // Counts on the console window 5,10 to 60,20 with the cursor at 3,2. A test that opens windows
  // or has already provoked a message must set these again before the failing call.
  void ExpectFailure(const RunResult& result, std::string_view message) {
    EXPECT_TRUE(result.halted);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(vpc::Log().back(), "halt 0");
    // The message starts in column 7, so its last column is 6 plus its length: 23 characters end
    // in column 29.
    EXPECT_EQ(vpc::RowText(11, 7, 6 + static_cast<int>(message.size())), std::string(message));
    EXPECT_EQ(vpc::CursorColumn(), 5);  // WriteLine ended the line within the window
    EXPECT_EQ(vpc::CursorRow(), 12);
  }
  // Nothing is cleared or restored: the message's row 11 is the only change.
  void ExpectOnlyMessageRowChanged(const std::vector<uint8_t>& before) {
    const std::vector<uint8_t> after = vpc::Page();
    for (int i = 0; i < 4000; ++i) {
      // Row 11 is index 10 from 0, bytes 1600 to 1759 of the page.
      if (i / 160 == 10) continue;
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
};

struct BadRectangle {
  uint8_t x1, y1, x2, y2;
};

void PrintTo(const BadRectangle& c, std::ostream* os) {
  *os << "window " << +c.x1 << "," << +c.y1 << " to " << +c.x2 << "," << +c.y2;
}

class BadRectangleTest : public WindowFailureTest, public ::testing::WithParamInterface<BadRectangle> {};

TEST_P(BadRectangleTest, IsRefusedBeforeAnythingIsTaken) {
  const BadRectangle& r = GetParam();
  const std::vector<uint8_t> before = vpc::Page();
  RunResult result = RunGuarded([&] { OpenWindow(r.x1, r.y1, r.x2, r.y2, 1); });
  ExpectFailure(result, "Foute Vensterdimensie !");
  EXPECT_EQ(WindowStack.count, 0);
  EXPECT_EQ(vpc::AllocatedBytes(), 0u);
  ExpectOnlyMessageRowChanged(before);
}

// The smallest window has two columns and two rows, so equal coordinates are refused just like
// reversed ones.
INSTANTIATE_TEST_SUITE_P(Rectangles, BadRectangleTest,
                         ::testing::Values(BadRectangle{10, 5, 10, 9},   // x2 = x1
                                           BadRectangle{10, 5, 20, 5},   // y2 = y1
                                           BadRectangle{20, 5, 10, 9},   // x2 < x1
                                           BadRectangle{10, 9, 20, 5},   // y2 < y1
                                           BadRectangle{0, 1, 80, 25},   // x1 = 0
                                           BadRectangle{1, 0, 80, 25},   // y1 = 0
                                           BadRectangle{1, 1, 81, 25},   // x2 = 81
                                           BadRectangle{1, 1, 80, 26},   // y2 = 26
                                           BadRectangle{1, 1, 255, 25},  // x2 far out
                                           BadRectangle{0, 0, 0, 0}));

TEST_F(WindowFailureTest, EleventhWindowIsTooMany) {
  // Columns 61 to 70 and rows 1 to 5 lie clear of the console window in which the message is
  // expected. The same rectangle ten times is allowed, since windows may cover one another.
  for (int i = 0; i < 10; ++i) OpenWindow(61, 1, 70, 5, 0);
  SetConsoleWindow(5, 10, 60, 20);
  MoveCursor(3, 2);
  const std::size_t taken = vpc::AllocatedBytes();
  RunResult result = RunGuarded([] { OpenWindow(61, 1, 70, 5, 0); });
  ExpectFailure(result, "Teveel vensters actief");
  EXPECT_EQ(WindowStack.count, 10);
  EXPECT_EQ(vpc::AllocatedBytes(), taken);
}

TEST_F(WindowFailureTest, RectangleIsCheckedBeforeTheCountAndTheCountBeforeMemory) {
  for (int i = 0; i < 10; ++i) OpenWindow(61, 1, 70, 5, 0);
  SetConsoleWindow(5, 10, 60, 20);
  MoveCursor(3, 2);
  vpc::SetFreeMemory(0);
  // This call breaks all three rules at once: column 81, ten windows open, no memory. The message
  // shows which check comes first; the next call has a valid rectangle and so breaks only the
  // other two.
  ExpectFailure(RunGuarded([] { OpenWindow(1, 1, 81, 25, 0); }), "Foute Vensterdimensie !");
  // The first message left the cursor on row 12. The second has to overwrite it on row 11, and
  // being one character shorter it leaves the old '!' standing, which ExpectFailure does not read.
  MoveCursor(3, 2);
  ExpectFailure(RunGuarded([] { OpenWindow(1, 1, 80, 25, 0); }), "Teveel vensters actief");
}

TEST_F(WindowFailureTest, RefusedBlockIsAMemoryOverflow) {
  vpc::SetFreeMemory(4009);  // one byte short of a full screen with its header
  const std::vector<uint8_t> before = vpc::Page();
  RunResult result = RunGuarded([] { OpenWindow(1, 1, 80, 25, 0); });
  ExpectFailure(result, "Memory Overflow.  Program aborted.");
  // The count is raised only once the block has been granted, so a refusal leaves no entry without
  // memory behind it.
  EXPECT_EQ(WindowStack.count, 0);
  EXPECT_EQ(vpc::AllocatedBytes(), 0u);
  ExpectOnlyMessageRowChanged(before);
}

TEST_F(WindowFailureTest, ExactlyEnoughMemoryIsEnough) {
  // The second window needs 5 x 20 x 2 + 10 = 210 bytes. After both are open nothing is left, and
  // even the 18 bytes of a 2 x 2 window are refused.
  vpc::SetFreeMemory(4010 + 210);
  OpenWindow(1, 1, 80, 25, 0);
  OpenWindow(11, 6, 30, 10, 0);
  MoveCursor(1, 1);
  RunResult result = RunGuarded([] { OpenWindow(1, 1, 2, 2, 0); });
  EXPECT_TRUE(result.halted);
  // The console window is now the 20 columns from 11 to 30, so the message of 34 characters breaks
  // after "Pr". ExpectFailure, which wants it whole on row 11, cannot be used here.
  EXPECT_EQ(vpc::RowText(6, 11, 30), std::string("Memory Overflow.  Pr"));
  EXPECT_EQ(WindowStack.count, 2);
}

TEST_F(WindowFailureTest, ClosingWithNoWindowOpen) {
  ExpectFailure(RunGuarded([] { CloseWindow(); }), "Geen vensters aanwezig !");
  // Opening and closing once more checks that an emptied stack is refused in the same way as one
  // never used.
  OpenWindow(61, 1, 70, 5, 0);
  CloseWindow();
  SetConsoleWindow(5, 10, 60, 20);
  MoveCursor(3, 2);
  ExpectFailure(RunGuarded([] { CloseWindow(); }), "Geen vensters aanwezig !");
  EXPECT_EQ(vpc::AllocatedBytes(), 0u);
}

TEST_F(WindowFailureTest, StartUpWithoutMemoryForTheScreenEndsBeforeTheIntro) {
  // The program covers the user's screen with a full-size window at start-up, which takes 4010
  // bytes, so one byte too few stops it there.
  vpc::SetFreeMemory(4009);
  vpc::PushKeys("x\x1b");
  RunResult result = RunWholeProgram();
  EXPECT_TRUE(result.halted);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(vpc::KeysLeft(), 2u);  // the intro prompt never ran
  EXPECT_FALSE(vpc::CursorVisible());
  EXPECT_EQ(vpc::Log().back(), "halt 0");
}

}  // namespace
