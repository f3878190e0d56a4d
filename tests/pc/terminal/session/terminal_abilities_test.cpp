// What terminfo's entry for $TERM lets the program send: cursor shapes, the alternate screen,
// mouse reporting, the codes that end single attributes, and whether it can draw at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "pc/terminal/session/environment.h"

namespace {

struct Kind {
  const char* term;  // nullptr: TERM unset
  bool shapes, alternate, mouse;
  bool drawsAnswered, drawsSilent;  // AddressesCursor with and without an answer to the probe
  bool singly;                      // SGR 22, 24, 25 and 27 end single attributes
};

// Debian's terminfo entries; a name terminfo does not know is taken for an xterm-like terminal
// where it answers the probe.
constexpr Kind Kinds[] = {
    {"xterm-256color", true, true, true, true, true, true},
    {"tmux-256color", true, true, true, true, true, true},
    {"screen", false, true, true, true, true, true},
    {"rxvt-unicode-256color", false, true, true, true, true, true},
    {"linux", false, false, true, true, true, true},
    {"vt100", false, false, false, true, true, false},
    {"ansi", false, false, false, true, true, false},
    {"dumb", false, false, false, false, false, false},
    {"no-such-terminal", true, true, true, true, false, true},
    {nullptr, true, true, true, true, false, true},
};

class TerminalAbilities : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* term = std::getenv("TERM");
    hadTerm_ = term != nullptr;
    if (hadTerm_) savedTerm_ = term;
  }
  void TearDown() override {
    if (hadTerm_)
      setenv("TERM", savedTerm_.c_str(), 1);
    else
      unsetenv("TERM");
  }

 private:
  bool hadTerm_ = false;
  std::string savedTerm_;
};

TEST_F(TerminalAbilities, FollowTerminfo) {
  for (const Kind& k : Kinds) {
    if (k.term == nullptr)
      unsetenv("TERM");
    else
      setenv("TERM", k.term, 1);
    const char* name = k.term == nullptr ? "(unset)" : k.term;
    EXPECT_EQ(term::TakesCursorShapes(true, 1), k.shapes) << name;
    EXPECT_EQ(term::HasAlternateScreen(true, 1), k.alternate) << name;
    EXPECT_EQ(term::ReportsMouse(true, 1), k.mouse) << name;
    EXPECT_EQ(term::AddressesCursor(true, 1), k.drawsAnswered) << name;
    EXPECT_EQ(term::AddressesCursor(false, 1), k.drawsSilent) << name;
    EXPECT_EQ(term::EndsAttributesSingly(1), k.singly) << name;
    // A code page 437 caller gets none of them, whatever its TERM.
    EXPECT_FALSE(term::TakesCursorShapes(false, 1) || term::HasAlternateScreen(false, 1) ||
                 term::ReportsMouse(false, 1))
        << name;
  }
}

// The alternate screen is entered and left as terminfo's entry says (xterm's also saves and puts
// back the window title, rxvt's resets the scrolling region); xterm's where terminfo does not
// know the terminal, and for a code page 437 caller, whatever its TERM.
TEST_F(TerminalAbilities, TheAlternateScreenAsTerminfoEntersIt) {
  for (const Kind& k : Kinds) {
    if (!k.alternate) continue;
    if (k.term == nullptr)
      unsetenv("TERM");
    else
      setenv("TERM", k.term, 1);
    const char* name = k.term == nullptr ? "(unset)" : k.term;
    const term::SequenceTable utf8 = term::ChooseSequences(true, 1);
    EXPECT_NE(utf8.enterAlternate.find("\x1b[?1049h"), std::string::npos) << name;
    EXPECT_NE(utf8.leaveAlternate.find("\x1b[?1049l"), std::string::npos) << name;
    if (!term::KnownToTerminfo(1)) {
      EXPECT_EQ(utf8.enterAlternate, term::sequence::EnterAlternate) << name;
      EXPECT_EQ(utf8.leaveAlternate, term::sequence::LeaveAlternate) << name;
    }
    const term::SequenceTable cp437 = term::ChooseSequences(false, 1);
    EXPECT_EQ(cp437.enterAlternate, term::sequence::EnterAlternate) << name;
  }
}

