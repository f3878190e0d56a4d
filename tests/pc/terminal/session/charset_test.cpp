// What the terminal is taken to take once its character set is chosen: the probe's answer, or
// the locale's guess while that is out, with the alternate screen, the mouse and the cursor's
// colour that go with it; the probe's alternate screen stays the program's while the answer is
// still to come.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/terminal/session/session.h"

namespace {

using term::ProbedCharset;
using term::terminal;

class ChosenCharset : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TERM", "LC_ALL", "LC_CTYPE", "LANG", "NO_COLOR", "COLORTERM"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
      unsetenv(name);
    }
    setenv("TERM", "xterm-256color", 1);
    terminal.screen = term::ScreenState{};
    terminal.mouse = pc::MouseDriver{.installed = true};
  }
  void TearDown() override {
    for (const Saved& s : saved_)
      if (s.had)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
  }

 private:
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST_F(ChosenCharset, FollowsTheProbeOrTheLocale) {
  struct Case {
    const char* name;
    ProbedCharset charset;
    const char* lang;  // nullptr: unset
    bool probeScreenUp;
    bool utf8, alternate, mouse, cursorColour;
  } cases[] = {
      {"UTF-8 answer", ProbedCharset::Utf8, nullptr, false, true, true, true, true},
      {"wide UTF-8 answer", ProbedCharset::Utf8AmbiguousWide, nullptr, false, true, true, true, true},
      {"code page 437 answer", ProbedCharset::Cp437, "en_US.UTF-8", false, false, false, false, false},
      {"no answer yet, UTF-8 locale", ProbedCharset::Unknown, "en_US.UTF-8", true, true, true, true, true},
      {"no answer yet, C locale, probe screen up", ProbedCharset::Unknown, "C", true, false, true, false,
       false},
      {"no answer yet, C locale", ProbedCharset::Unknown, "C", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    if (c.lang != nullptr)
      setenv("LANG", c.lang, 1);
    else
      unsetenv("LANG");
    term::ChooseCharset(c.charset, c.probeScreenUp);
    const term::ScreenState& s = terminal.screen;
    EXPECT_EQ(s.mode.charset == term::Charset::Utf8, c.utf8) << c.name;
    EXPECT_EQ(s.alternateAvailable, c.alternate) << c.name;
    EXPECT_EQ(s.mouseAvailable, c.mouse) << c.name;
    EXPECT_EQ(s.cursorColourAvailable, c.cursorColour) << c.name;
    EXPECT_EQ(s.mode.ambiguousWide, c.charset == ProbedCharset::Utf8AmbiguousWide) << c.name;
    // A code page 437 caller's terminal is drawn with ANSI's own sequences, whatever its TERM.
    if (!c.utf8) {
      EXPECT_EQ(s.sequences.enterAlternate, term::sequence::EnterAlternate) << c.name;
    }
  }
}

// The glyphs of control codes, once the terminal has said it shows them, stay through a switch.
TEST_F(ChosenCharset, ControlGlyphsStayThroughAChoice) {
  term::ChooseCharset(ProbedCharset::Cp437);
  term::ShowControlGlyphs(terminal.screen);
  term::ChooseCharset(ProbedCharset::Cp437);
  EXPECT_TRUE(terminal.screen.mode.controlGlyphs);
}

}  // namespace
