// The terminal's screen as a value: which screen is up as the program's pages come and go, the
// notice of a terminal too small, the note of a lock wait, and the way out that every ending
// (the emergency one of a signal too) writes, from one state.
#include "pc/terminal/output/screen_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/terminal/output/render_modes.h"

namespace {

using term::Page;
using term::ScreenState;
namespace sequence = term::sequence;

bool Has(const std::string& bytes, std::string_view part) { return bytes.find(part) != std::string::npos; }
bool StartsWith(const std::string& bytes, std::string_view part) { return bytes.rfind(part, 0) == 0; }

// The devices of a PC that the tests set: a page, the BIOS cursor and the mouse.
struct Pc {
  std::vector<uint8_t> page = std::vector<uint8_t>(pc::PageBytes);
  pc::BiosState bios = pc::PowerOnBios(pc::ColourEquipment);
  pc::MouseDriver mouse;
  std::string note;

  Pc() { UsersScreen(); }
  // The user's screen as the program found it, with the closing texts over rows 1 to rows.
  void UsersScreen(int rows = 0) {
    term::FillWithUserScreen(page.data());
    for (int i = 0; i < rows * term::Columns; ++i) page[2 * i] = 'k', page[2 * i + 1] = 0x0B;
  }
  // A screen of the program's own: every cell written.
  void ProgramScreen(uint8_t character = 'A') {
    for (int i = 0; i < term::Cells; ++i) page[2 * i] = character, page[2 * i + 1] = 0x1F;
  }
  std::string Frame(ScreenState& screen, bool programScreen = false) {
    term::Devices devices{page.data(), &bios, &mouse, note};
    std::string out;
    term::Compose(screen, devices, programScreen, out);
    return out;
  }
};

// A UTF-8 terminal as the terminal PC takes it, its screen modes entered.
ScreenState Entered(bool alternate, int columns = 80, int rows = 25) {
  ScreenState screen;
  term::SequenceTable table;
  table.enterAlternate = "<smcup>";
  table.leaveAlternate = "<rmcup>";
  term::Choose(screen, modes::Utf8True, table, alternate, true, true);
  term::Resize(screen, columns, rows);
  term::Take(screen);
  std::string out;
  term::EnterModes(screen, out);
  return screen;
}

TEST(ScreenState, TheUsersScreenComesBackOnTheAlternateScreensWayDown) {
  ScreenState screen = Entered(true);
  ASSERT_TRUE(screen.alternateScreen);
  Pc pc;
  pc.ProgramScreen();
  std::string program = pc.Frame(screen);
  EXPECT_FALSE(Has(program, "<smcup>")) << "the program starts on the alternate screen";
  EXPECT_TRUE(Has(program, "A"));
  EXPECT_EQ(pc.Frame(screen), "") << "an unchanged screen costs nothing";

  pc.UsersScreen(17);  // the closing texts over the user's screen
  std::string closing = pc.Frame(screen);
  EXPECT_TRUE(StartsWith(closing, "<rmcup>"));
  EXPECT_EQ(screen.page, Page::User);
  EXPECT_FALSE(screen.alternateScreen);
  EXPECT_TRUE(Has(closing, "k"));
  EXPECT_FALSE(Has(closing, "\x1b[2J")) << "the user's screen is kept";

  pc.ProgramScreen('B');  // the program draws again (after a stop, say), over one clear
  std::string again = pc.Frame(screen);
  EXPECT_TRUE(StartsWith(again, "<smcup>"));
  const std::size_t clear = again.find(sequence::ClearScreen);
  EXPECT_NE(clear, std::string::npos);
  EXPECT_EQ(again.find(sequence::ClearScreen, clear + 1), std::string::npos) << "cleared twice";
  EXPECT_EQ(screen.page, Page::Program);
}

TEST(ScreenState, WithoutAnAlternateScreenTheProgramsRemainsAreClearedAway) {
  ScreenState screen = Entered(false);
  Pc pc;
  pc.ProgramScreen();
  pc.Frame(screen);
  pc.UsersScreen(17);
  std::string closing = pc.Frame(screen);
  EXPECT_TRUE(
      StartsWith(closing, std::string(sequence::ResetRendition) + std::string(sequence::ClearScreen)));
  EXPECT_FALSE(Has(closing, "<rmcup>"));
  EXPECT_EQ(screen.page, Page::User);
}

// A page with a row of the user's screen left in it is the program's, unless it is the bottom
// row: the user's screen comes back whole and the closing covers only its top.
TEST(ScreenState, TheUsersScreenIsKnownByItsBottomRow) {
  struct Case {
    const char* name;
    int userRowFrom, userRowTo;  // 1-based rows left as the user's screen
    Page page;
  } cases[] = {
      {"all of it", 1, 25, Page::User},
      {"under the closing texts", 18, 25, Page::User},
      {"the bottom row only", 25, 25, Page::User},
      {"a row in the middle", 10, 10, Page::Program},
      {"all but the bottom row", 1, 24, Page::Program},
  };
  for (const Case& c : cases) {
    ScreenState screen = Entered(true);
    Pc pc;
    pc.ProgramScreen();
    for (int i = (c.userRowFrom - 1) * term::Columns; i < c.userRowTo * term::Columns; ++i)
      pc.page[2 * i] = term::UserCellChar, pc.page[2 * i + 1] = term::UserCellAttribute;
    pc.Frame(screen);
    EXPECT_EQ(screen.page, c.page) << c.name;
  }
}

TEST(ScreenState, TheNoticeStandsInWhileTheTerminalIsTooSmallAndGoesWithAClear) {
  ScreenState screen = Entered(true, 79, 30);
  Pc pc;
  pc.ProgramScreen();
  std::string notice = pc.Frame(screen);
  EXPECT_TRUE(screen.notice);
  EXPECT_TRUE(Has(notice, "it is 79 x 30"));
  EXPECT_FALSE(Has(notice, "A"));
  pc.ProgramScreen('B');
  EXPECT_EQ(pc.Frame(screen), "") << "the notice is written once";

  term::Resize(screen, 80, 21);
  EXPECT_EQ(pc.Frame(screen), "") << "21 rows are too few";
  term::Resize(screen, 80, 22);
  std::string back = pc.Frame(screen);
  EXPECT_FALSE(screen.notice);
  EXPECT_TRUE(StartsWith(back, std::string(sequence::ResetRendition) + std::string(sequence::ClearScreen)));
  EXPECT_TRUE(Has(back, "B"));
}

// The user's screen on a terminal with an alternate screen is not wiped for a notice.
TEST(ScreenState, TheUsersScreenKeepsItsPlaceUnderNoNotice) {
  ScreenState screen = Entered(true);
  Pc pc;
  pc.UsersScreen(17);
  pc.Frame(screen);
  term::Resize(screen, 60, 20);
  pc.UsersScreen(12);
  EXPECT_FALSE(Has(pc.Frame(screen), "Please"));
  EXPECT_FALSE(screen.notice);
}

TEST(ScreenState, TheNoteStandsOverTheBottomRowAndGoesWithoutTouchingThePage) {
  ScreenState screen = Entered(true);
  Pc pc;
  pc.ProgramScreen();
  pc.Frame(screen);
  const std::vector<uint8_t> before = pc.page;
  pc.note = "Waiting";
  EXPECT_TRUE(Has(pc.Frame(screen), "Waiting"));
  EXPECT_EQ(pc.page, before);
  pc.note.clear();
  std::string after = pc.Frame(screen);
  EXPECT_TRUE(Has(after, "AAAAAAA")) << "the program's row comes back";
}

// On 24 rows the blank row 25 is left out, and the cursor on row 25 is drawn on row 24.
TEST(ScreenState, OnTwentyFourRowsABlankBottomRowIsLeftOut) {
  ScreenState screen = Entered(true, 80, 24);
  Pc pc;
  pc.ProgramScreen();
  for (int i = 24 * term::Columns; i < term::Cells; ++i) pc.page[2 * i] = ' ', pc.page[2 * i + 1] = 0x07;
  pc.Frame(screen);
  EXPECT_EQ(screen.rowMapping.TerminalRow(24), -1);
  EXPECT_EQ(screen.rowMapping.PageRow(23), 23);
}

// On 22 rows a note (a board's time left) stays on the terminal's last row, whichever field the
// cursor is in.
TEST(ScreenState, OnTwentyTwoRowsTheNoteStaysSeen) {
  ScreenState screen = Entered(true, 80, 22);
  Pc pc;
  pc.ProgramScreen();
  pc::SetCursorShape(pc.bios, 6, 7);
  pc::SetCursorPosition(pc.bios, 15, 1);
  pc.Frame(screen);
  pc.note = "Two minutes left";
  EXPECT_TRUE(Has(pc.Frame(screen), "Two minutes left"));
  EXPECT_EQ(screen.rowMapping.TerminalRow(24), 21);
  EXPECT_GE(screen.rowMapping.TerminalRow(1), 0) << "the cursor's row is seen too";
}

// The way out undoes what the state says is set, and only that: every ending writes it, the
// emergency one of a signal too.
TEST(ScreenState, TheWayOutUndoesWhatIsSet) {
  ScreenState screen;
  term::Choose(screen, modes::Utf8True, {}, true, true, true);
  term::Take(screen);
  const std::string before = term::WayOut(screen);
  EXPECT_FALSE(Has(before, sequence::MouseOff));
  EXPECT_FALSE(Has(before, sequence::LeaveAlternate));
  EXPECT_FALSE(Has(before, sequence::CursorColourReset));

  std::string entering;
  term::EnterModes(screen, entering);
  EXPECT_TRUE(StartsWith(entering, sequence::EnterAlternate));
  EXPECT_TRUE(Has(entering, sequence::MouseOn));
  EXPECT_TRUE(Has(entering, sequence::CursorColour));
  EXPECT_TRUE(Has(entering, sequence::AskMetaSendsEscape));
  EXPECT_TRUE(Has(entering, sequence::MetaSendsEscapeOn));
  const std::string running = term::WayOut(screen);
  EXPECT_EQ(running, std::string(sequence::MouseOff) + std::string(sequence::ResetRendition) +
                         std::string(sequence::DefaultCursorShape) +
                         std::string(sequence::CursorColourReset) + std::string(sequence::ShowCursor) +
                         std::string(sequence::AutowrapOn) + std::string(sequence::MetaSendsEscapeOff) +
                         std::string(sequence::AltSendsEscapeOff) + std::string(sequence::LeaveAlternate));

  term::GaveBack(screen);
  EXPECT_FALSE(screen.taken);
  EXPECT_EQ(term::WayOut(screen), before);

  term::Retake(screen);  // back from a stop: entered again, the alternate screen once
  std::string again;
  term::EnterModes(screen, again);
  EXPECT_EQ(again.find(sequence::EnterAlternate), again.rfind(sequence::EnterAlternate));
  EXPECT_FALSE(Has(again, sequence::AskMetaSendsEscape));  // the first answer still stands
  EXPECT_EQ(term::WayOut(screen), running);
}

// A late answer that the terminal is a code page 437 one: what only UTF-8 terminals get goes,
// and it is asked whether it shows the glyphs of control codes.
TEST(ScreenState, ACodePage437TerminalLosesWhatOnlyUtf8OnesGet) {
  ScreenState screen = Entered(true);
  std::string out;
  term::LeaveUtf8Modes(screen, out);
  EXPECT_TRUE(StartsWith(out, sequence::MouseOff));
  EXPECT_TRUE(Has(out, "<rmcup>"));
  EXPECT_TRUE(Has(out, std::string(sequence::AskDeviceAttributes)));
  EXPECT_TRUE(Has(out, sequence::MetaSendsEscapeOff));
  term::Choose(screen, modes::Cp437, {}, false, false, false);
  std::string entering;
  term::EnterModes(screen, entering);
  EXPECT_FALSE(Has(entering, sequence::EnterAlternate));
  EXPECT_FALSE(Has(entering, sequence::MouseOn));
  EXPECT_FALSE(Has(entering, sequence::MetaSendsEscapeOn));
  EXPECT_EQ(term::WayOut(screen), std::string(sequence::ResetRendition) + std::string(sequence::ShowCursor) +
                                      std::string(sequence::AutowrapOn));
}

// The probe's alternate screen stays the program's where it may draw there, and is left where
// it may not.
TEST(ScreenState, TheProbesAlternateScreenIsKeptOrLeft) {
  for (bool available : {true, false}) {
    ScreenState screen;
    term::Choose(screen, modes::Utf8Sixteen, {}, available, false, false);
    std::string out;
    term::TakeProbeScreen(screen, true, out);
    EXPECT_EQ(screen.alternateScreen, available);
    EXPECT_EQ(out, available ? "" : std::string(sequence::LeaveAlternate));
  }
}

// The program's last screen, left on the terminal's own screen by a halt: drawn whole, where
// the user's screen would keep its cells.
TEST(ScreenState, AHaltLeavesTheProgramsPageOnTheTerminalsOwnScreen) {
  ScreenState screen = Entered(true);
  Pc pc;
  pc.ProgramScreen();
  pc.Frame(screen);
  std::string last = pc.Frame(screen, true);
  EXPECT_TRUE(StartsWith(last, "<rmcup>"));
  EXPECT_TRUE(Has(last, "A"));
}

// The cursor goes back where the user had it, or below the closing texts when it was among them.
TEST(ScreenState, TheUsersCursorGoesBackWhereItWasOrBelowTheClosing) {
  struct Case {
    int column, row;            // the user's cursor at start, 1-based
    int shownColumn, shownRow;  // where the last frame leaves it, 0-based
  } cases[] = {{10, 22, 9, 21}, {1, 5, 0, 17}, {120, 40, 119, 39}};
  for (const Case& c : cases) {
    ScreenState screen = Entered(true);
    Pc pc;
    term::PlaceUserCursor(screen, c.column, c.row);
    term::StartCursorAtUsers(screen, pc.bios);
    pc.ProgramScreen();
    pc.Frame(screen);
    pc.UsersScreen(17);
    pc::SetCursorPosition(pc.bios, screen.startColumn, screen.startRow);
    pc.Frame(screen);
    EXPECT_EQ(screen.shown.cursorVisible, 1) << c.row;
    EXPECT_EQ(screen.shown.pen.column, c.shownColumn) << c.row;
    EXPECT_EQ(screen.shown.pen.row, c.shownRow) << c.row;
  }
}

}  // namespace
