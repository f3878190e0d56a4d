#include "forms/edit_wrapped.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "forms/application_record.h"
#include "forms/editor_keys.h"
#include "support/program.h"

namespace {

using namespace editor_test;

// The block: lines at rows 20 to 23, columns 3 to 78, fields 24 to 27.
constexpr uint8_t X = 3, MaxLen = 76, FirstField = 24, LastField = 27;
constexpr uint8_t RowOf(uint8_t field) { return static_cast<uint8_t>(20 + field - FirstField); }
constexpr uint8_t EarlierKey = 42;  // LastEndKey before the edit, to see that it is kept

// Full lines are 76 characters. A has inner spaces; W and V are single words.
const std::string A =
    std::string("famous last words to the staff of kestrel ") + "from a coder who likes tea";
const std::string W = "kestreL";  // 68 + 1 + 7 = 76; ends cyan, the colour the blanks are written in
const std::string V = "kestre";
const std::string NoSpace(76, 'w');

struct WrapCase {
  const char* name;
  uint8_t field;
  std::string init;
  std::string keys;  // after these the editor waits for a key, unless finish is empty
  bool cursorWhileWaiting;
  std::string finish;  // the keys that end the edit
  std::string text;
  uint8_t fieldAfter, endKey;
  std::string carry;
  int beeps;
  std::string screen;        // row of the line, columns 3 to 80 ('_' never written)
  std::string colours = "";  // of the first cells from column 3
};

std::string Row(const std::string& shown, std::size_t blanks) {
  return shown + std::string(blanks, ' ') + std::string(78 - shown.size() - blanks, '_');
}

const WrapCase Cases[] = {
    {"SeventySixthCharacterHidesCursorAndNothingMoves", 24, A + " " + V, "L", false, Enter, A + " " + W, 25,
     13, "", 0, Row(A + " " + W, 0)},
    {"FullLineStartsHiddenAndTheNextKeyWraps", 24, A + " " + W, "", false, "c", A, 25, EarlierKey, W + "c", 0,
     Row(A, 9)},
    {"TrailingSpaceIsNoWrapPoint", 24, A + " " + V + " ", "", false, "c", A, 25, EarlierKey, V + " c", 0,
     Row(A, 9)},
    {"SecondOfTwoSpacesIsTheWrapPoint", 24, A.substr(0, 67) + "  " + W, "", false, "c", A.substr(0, 67) + " ",
     25, EarlierKey, W + "c", 0, Row(A.substr(0, 67) + " ", 9)},
    {"OnlySpaceFirstLeavesNothing", 24, " " + NoSpace.substr(1), "", false, "c", "", 25, EarlierKey,
     NoSpace.substr(1) + "c", 0, Row("", 77)},
    {"NoSpaceRefusesWithBeep", 24, NoSpace, "c", false, Enter, NoSpace, 25, 13, "", 1, Row(NoSpace, 0)},
    {"NoSpaceRefusesArrow", 25, NoSpace, Up, false, Enter, NoSpace, 26, 13, "", 1, Row(NoSpace, 0)},
    {"OnlySpaceLastRefuses", 24, NoSpace.substr(1) + " ", "c", false, Enter, NoSpace.substr(1) + " ", 25, 13,
     "", 1, Row(NoSpace.substr(1) + " ", 0)},
    {"NoSpaceBackspaceErasesAndShowsCursor", 24, NoSpace, "c" + Bs, true, Enter, NoSpace.substr(1), 25, 13,
     "", 1, Row(NoSpace.substr(1) + " ", 0)},
    {"NoSpaceEscOnFirstLineIsAccepted", 24, NoSpace, "", false, Esc, NoSpace, 23, 27, "", 0, Row(NoSpace, 0)},
    {"NoSpaceEscOnSecondLineRefused", 25, NoSpace, Esc, false, Enter, NoSpace, 26, 13, "", 1,
     Row(NoSpace, 0)},
    {"EscOnFullSecondLineWraps", 25, A + " " + W, "", false, Esc, A, 26, EarlierKey, W, 0, Row(A, 9)},
    // The last line has no line after it to take a wrapped word: a full line refuses.
    {"FullLastLineRefusesACharacter", 27, A + " " + W, "c", false, Enter, A + " " + W, 28, 13, "", 1,
     Row(A + " " + W, 0)},
    {"FullLastLineRefusesEsc", 27, A + " " + W, Esc, false, Enter, A + " " + W, 28, 13, "", 1,
     Row(A + " " + W, 0)},
    {"FullLastLineBackspaceErasesAndShowsCursor", 27, A + " " + W, "c" + Bs, true, Enter, A + " " + V, 28, 13,
     "", 1, Row(A + " " + V + " ", 0)},
    {"ArrowOnFullFirstLineWraps", 24, A + " " + W, "", false, Up, A, 25, EarlierKey, W, 0, Row(A, 9)},
    {"TypedSpaceWraps", 26, A + " " + W, "", false, " ", A, 27, EarlierKey, W + " ", 0, Row(A, 9)},
    {"EscOnOpenSecondLineIsDropped", 25, "abc", Esc, true, Enter, "abc", 26, 13, "", 0, Row("abc", 0)},
    {"ExtendedKeyOnOpenLineDoesNothing", 25, "abc", F1, true, Enter, "abc", 26, 13, "", 0, Row("abc", 0)},
    {"BackspaceAtStartOfThirdLineClimbs", 26, "", "", true, Bs, "", 25, EarlierKey, "", 0, Row("", 0)},
    {"BackspaceErasesThenClimbs", 25, "ab", Bs + Bs, true, Bs, "", 24, EarlierKey, "", 0, Row("", 2)},
    {"BackspaceAtStartOfFirstLineDoesNothing", 24, "", Bs, true, Enter, "", 25, 13, "", 0, Row("", 0)},
    {"EscOnFirstLineLeavesTheBlock", 24, "words", "", true, Esc, "words", 23, 27, "", 0, Row("words", 0)},
    // A line can hold more than its cells (the first two lines' slots take 78 characters): the
    // text is kept whole, and nothing is drawn beyond column 78. Left, the line shows its start.
    {"LongerStartingTextIsKeptWhole", 25, A + " " + W + "xy", "", false, Enter, A + " " + W + "xy", 26, 13,
     "", 0, Row(A + " " + W, 0)},
    {"LongerStartingTextWrapsAfterItsLastSpace", 25, A + " " + W + "xy", "", false, "c", A, 26, EarlierKey,
     W + "xyc", 0, Row(A, 8)},
    // Backspace erases the last character; the line is still full, so it wraps.
    {"LongerStartingTextErasesAndWraps", 25, A + " " + W + "xyz", "", false, Bs, A, 26, EarlierKey, W + "xy",
     0, Row(A, 8)},
    {"NoUpCasing", 24, "", "h", true, Enter, "h", 25, 13, "", 0, Row("h", 0), "71"},
};

TEST(EditWrappedCases, LinesAreFull) {
  EXPECT_EQ((A + " " + W).size(), MaxLen);
  EXPECT_EQ(NoSpace.size(), MaxLen);
}

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class EditWrappedTest : public ::testing::TestWithParam<WrapCase> {
 protected:
  RunResult Edit(const std::string& keys, BoundedString<255>& result) {
    const WrapCase& c = GetParam();
    ResetProgram();
    PrepareRow(RowOf(c.field));
    CurrentField = c.field;
    LastEndKey = EarlierKey;
    CarryOver = "stale";  // left by an earlier line; every edit starts by emptying it
    vpc::PushKeys(keys);
    return RunGuarded(
        [&] { result = EditWrapped(X, RowOf(c.field), FirstField, LastField, c.init, MaxLen); });
  }
};

TEST_P(EditWrappedTest, KeyScript) {
  const WrapCase& c = GetParam();
  const uint8_t y = RowOf(c.field);
  BoundedString<255> result;

  ASSERT_TRUE(Edit(c.keys, result).scriptEnded);
  EXPECT_EQ(vpc::CursorVisible(), c.cursorWhileWaiting);
  EXPECT_EQ(CurrentField, c.field);
  EXPECT_EQ(LastEndKey, EarlierKey);

  RunResult run = Edit(c.keys + c.finish, result);
  ASSERT_FALSE(run.scriptEnded);
  EXPECT_EQ(vpc::KeysLeft(), 0u);
  EXPECT_EQ(result.View(), c.text);
  EXPECT_EQ(CurrentField, c.fieldAfter);
  EXPECT_EQ(LastEndKey, c.endKey);
  EXPECT_EQ(CarryOver.View(), c.carry);
  EXPECT_EQ(Beeps(), c.beeps);
  EXPECT_FALSE(vpc::CursorVisible());
  EXPECT_EQ(vpc::RowText(y, 3, 80), c.screen);
  EXPECT_EQ(Colours(X, y, c.colours.size()), c.colours);
  EXPECT_EQ(vpc::Bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditWrappedTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

// While a longer line is edited it shows its last 76 characters.
TEST(EditWrapped, LongerStartingTextShowsItsEndWhileEdited) {
  ResetProgram();
  PrepareRow(21);
  CurrentField = 25;
  vpc::PushKeys("c");  // no space to wrap at: refused
  const std::string init = NoSpace + "xyz";
  ASSERT_TRUE(RunGuarded([&] { EditWrapped(X, 21, FirstField, LastField, init, MaxLen); }).scriptEnded);
  EXPECT_EQ(vpc::RowText(21, 1, 80), "__" + init.substr(3) + "__");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_FALSE(vpc::CursorVisible());
}

TEST(EditWrapped, BlanksInTheCurrentAttributeThroughColumn79) {
  ResetProgram();
  PrepareRow(20);
  CurrentField = FirstField;
  vpc::PushKeys("c");
  EditWrapped(X, 20, FirstField, LastField, A + " " + W, MaxLen);
  // The blanks take the colour of the last character shown, the cyan L.
  for (int column = 71; column <= 79; ++column) {
    EXPECT_EQ(vpc::CharAt(column, 20), ' ') << column;
    EXPECT_EQ(vpc::AttrAt(column, 20), 0x03) << column;
  }
  EXPECT_EQ(vpc::CharAt(80, 20), '_');
  EXPECT_EQ(vpc::AttrAt(80, 20), 0x01);
  EXPECT_EQ(vpc::CursorColumn(), 80);
}

TEST(EditWrapped, CarriedWordsStartTheNextLineWithTheCursorAfterThem) {
  ResetProgram();
  CurrentField = FirstField;
  vpc::PushKeys("c");
  ApplicationRecord.LastWords1 = EditWrapped(X, 20, FirstField, LastField, A + " " + W, MaxLen);
  ASSERT_EQ(CurrentField, 25);
  ApplicationRecord.LastWords2 = CarryOver.View();
  vpc::PushKeys("s\r");
  ApplicationRecord.LastWords2 =
      EditWrapped(X, 21, FirstField, LastField, ApplicationRecord.LastWords2, MaxLen);
  EXPECT_EQ(ApplicationRecord.LastWords1.View(), A);
  EXPECT_EQ(ApplicationRecord.LastWords2.View(), W + "cs");
  EXPECT_EQ(vpc::RowText(21, 3, 11), W + "cs");
  EXPECT_EQ(vpc::CursorColumn(), 12);
  EXPECT_EQ(CurrentField, 26);
  EXPECT_TRUE(CarryOver.Empty());
}

// Bells take no cell, so the line's last space can stand beyond the line in the text. The
// range to blank is then empty: nothing is written, and above all no run of spaces over the
// rows below.
TEST(EditWrapped, WrapPointBeyondTheLineBlanksNothing) {
  ResetProgram();
  for (int row = 20; row <= 25; ++row) PrepareRow(row);
  CurrentField = FirstField;
  const std::string bells(100, '\a');
  vpc::PushKeys(bells + "x " + std::string(74, 'y') + "c");
  BoundedString<255> text = EditWrapped(X, 20, FirstField, LastField, "", MaxLen);
  EXPECT_EQ(text.View(), bells + "x");
  EXPECT_EQ(CarryOver.View(), std::string(74, 'y') + "c");
  EXPECT_EQ(CurrentField, 25);
  EXPECT_EQ(vpc::RowText(20, 1, 80), "__x " + std::string(74, 'y') + "__");
  for (int row = 21; row <= 25; ++row) EXPECT_EQ(vpc::RowText(row), std::string(80, '_')) << row;
}

}  // namespace
