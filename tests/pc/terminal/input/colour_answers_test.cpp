// What the terminals' answers about their colours say, read from their bodies as they come.
#include "pc/terminal/input/colour_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using term::ColourDepth;

// Checks the colour depth read from the body of a terminal's answer, without its introducer or
// terminator. Each row goes to either the DCS or the OSC parser and runs as its own test. Bodies
// that are malformed, refused or about something else must give Unknown.
struct AnswerCase {
  // Becomes the test's name suffix, so it must be unique in the table and hold only characters
  // gtest accepts in a name, such as letters and digits.
  const char* name;
  bool dcs;  // else OSC
  const char* body;
  ColourDepth depth;
};

class AnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, Depth) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(c.dcs ? term::DepthOfDcs(c.body) : term::DepthOfOsc(c.body), c.depth);
}

// A value may come in hex or as plain digits: ColoursUnencoded carries 256 as it stands and still
// gives Palette256. TwoNamesTheMostCounts joins the pairs of Colours256 and RgbBits with a
// semicolon, and the deeper one, Direct, wins. In the OSC rows the index decides first: 130 and
// 255 give Palette256, 1 is among the 16 ANSI colours and 300 is past the last entry, 255. A good
// index is not enough, as 130 followed by a question mark or nothing stays Unknown.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(
        // XTGETTCAP: DCS 1 + r name = value, both in hex; DCS 0 + r for a name not known.
        AnswerCase{"Colours256", true, "1+r636f6c6f7273=323536", ColourDepth::Palette256},
        AnswerCase{"ColoursUnencoded", true, "1+r636f6c6f7273=256", ColourDepth::Palette256},
        AnswerCase{"TermcapCo", true, "1+r436f=323536", ColourDepth::Palette256},
        AnswerCase{"Colours88", true, "1+r636f6c6f7273=3838", ColourDepth::Unknown},
        AnswerCase{"Colours16", true, "1+r636f6c6f7273=3136", ColourDepth::Unknown},
        AnswerCase{"ColoursDirect", true, "1+r636f6c6f7273=3136373737323136", ColourDepth::Direct},
        AnswerCase{"RgbBits", true, "1+r524742=38", ColourDepth::Direct},
        AnswerCase{"RgbBitsEachChannel", true, "1+r524742=382F382F38", ColourDepth::Direct},
        AnswerCase{"RgbFlag", true, "1+r524742", ColourDepth::Direct},
        AnswerCase{"RgbNone", true, "1+r524742=2D31", ColourDepth::Unknown},
        AnswerCase{"TcFlag", true, "1+r5463", ColourDepth::Direct},
        AnswerCase{"NotKnown", true, "0+r524742", ColourDepth::Unknown},
        AnswerCase{"TwoNamesTheMostCounts", true, "1+r636f6c6f7273=323536;524742=38", ColourDepth::Direct},
        AnswerCase{"OtherName", true, "1+r544e=787465726d", ColourDepth::Unknown},
        AnswerCase{"NotHex", true, "1+rzz=323536", ColourDepth::Unknown},
        AnswerCase{"StatusString", true, "1$r0m", ColourDepth::Unknown},
        AnswerCase{"Empty", true, "", ColourDepth::Unknown},
        // OSC 4 ; index ; colour: an entry past the 16 ANSI colours.
        AnswerCase{"Entry130", false, "4;130;rgb:afaf/5f5f/0000", ColourDepth::Palette256},
        AnswerCase{"Entry255TwoDigits", false, "4;255;rgb:ee/ee/ee", ColourDepth::Palette256},
        AnswerCase{"AnsiEntry", false, "4;1;rgb:cdcd/0000/0000", ColourDepth::Unknown},
        AnswerCase{"TheQuestionEchoed", false, "4;130;?", ColourDepth::Unknown},
        AnswerCase{"NoColour", false, "4;130;", ColourDepth::Unknown},
        AnswerCase{"PastThePalette", false, "4;300;rgb:0/0/0", ColourDepth::Unknown},
        AnswerCase{"Background", false, "11;rgb:0000/0000/0000", ColourDepth::Unknown}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
