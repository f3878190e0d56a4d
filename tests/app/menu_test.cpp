// The main menu by key and mouse. This file is linked into its own test program, which has a
// RunForm of its own below that records the menu's choices instead of running a form filling.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/driver.h"
#include "common/form_kind.h"
#include "console/console.h"
#include "console/mouse.h"
#include "forms/form_filling.h"
#include "support/program.h"

namespace {
std::vector<FormKind> Started;
int FormKeys = 0;  // keys each recorded form reads, as a form filling would
}  // namespace

// Defined here, RunForm is not taken from the kslcore archive: the form filling's object file
// defines nothing else, so the linker never needs it in this program.
void RunForm(FormKind kind) {
  Started.push_back(kind);
  for (int i = 0; i < FormKeys; ++i) ReadKeyChar();
}

namespace {

// A pixel well inside the text cell.
uint16_t PixelOf(int cell) { return static_cast<uint16_t>((cell - 1) * 8 + 3); }

// The pointer requests of the passes in order: 'S' for a show, 'H' for a hide. The hide that
// goes with placing the pointer before the first pass is left out.
std::string PointerRequests() {
  std::string requests;
  bool placed = false;
  for (const std::string& e : vpc::Log()) {
    if (e.rfind("mouse setpos", 0) == 0) {
      placed = true;
      continue;
    }
    if (placed && e == "mouse hide") {
      placed = false;
      continue;
    }
    if (e == "mouse show") requests += 'S';
    if (e == "mouse hide") requests += 'H';
  }
  return requests;
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    Started.clear();
    FormKeys = 0;
  }
  RunResult RunMenu() {
    return RunGuarded([] { RunMainMenu(); });
  }
};

struct PointerCase {
  int column, row;
  uint16_t buttons;
  std::optional<FormKind> starts;
  bool shown;
};

void PrintTo(const PointerCase& c, std::ostream* os) {
  *os << "buttons " << c.buttons << " at column " << c.column << ", row " << c.row;
}

class MenuPointerTest : public MenuTest, public ::testing::WithParamInterface<PointerCase> {};

// One pass: the button is held as Esc is read.
TEST_P(MenuPointerTest, HeldButtonStartsOnlyInsideTheMenuBox) {
  const PointerCase& c = GetParam();
  vpc::PushMouse(PixelOf(c.column), PixelOf(c.row), c.buttons);
  vpc::PushKey(27);
  RunResult result = RunMenu();
  EXPECT_FALSE(result.halted || result.scriptEnded);
  EXPECT_TRUE(QuitRequested);
  if (c.starts)
    EXPECT_EQ(Started, std::vector<FormKind>{*c.starts});
  else
    EXPECT_TRUE(Started.empty());
  // After a form the menu hides the pointer again (a real form has hidden it already).
  EXPECT_EQ(PointerRequests(), std::string(c.shown ? "S" : "H") + (c.starts ? "H" : ""));
  EXPECT_EQ(vpc::Mouse().visible, c.shown && !c.starts);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, MenuPointerTest,
    ::testing::Values(PointerCase{76, 8, 1, FormKind::AnsiRequest, true},
                      PointerCase{50, 4, 1, FormKind::AnsiArtist, true},
                      PointerCase{60, 5, 1, FormKind::Coder, true},
                      PointerCase{60, 6, 1, FormKind::VgaArtist, true},
                      PointerCase{76, 7, 1, FormKind::DistSite, true},
                      PointerCase{60, 6, 3, FormKind::VgaArtist, true},  // left and right
                      PointerCase{49, 6, 1, std::nullopt, false},        // the box frame
                      PointerCase{77, 6, 1, std::nullopt, false}, PointerCase{60, 3, 1, std::nullopt, false},
                      PointerCase{60, 9, 1, std::nullopt, false}, PointerCase{1, 1, 1, std::nullopt, false},
                      PointerCase{80, 25, 1, std::nullopt, false},
                      PointerCase{60, 6, 2, std::nullopt, true},  // right button alone
                      PointerCase{60, 6, 4, std::nullopt, true},  // middle button alone
                      PointerCase{60, 6, 0, std::nullopt, true}));

TEST_F(MenuTest, EscWithTheButtonHeldOverRow6RunsVgaArtistThenQuits) {
  vpc::PushMouse(PixelOf(60), PixelOf(6), 1);
  vpc::PushKey(27);
  RunResult result = RunMenu();
  EXPECT_EQ(Started, std::vector<FormKind>{FormKind::VgaArtist});
  EXPECT_TRUE(QuitRequested);
  EXPECT_FALSE(result.scriptEnded);  // no further pass looked for a key
  EXPECT_EQ(PointerRequests(), "SH");
}

TEST_F(MenuTest, KeysOneToFiveStartTheFormsInMenuOrder) {
  vpc::PushKeys("12345\x1b");
  RunMenu();
  EXPECT_EQ(Started, (std::vector<FormKind>{FormKind::AnsiArtist, FormKind::Coder, FormKind::VgaArtist,
                                            FormKind::DistSite, FormKind::AnsiRequest}));
}

TEST_F(MenuTest, KeyAndHeldButtonInOnePassRunTwoForms) {
  vpc::PushMouse(PixelOf(60), PixelOf(6), 1);
  vpc::PushKeys("2\x1b");
  RunMenu();
  // Pass 1: the key's form, then the button's; pass 2: Esc, and the button still held.
  EXPECT_EQ(Started, (std::vector<FormKind>{FormKind::Coder, FormKind::VgaArtist, FormKind::VgaArtist}));
}

TEST_F(MenuTest, HeldButtonStartsAgainOnEveryPass) {
  vpc::PushMouse(PixelOf(55), PixelOf(5), 1);
  vpc::PushKeys("  \x1b");
  RunMenu();
  EXPECT_EQ(Started, std::vector<FormKind>(3, FormKind::Coder));
}

