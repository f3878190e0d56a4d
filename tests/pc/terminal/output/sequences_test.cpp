// The sequences the renderer writes: each cursor move from a known or unknown position, the
// weight it is chosen by, and the rendition of every attribute in every mode.
#include "pc/terminal/output/sequences.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/terminal/output/render_modes.h"

namespace {

using term::Charset;
using term::Colours;
using term::RenderMode;
using namespace modes;

std::string Written(const term::CursorMove& move) {
  std::string out;
  term::AppendMove(move, out);
  return out;
}

// From (fromColumn, fromRow) to (toColumn, toRow), 1-based; 0: unknown.
struct MoveCase {
  const char* name;
  RenderMode mode;
  int fromColumn, fromRow, toColumn, toRow;
  const char* bytes;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name << " in " << ::testing::PrintToString(c.mode);
}

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, CheapestMove) {
  const MoveCase& c = GetParam();
  term::CursorMove move =
      term::CheapestMove(c.fromColumn - 1, c.fromRow - 1, c.toColumn - 1, c.toRow - 1, c.mode);
  EXPECT_EQ(Written(move), c.bytes);
  EXPECT_EQ(move.cost, static_cast<int>(std::string(c.bytes).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTest,
    ::testing::Values(
        // xterm-like terminals take CR, LF, BS, CHA and VPA besides CUP and the relative moves.
        MoveCase{"CarriageReturn", Utf8Sixteen, 50, 3, 1, 3, "\r"},
        MoveCase{"NewLine", Utf8Sixteen, 50, 3, 1, 4, "\r\n"},
        MoveCase{"LineFeeds", Utf8Sixteen, 7, 3, 7, 5, "\n\n"},
        MoveCase{"Forward", Utf8Sixteen, 10, 3, 12, 3, "\x1b[2C"},
        MoveCase{"ForwardOne", Utf8Sixteen, 10, 3, 11, 3, "\x1b[C"},
        MoveCase{"Backspaces", Utf8Sixteen, 40, 3, 38, 3, "\b\b"},
        MoveCase{"BackFar", Utf8Sixteen, 40, 3, 30, 3, "\x1b[10D"},
        MoveCase{"ColumnAbsolute", Utf8Sixteen, 70, 3, 6, 3, "\x1b[6G"},
        MoveCase{"RowAbsolute", Utf8Sixteen, 30, 20, 30, 3, "\x1b[3d"},
        MoveCase{"RowDown", Utf8Sixteen, 30, 3, 30, 20, "\x1b[17B"},
        MoveCase{"RowUp", Utf8Sixteen, 30, 20, 30, 19, "\x1b[A"},
        MoveCase{"ForwardAndDown", Utf8Sixteen, 20, 3, 25, 4, "\x1b[5C\n"},
        MoveCase{"BothWays", Utf8Sixteen, 50, 3, 21, 11, "\x1b[11;21H"},
        MoveCase{"Home", Utf8Sixteen, 50, 13, 1, 1, "\x1b[H"},
        MoveCase{"FirstColumnTwoRowsDown", Utf8Sixteen, 50, 13, 1, 15, "\r\n\n"},
        // Of equally cheap ways the position is taken (here against CR and CUD).
        MoveCase{"PositionOnATie", Utf8Sixteen, 50, 13, 1, 20, "\x1b[20H"},
        // After the last column the column is unknown, the row not.
        MoveCase{"UnknownColumnSameRow", Utf8Sixteen, 0, 3, 20, 3, "\x1b[20G"},
        MoveCase{"UnknownColumnNextRowStart", Utf8Sixteen, 0, 3, 1, 4, "\r\n"},
        MoveCase{"UnknownColumnNextRow", Utf8Sixteen, 0, 5, 5, 6, "\x1b[5G\n"},
        MoveCase{"UnknownPosition", Utf8Sixteen, 0, 0, 40, 12, "\x1b[12;40H"},
        // ANSI-BBS terminals: CUP, CUU/CUD/CUF/CUB and CR only.
        MoveCase{"Cp437CarriageReturn", Cp437, 50, 3, 1, 3, "\r"},
        MoveCase{"Cp437Back", Cp437, 40, 3, 38, 3, "\x1b[2D"},
        MoveCase{"Cp437Down", Cp437, 30, 3, 30, 4, "\x1b[B"},
        MoveCase{"Cp437Up", Cp437, 30, 20, 30, 3, "\x1b[17A"},
        MoveCase{"Cp437UpToTheFirstColumn", Cp437, 1, 20, 1, 3, "\x1b[3H"},
        MoveCase{"Cp437NextRowStart", Cp437, 50, 3, 1, 4, "\x1b[4H"},
        MoveCase{"Cp437ColumnFar", Cp437, 70, 3, 6, 3, "\x1b[64D"},
        MoveCase{"Cp437UnknownColumn", Cp437, 0, 3, 20, 3, "\x1b[3;20H"},
        MoveCase{"Cp437UnknownPosition", Cp437, 0, 0, 1, 1, "\x1b[H"},
        // Monochrome moves as its character set does.
        MoveCase{"MonoRowAbsolute", Utf8Mono, 30, 20, 30, 3, "\x1b[3d"}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// A move is chosen by its cost, so the cost must be what it writes, from anywhere to anywhere.
TEST(MoveCostTest, CostIsTheLengthOfWhatIsWritten) {
  for (const RenderMode& mode : {Utf8Sixteen, Cp437})
    for (int fromRow : {-1, 0, 1, 9, 10, 24})
      for (int fromColumn = -1; fromColumn < term::Columns; ++fromColumn)
        for (int to = 0; to < term::Cells; ++to) {
          int column = to % term::Columns, row = to / term::Columns;
          term::CursorMove move = term::CheapestMove(fromColumn, fromRow, column, row, mode);
          ASSERT_EQ(move.cost, static_cast<int>(Written(move).size()))
              << fromColumn << "," << fromRow << " -> " << column << "," << row;
        }
}

TEST(MoveCursorTest, MovesOnlyWhereTheCursorIsNotAndRemembersIt) {
  term::Pen pen;
  std::string out;
  term::MoveCursor(pen, 4, 2, Utf8Sixteen, out);
  EXPECT_EQ(out, "\x1b[3;5H");
  term::MoveCursor(pen, 4, 2, Utf8Sixteen, out);
  EXPECT_EQ(out, "\x1b[3;5H");
  term::MoveCursor(pen, 0, 3, Utf8Sixteen, out);
  EXPECT_EQ(out, "\x1b[3;5H\r\n");
  EXPECT_EQ(pen.column, 0);
  EXPECT_EQ(pen.row, 3);
}

struct ColourCase {
  uint8_t attribute;
  RenderMode mode;
  const char* rendition;  // the SGR parameters
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << "attribute " << std::hex << std::uppercase << static_cast<int>(c.attribute) << "h in "
      << ::testing::PrintToString(c.mode);
}

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, AttributeToSgr) {
  const ColourCase& c = GetParam();
  // From a rendition that shares nothing with the cases' attributes.
  term::Pen pen{
      .column = -1, .row = -1, .renditionKnown = true, .rendition = term::RenditionOf(0x70, c.mode)};
  std::string out;
  term::AppendRendition(pen, term::RenditionOf(c.attribute, c.mode), c.mode, out);
  EXPECT_EQ(out, std::string("\x1b[") + c.rendition + "m");
  // Once drawn in, the rendition costs nothing again.
  term::AppendRendition(pen, term::RenditionOf(c.attribute, c.mode), c.mode, out);
  EXPECT_EQ(out, std::string("\x1b[") + c.rendition + "m");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ColourTest,
    ::testing::Values(
        // PC blue is ANSI 4, PC red ANSI 1; brown is ANSI yellow; bright colours as 90-97.
        ColourCase{0x01, Utf8Sixteen, "34;40"}, ColourCase{0x04, Utf8Sixteen, "31;40"},
        ColourCase{0x06, Utf8Sixteen, "33;40"}, ColourCase{0x0C, Utf8Sixteen, "91;40"},
        ColourCase{0x39, Utf8Sixteen, "94;46"}, ColourCase{0xC7, Utf8Sixteen, "5;37;41"},
        // The exact VGA palette: brown is AA5500h.
        ColourCase{0x06, Utf8True, "38;2;170;85;0;48;2;0;0;0"},
        ColourCase{0x1F, Utf8True, "38;2;255;255;255;48;2;0;0;170"},
        // Code page 437 terminals: bright by SGR 1, and a reset before switching anything off.
        ColourCase{0x0C, Cp437, "1;31;40"}, ColourCase{0x04, Cp437, "31;40"},
        ColourCase{0xC7, Cp437, "5;37;41"},
        // Monochrome: underline for foreground 1, reverse for 70h, bright, blink; no colour.
        ColourCase{0x01, Utf8Mono, "4;27"}, ColourCase{0x09, Utf8Mono, "1;4;27"},
        ColourCase{0x0F, Utf8Mono, "1;27"}, ColourCase{0x87, Utf8Mono, "5;27"},
        ColourCase{0x07, Utf8Mono, "27"}));

TEST(RenditionTest, UnknownRenditionStartsFromAReset) {
  term::Pen pen;
  std::string out;
  term::AppendRendition(pen, term::RenditionOf(0x1E, Utf8Sixteen), Utf8Sixteen, out);
  EXPECT_EQ(out, "\x1b[0;93;44m");
}

TEST(CharacterTest, EachCharsetsBytes) {
  std::string out;
  for (uint8_t c : {0x41, 0x01, 0xCD}) term::AppendCharacter(c, Utf8Sixteen, out);
  EXPECT_EQ(out, "A\u263A\u2550");
  out.clear();
  for (uint8_t c : {0x41, 0x01, 0xCD}) term::AppendCharacter(c, Cp437, out);
  EXPECT_EQ(out, "A\x01\xCD");
}

}  // namespace
