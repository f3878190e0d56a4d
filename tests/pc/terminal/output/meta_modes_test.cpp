// Alt as an ESC prefix: what is asked, what is set, and what the way out gives back for each
// answer the terminal may give (or not give).
#include "pc/terminal/output/meta_modes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Asked the first time the modes go on only: after a stop the terminal's answer still stands.
TEST(MetaModes, AskedOnceTurnedOnEachTime) {
  term::MetaModes modes;
  std::string out;
  term::MetaModesOn(modes, out);
  EXPECT_EQ(out, "\x1b[?1036$p\x1b[?1039$p\x1b[?1036h\x1b[?1039h");
  EXPECT_TRUE(modes.on);
  out.clear();
  term::MetaModesOn(modes, out);
  EXPECT_EQ(out, "\x1b[?1036h\x1b[?1039h");
}

struct GiveBackCase {
  const char* name;
  int answer1036, answer1039;  // the DECRQM setting, -1 for no answer
  const char* back;
};

const GiveBackCase GiveBackCases[] = {
    {"NoAnswerIsReset", -1, -1, "\x1b[?1036l\x1b[?1039l"},
    {"XtermDefaults", 2, 2, "\x1b[?1036l\x1b[?1039l"},
    {"XtermWithMetaSendsEscape", 1, 2, "\x1b[?1036h\x1b[?1039l"},
    {"VteSetAndUnknown", 1, 0, "\x1b[?1036h\x1b[?1039l"},
    {"PermanentlySet", 3, 4, "\x1b[?1036h\x1b[?1039l"},
    {"OneAnswered", -1, 1, "\x1b[?1036l\x1b[?1039h"},
};

void PrintTo(const GiveBackCase& c, std::ostream* os) { *os << c.name; }

class MetaModesBack : public ::testing::TestWithParam<GiveBackCase> {};

TEST_P(MetaModesBack, AsTheTerminalSaidElseReset) {
  term::MetaModes modes;
  const GiveBackCase& c = GetParam();
  if (c.answer1036 >= 0) {
    EXPECT_TRUE(term::TakeModeReport(modes, 1036, static_cast<uint8_t>(c.answer1036)));
  }
  if (c.answer1039 >= 0) {
    EXPECT_TRUE(term::TakeModeReport(modes, 1039, static_cast<uint8_t>(c.answer1039)));
  }
  EXPECT_EQ(term::MetaModesBack(modes), c.back);
}

INSTANTIATE_TEST_SUITE_P(Answers, MetaModesBack, ::testing::ValuesIn(GiveBackCases),
                         [](const ::testing::TestParamInfo<GiveBackCase>& info) { return info.param.name; });

TEST(MetaModes, OtherModesAndSettingsAreNotTaken) {
  term::MetaModes modes;
  EXPECT_FALSE(term::TakeModeReport(modes, 1049, 1));
  EXPECT_FALSE(term::TakeModeReport(modes, 1036, 5));
  EXPECT_EQ(term::MetaModesBack(modes), "\x1b[?1036l\x1b[?1039l");
}

}  // namespace