// What the probe asks about the colours, and what the answers then give: more than terminfo's
// choice where they say so, never fewer, and nothing to a code page 437 caller or in the
// monochrome look.
TEST_F(TerminalAbilities, ColourQuestionsAndWhatTheAnswersGive) {
  using term::ColourDepth;
  using term::Colours;
  unsetenv("COLORTERM");
  unsetenv("NO_COLOR");
  const std::string all = std::string(term::sequence::AskColours) +
                          std::string(term::sequence::AskDirectColour) +
                          std::string(term::sequence::AskPaletteEntry);
  const std::pair<const char*, std::string> asked[] = {
      {"xterm", all},
      {"putty", all},
      {"xterm-256color", std::string(term::sequence::AskDirectColour)},
      {"screen", ""},
      {"screen-256color", ""},
      {"vt100", ""},
  };
  for (const auto& [name, questions] : asked) {
    setenv("TERM", name, 1);
    EXPECT_EQ(term::ColourQuestions(1), questions) << name;
  }
  setenv("TERM", "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
  EXPECT_EQ(term::ColourQuestions(1), "");
  unsetenv("COLORTERM");

  struct Case {
    Colours chosen;
    ColourDepth answered;
    bool utf8;
    Colours colours;
  } cases[] = {
      {Colours::Sixteen, ColourDepth::Unknown, true, Colours::Sixteen},
      {Colours::Sixteen, ColourDepth::Palette256, true, Colours::Palette256},
      {Colours::Sixteen, ColourDepth::Direct, true, Colours::TrueColour},
      {Colours::Palette256, ColourDepth::Palette256, true, Colours::Palette256},
      {Colours::Palette256, ColourDepth::Direct, true, Colours::TrueColour},
      {Colours::TrueColour, ColourDepth::Palette256, true, Colours::TrueColour},
      {Colours::Monochrome, ColourDepth::Direct, true, Colours::Monochrome},
      {Colours::Sixteen, ColourDepth::Direct, false, Colours::Sixteen},
  };
  for (const Case& c : cases)
    EXPECT_EQ(term::WithAnsweredColours(c.chosen, c.answered, c.utf8), c.colours)
        << int(c.chosen) << " " << int(c.answered) << " " << c.utf8;
}

}  // namespace

namespace {

// The render mode, made of the character set, terminfo's facts and the colours answered: a code
// page 437 caller erases as ANSI.SYS does whatever terminfo says, a UTF-8 terminal as bce and
// ech allow; answers give more colours, never fewer.
TEST(RenderModeChoice, FromTheFactsAndTheAnswers) {
  term::ModeFacts facts{.colours = term::Colours::Sixteen,
                        .cursorShapes = true,
                        .dim = true,
                        .endsSingly = false,
                        .backgroundErase = true,
                        .eraseCharacters = true};
  term::RenderMode utf8 = term::ComposeRenderMode(true, true, facts, term::ColourDepth::Palette256);
  EXPECT_EQ(utf8.charset, term::Charset::Utf8);
  EXPECT_EQ(utf8.colours, term::Colours::Palette256);
  EXPECT_TRUE(utf8.cursorShapes && utf8.dim && utf8.offByReset && utf8.ambiguousWide);
  EXPECT_TRUE(utf8.eraseLine && utf8.eraseCharacters);
  facts.backgroundErase = false;
  term::RenderMode noBce = term::ComposeRenderMode(true, false, facts, term::ColourDepth::Unknown);
  EXPECT_FALSE(noBce.eraseLine || noBce.eraseCharacters || noBce.ambiguousWide);
  EXPECT_EQ(noBce.colours, term::Colours::Sixteen);
  term::RenderMode cp437 = term::ComposeRenderMode(false, true, facts, term::ColourDepth::Direct);
  EXPECT_EQ(cp437.charset, term::Charset::Cp437);
  EXPECT_EQ(cp437.colours, term::Colours::Sixteen);
  EXPECT_TRUE(cp437.eraseLine);
  EXPECT_FALSE(cp437.eraseCharacters || cp437.ambiguousWide);
}

}  // namespace
