// Input taken into the devices: keys and clicks made under the notice of a terminal too small
// reach nothing (an extended key stays whole, a button let go is let go), and a click on a
// 24-row terminal lands on the page row that the terminal's row shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/terminal/session/session.h"
#include "pc/terminal/session/tty.h"

namespace {

using term::InputEvent;
using term::terminal;

InputEvent Key(uint8_t code) { return {.kind = InputEvent::Key, .code = code}; }
InputEvent Refused() { return {.kind = InputEvent::Refused}; }
InputEvent Mouse(uint16_t column, uint16_t row, uint16_t buttons) {
  return {.kind = InputEvent::Mouse, .column = column, .row = row, .buttons = buttons};
}

std::string Keys() {
  std::string keys;
  while (pc::KeyBuffered(terminal.keyboard)) keys += static_cast<char>(pc::TakeKey(terminal.keyboard));
  return keys;
}

class InputPump : public ::testing::Test {
 protected:
  void SetUp() override {
    terminal.screen = term::ScreenState{};
    terminal.keyboard = pc::KeyboardBuffer{};
    // A mouse whose pointer is hidden: no frame is drawn when it moves.
    terminal.mouse = pc::MouseDriver{.installed = true};
    terminal.quitUnderNotice = false;
  }
  void Take(std::vector<InputEvent> events) { term::TakeEvents(events); }
};

TEST_F(InputPump, UnderTheNoticeKeysAndClicksReachNothing) {
  terminal.screen.notice = true;
  Take({Key('a'), Key(0), Key(0x48), Mouse(5, 5, 1)});
  EXPECT_EQ(Keys(), "");
  pc::MouseRegisters state{.ax = pc::MouseReadState};
  pc::CallMouseDriver(terminal.mouse, state);
  EXPECT_EQ(state.bx, 0);
  terminal.screen.notice = false;
  Take({Key('b')});
  EXPECT_EQ(Keys(), "b");
}

// A character refused between keys rings the bell and holds up none of them; under the notice
// it rings nothing, as nothing typed there reaches the program.
TEST_F(InputPump, ARefusedCharacterRingsAndTheKeysGoOn) {
  terminal.pending.clear();
  terminal.lastBellMs = 0;
  Take({Key('a'), Refused(), Key('b'), Refused()});
  EXPECT_EQ(Keys(), "ab");
  EXPECT_EQ(terminal.pending, "\a");
  terminal.pending.clear();
  terminal.lastBellMs = 0;
  terminal.screen.notice = true;
  Take({Refused()});
  EXPECT_EQ(terminal.pending, "");
  terminal.screen.notice = false;
}

TEST_F(InputPump, AnExtendedKeyBegunBeforeTheNoticeStaysWhole) {
  Take({Key(0)});
  terminal.screen.notice = true;
  Take({Key(0x48), Key('x')});
  EXPECT_EQ(Keys(), std::string("\0\x48", 2));
}

TEST_F(InputPump, AButtonLetGoUnderTheNoticeIsLetGo) {
  Take({Mouse(5, 5, 1)});
  terminal.screen.notice = true;
  Take({Mouse(5, 5, 0)});
  pc::MouseRegisters state{.ax = pc::MouseReadState};
  pc::CallMouseDriver(terminal.mouse, state);  // the press made before still counts once
  pc::CallMouseDriver(terminal.mouse, state);
  EXPECT_EQ(state.bx, 0);
}

TEST_F(InputPump, AClickOnFewerRowsLandsOnThePageRowShown) {
  struct Case {
    int top;               // 0-based page row at the top of the view, -1 all 25 rows
    int leftOut;           // 0-based page row left out below it, -1 none
    uint16_t terminalRow;  // 1-based
    uint16_t pixelY;       // the page row's first pixel
  } cases[] = {{-1, -1, 24, 23 * 8}, {0, 24, 24, 23 * 8}, {0, 23, 24, 24 * 8},
               {0, 23, 5, 4 * 8},    {2, 24, 1, 2 * 8},   {2, 24, 22, 23 * 8}};
  for (const Case& c : cases) {
    term::RowMapping mapping;
    if (c.top >= 0) {
      mapping.shown = 0;
      for (int row = c.top; row < term::Rows; ++row)
        if (row != c.leftOut) mapping.pageRows[mapping.shown++] = static_cast<uint8_t>(row);
    }
    terminal.screen.rowMapping = mapping;
    Take({Mouse(10, c.terminalRow, 0)});
    EXPECT_EQ(terminal.mouse.y, c.pixelY) << c.top << " " << c.leftOut << " " << c.terminalRow;
    EXPECT_EQ(terminal.mouse.x, 9 * 8);
  }
}

// Esc under the notice ends the run (the next wait for a key throws, as at a quit); Esc as an
// extended key's second code, or with the notice gone, does not.
TEST_F(InputPump, EscUnderTheNoticeEndsTheRun) {
  terminal.screen.notice = true;
  Take({Key(0), Key(27), Key('q'), Key(3), Key(0x1C)});
  EXPECT_FALSE(terminal.quitUnderNotice);
  Take({Key(27)});
  EXPECT_TRUE(terminal.quitUnderNotice);
  EXPECT_EQ(Keys(), "");
  terminal.quitUnderNotice = false;
  terminal.screen.notice = false;
  Take({Key(27)});
  EXPECT_FALSE(terminal.quitUnderNotice);
  EXPECT_EQ(Keys(), "\x1b");
}

// The emergency way out (a fault's) follows what the terminal's answers change of the screen
// state: here the meta modes it reported, which the way out gives back as they were.
TEST_F(InputPump, TheEmergencyWayOutFollowsTheAnswers) {
  term::Choose(terminal.screen, term::RenderMode{}, {}, false, false, false);
  term::Take(terminal.screen);
  std::string entering;
  term::EnterModes(terminal.screen, entering);
  const std::string before = term::WayOut(terminal.screen);
  Take({{.kind = InputEvent::ModeReport, .code = 1, .mode = 1036}});
  const std::string after = term::WayOut(terminal.screen);
  EXPECT_NE(after, before);
  EXPECT_NE(after.find(term::sequence::MetaSendsEscapeOn), std::string::npos);
  EXPECT_EQ(term::EmergencySequence(), after);
  terminal.screen = term::ScreenState{};
}

}  // namespace