TEST_F(MenuTest, PointerIsShownExactlyWhileInsideTheBox) {
  struct Place {
    int column, row;
  };
  const Place places[] = {{49, 4}, {50, 4}, {76, 8}, {77, 8}, {76, 9}, {60, 3}, {60, 4}, {1, 25}};
  // Each place is read in the pass of the key before it.
  for (const Place& p : places) {
    vpc::PushKey(' ');
    vpc::PushMouse(PixelOf(p.column), PixelOf(p.row), 0);
  }
  vpc::PushKey(27);
  RunMenu();
  EXPECT_TRUE(Started.empty());
  EXPECT_EQ(PointerRequests(), "HSSHHHSHH");
  EXPECT_FALSE(vpc::Mouse().visible);
}

TEST_F(MenuTest, PointerIsPlacedOnTheFirstEntryBeforeTheFirstPassAndNotShownYet) {
  vpc::PushKey(27);
  RunMenu();
  const std::vector<std::string>& log = vpc::Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "mouse setpos 415 31");
  EXPECT_EQ(log[1], "mouse hide");  // the pointer is not on view yet; presses of the intro go
  EXPECT_EQ(log[2], "mouse show");  // read back on row 4, column 52
  EXPECT_TRUE(Started.empty());
}

TEST_F(MenuTest, WithoutADriverTheMenuWorksByKeyboardAlone) {
  vpc::SetMouseInstalled(false);
  vpc::PushMouse(PixelOf(60), PixelOf(6), 1);
  vpc::PushKeys("3 \x1b");
  RunMenu();
  EXPECT_EQ(Started, std::vector<FormKind>{FormKind::VgaArtist});
  EXPECT_TRUE(vpc::Log().empty());
}

TEST_F(MenuTest, ClickInAWholeRunStartsTheRequestOnce) {
  vpc::PushKeys("x ");  // the intro prompt, then a first menu pass
  vpc::PushMouse(PixelOf(76), PixelOf(8), 1);
  vpc::PushKey(' ');
  vpc::PushMouse(PixelOf(76), PixelOf(8), 0);
  vpc::PushKey(27);
  RunResult result = RunWholeProgram();
  EXPECT_TRUE(result.halted);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Started, std::vector<FormKind>{FormKind::AnsiRequest});
  EXPECT_EQ(vpc::AllocatedBytes(), 0u);  // the start-up window was closed
}

// A click made while the menu is not looking, pressed and released long before the menu
// reads the mouse again, starts nothing: on the intro (the pointer is then put on entry 1),
// in a form, or in its confirmation window.
struct ClickElsewhereCase {
  const char* name;
  int column, row;
  std::string keysBefore;  // the click comes right after these keys are read
  std::string keysAfter;
  std::vector<FormKind> started;
};

void PrintTo(const ClickElsewhereCase& c, std::ostream* out) { *out << c.name; }

class ClickElsewhereTest : public MenuTest, public ::testing::WithParamInterface<ClickElsewhereCase> {};

TEST_P(ClickElsewhereTest, StartsNoForm) {
  const ClickElsewhereCase& c = GetParam();
  FormKeys = 2;  // a field's key, then Enter in the confirmation
  vpc::PushKeys(c.keysBefore);
  vpc::PushMouse(PixelOf(c.column), PixelOf(c.row), 1);
  vpc::PushMouse(PixelOf(c.column), PixelOf(c.row), 0);
  vpc::PushKeys(c.keysAfter);
  vpc::PushKeys("  \x1b");  // two passes of the menu, then quit
  RunResult result = RunWholeProgram();
  EXPECT_TRUE(result.halted);
  EXPECT_EQ(Started, c.started);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ClickElsewhereTest,
    ::testing::Values(ClickElsewhereCase{"AnywhereOnTheIntro", 10, 20, "", "x", {}},
                      ClickElsewhereCase{"OnTheIntroWhereTheMenuWillBe", 60, 6, "", "x", {}},
                      ClickElsewhereCase{"InAFormOverAnEntryRow", 60, 6, "x2a", "\r", {FormKind::Coder}},
                      ClickElsewhereCase{"InTheConfirmationWindow", 60, 8, "x2a\r", "", {FormKind::Coder}}),
    [](const auto& info) { return std::string(info.param.name); });

// The latch is kept for what it is for: a quick click while the menu runs, pressed and released
// between two of its reads, starts the form; and a button held as the menu comes back counts,
// as the driver reports the buttons that are down now.
TEST_F(MenuTest, AQuickClickBetweenTwoMenuReadsStillCounts) {
  vpc::PushKeys("x ");
  vpc::PushMouse(PixelOf(60), PixelOf(7), 1);
  vpc::PushMouse(PixelOf(60), PixelOf(7), 0);
  vpc::PushKeys(" \x1b");
  RunWholeProgram();
  EXPECT_EQ(Started, std::vector<FormKind>{FormKind::DistSite});
}

TEST_F(MenuTest, AButtonStillHeldWhenTheFormEndsCounts) {
  FormKeys = 1;
  vpc::PushKeys("x2");
  vpc::PushMouse(PixelOf(60), PixelOf(6), 1);  // pressed in the coder form, over row 6
  vpc::PushKeys("\r ");                        // the form ends; the menu reads a key
  vpc::PushKey(' ');                           // read by the form the held button starts
  vpc::PushMouse(PixelOf(60), PixelOf(6), 0);
  vpc::PushKey(27);
  RunWholeProgram();
  EXPECT_EQ(Started, (std::vector<FormKind>{FormKind::Coder, FormKind::VgaArtist}));
}

}  // namespace
