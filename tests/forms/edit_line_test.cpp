#include "forms/edit_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "forms/application_record.h"
#include "forms/editor_keys.h"
#include "support/program.h"

namespace {

using namespace editor_test;

constexpr uint8_t X = 10, Y = 5;

struct LineCase {
  const char* name;
  std::string init;
  uint8_t maxLen;
  bool upCaseAll;
  std::string keys;  // after these the editor waits for the next key
  bool cursorWhileWaiting;
  // Refused keys count here, while BEL characters typed into the text count in bells: a full field
  // given one more letter yields one beep and no bell.
  int beeps;
  std::string screen;   // row Y from column X; '_' where nothing was written
  // One digit a cell, the low half of its attribute. In these rows capitals are 3, lower-case
  // vowels 8, other written characters 7, and 1 marks an untouched cell.
  std::string colours;  // foreground of those cells
  std::string finish;   // the key that then ends the edit
  std::string text;     // the result
  // Enter moves on a field (5 to 6, key 13) and Esc moves back one (5 to 4, key 27); from field 1
  // Esc gives 0.
  uint8_t fieldBefore, fieldAfter, endKey;
  int bells = 0;
};

const LineCase Cases[] = {
    {"HandleIsCapitalisedAndColouredByClass", "", 22, false, "handle", true, 0, "Handle_", "3877781", Enter,
     "Handle", 5, 6, 13},
    {"UpCasedAgainAfterErasingEverything", "", 22, false, "handle" + Times(6, Bs) + "x", true, 0, "X     _",
     "3888881", Enter, "X", 5, 6, 13},
    {"StartingTextMeansNoUpCasing", "bob", 22, false, "x", true, 0, "bobx_", "78771", Enter, "bobx", 5, 6,
     13},
    {"StartingTextErasedThenUpCased", "bob", 22, false, Times(3, Bs) + "x", true, 0, "X  _", "3771", Enter,
     "X", 5, 6, 13},
    {"UpCaseAllTouchesOnlyAToZ", "", 22, true, "486dx2 a\x82", true, 0, "486DX2 A\x82_", "7773377371", Enter,
     "486DX2 A\x82", 5, 6, 13},
    {"AccentedLetterIsNotUpCased", "", 22, false, "\x87x", true, 0, "\x87x_", "771", Enter, "\x87x", 5, 6,
     13},
    {"FullFieldHidesCursorAndRefusesThePrintable", "", 3, false, "abcd", false, 1, "Abc_", "3771", Enter,
     "Abc", 5, 6, 13},
    {"ArrowAtOpenFieldDoesNothing", "", 3, false, "ab" + Up, true, 0, "Ab_", "371", Enter, "Ab", 5, 6, 13},
    {"ArrowAtFullFieldBeeps", "", 3, false, "abc" + Up, false, 1, "Abc_", "3771", Enter, "Abc", 5, 6, 13},
    {"ExtendedKeyInEmptyFieldLeavesItEmpty", "", 22, false, F1 + "h", true, 0, "H_", "31", Enter, "H", 5, 6,
     13},
    {"BackspaceAtLeftEdgeBeeps", "", 22, false, Bs, true, 1, "_", "1", Enter, "", 5, 6, 13},
    {"BackspaceAtFullFieldShowsCursorAgain", "", 3, false, "abc" + Bs, true, 0, "Ab _", "3771", Enter, "Ab",
     5, 6, 13},
    {"StartingTextOfExactlyMaxLenHidesCursor", "abc", 3, false, "", false, 0, "abc_", "8771", Enter, "abc", 5,
     6, 13},
    {"StartingTextOfExactlyMaxLenRefusesFirstKey", "abc", 3, false, "x", false, 1, "abc_", "8771", Enter,
     "abc", 5, 6, 13},
    {"BellLengthensTextWithoutUsingACell", "", 3, false, "a\ab" + std::string("c"), false, 0, "Abc_", "3771",
     Enter, "A\abc", 5, 6, 13, 1},
    {"TabShowsAsACell", "", 22, false, "a\tb", true, 0, "A\tb_", "3771", Enter, "A\tb", 5, 6, 13},
    {"MaxLenOneTakesYAsUpperCase", "", 1, false, "y", false, 0, "Y_", "31", Enter, "Y", 5, 6, 13},
    {"MaxLenOneRefusesASecondKey", "", 1, false, "yz", false, 1, "Y_", "31", Enter, "Y", 5, 6, 13},
    {"MaxLenOneBackspaceErasesAndShowsCursor", "", 1, false, "yz" + Bs, true, 1, " _", "31", Enter, "", 5, 6,
     13},
    {"EscAtFullFieldDoesNotBeep", "", 3, false, "abc", false, 0, "Abc_", "3771", Esc, "Abc", 5, 4, 27},
    {"EscInFirstFieldLeavesZero", "hi", 22, false, "", true, 0, "hi_", "781", Esc, "hi", 1, 0, 27},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; failures then print the case's name instead of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class EditLineTest : public ::testing::TestWithParam<LineCase> {
 protected:
  // A fresh run of the editor on the form row with the given keys.
  RunResult Edit(const std::string& keys, BoundedString<255>& result) {
    const LineCase& c = GetParam();
    ResetProgram();
    PrepareRow(Y);
    CurrentField = c.fieldBefore;
    // Zero is neither 13 nor 27, so a premature end of the edit would show.
    LastEndKey = 0;
    CarryOver = "stale";
    vpc::PushKeys(keys);
    return RunGuarded([&] { result = EditLine(X, Y, c.init, c.maxLen, c.upCaseAll); });
  }
};

TEST_P(EditLineTest, KeyScript) {
  const LineCase& c = GetParam();
  BoundedString<255> result;

  // The keys run out while the editor asks for another, so the checks up to the saved page see an
  // edit still in progress.
  ASSERT_TRUE(Edit(c.keys, result).scriptEnded);
  EXPECT_EQ(vpc::CursorVisible(), c.cursorWhileWaiting);
  EXPECT_EQ(Beeps(), c.beeps);
  EXPECT_EQ(vpc::Bells(), c.bells);
  // Both end columns are included: "Handle_" reads columns 10 to 16, and its last '_' proves that
  // nothing was written past the text.
  EXPECT_EQ(vpc::RowText(Y, X, X + static_cast<int>(c.screen.size()) - 1), c.screen);
  EXPECT_EQ(Colours(X, Y, c.colours.size()), c.colours);
  EXPECT_EQ(CurrentField, c.fieldBefore);
  EXPECT_EQ(LastEndKey, 0);
  // Must be taken before the second run, which resets the program and replays the same keys.
  std::vector<uint8_t> waitingScreen = vpc::Page();
  uint8_t waitingColumn = vpc::CursorColumn();

  // The ending key beeps never and changes neither the text nor the screen.
  RunResult run = Edit(c.keys + c.finish, result);
  ASSERT_FALSE(run.scriptEnded);
  EXPECT_EQ(result.View(), c.text);
  EXPECT_EQ(CurrentField, c.fieldAfter);
  EXPECT_EQ(LastEndKey, c.endKey);
  // This editor leaves the carried words alone, unlike EditWrapped, which empties them at the
  // start.
  EXPECT_EQ(CarryOver.View(), "stale");
  EXPECT_FALSE(vpc::CursorVisible());
  EXPECT_EQ(Beeps(), c.beeps);
  EXPECT_EQ(vpc::Page(), waitingScreen);
  EXPECT_EQ(vpc::CursorColumn(), waitingColumn);
  EXPECT_EQ(vpc::CursorRow(), Y);
}

// The names become test names, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Keys, EditLineTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// A starting text longer than the field (an answer from a form whose field for the slot is
// longer) is kept whole. The field shows as much of it as it has cells: the end while it is
// edited, where Backspace takes characters off, and the beginning again once it is left.
// Nothing is drawn beyond the field. The rules stay those of a field the text does not fit:
// full, so every key but Enter, Esc and Backspace is refused, and Backspace erases the last
// character of the whole text, with the beep while the field stays full.
struct LongerCase {
  const char* name;
  std::string keys;     // typed into "abcdefgh" in a field of 3 cells
  std::string editing;  // row Y from column X while the editor waits
  bool cursorShown;
  int beeps;
  std::string text;  // the result after Enter
  std::string left;  // row Y from column X once the field is left
};

TEST(EditLine, LongerStartingTextIsKeptWholeAndShownWithinTheField) {
  const LongerCase cases[] = {
      {"shown from its end", "", "fgh_", false, 0, "abcdefgh", "abc_"},
      {"a printable refused", "x", "fgh_", false, 1, "abcdefgh", "abc_"},
      {"an arrow refused", Up, "fgh_", false, 1, "abcdefgh", "abc_"},
      {"Backspace takes the last character", Bs, "efg_", false, 1, "abcdefg", "abc_"},
      {"down to the field's size", Times(5, Bs), "abc_", false, 5, "abc", "abc_"},
      {"then as any field", Times(6, Bs) + "x", "abx_", false, 5, "abx", "abx_"},
      {"erased to one", Times(7, Bs), "a  _", true, 5, "a", "a  _"},
  };
  for (const LongerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgram();
    PrepareRow(Y);
    CurrentField = 5;
    vpc::PushKeys(c.keys);
    BoundedString<255> result;
    ASSERT_TRUE(RunGuarded([&] { result = EditLine(X, Y, "abcdefgh", 3, false); }).scriptEnded);
    EXPECT_EQ(vpc::RowText(Y, 1, 80), std::string(X - 1, '_') + c.editing + std::string(80 - X - 3, '_'));
    EXPECT_EQ(vpc::CursorVisible(), c.cursorShown);
    EXPECT_EQ(Beeps(), c.beeps);

    ResetProgram();
    PrepareRow(Y);
    CurrentField = 5;
    vpc::PushKeys(c.keys + Enter);
    result = EditLine(X, Y, "abcdefgh", 3, false);
    EXPECT_EQ(result.View(), c.text);
    EXPECT_EQ(CurrentField, 6);
    EXPECT_FALSE(vpc::CursorVisible());
    EXPECT_EQ(vpc::RowText(Y, 1, 80), std::string(X - 1, '_') + c.left + std::string(80 - X - 3, '_'));
    EXPECT_EQ(Colours(X, Y, 1), "8");
  }
}

// A paste into a full field: every refused key beeps, but none waits out its tone while the
// next one is already there, so the burst takes no time and the Enter after it acts at once.
// The last refusal, with no key after it, sounds its whole 25 ms.
TEST(EditLine, ABurstIntoAFullFieldIsWorkedOffAtOnce) {
  ResetProgram();
  CurrentField = 1;
  vpc::PushKeys(std::string(22, 'a') + std::string(300, 'x') + Enter);
  BoundedString<255> text = EditLine(16, 2, "", 22, false);
  EXPECT_EQ(text.View(), "A" + std::string(21, 'a'));
  EXPECT_EQ(CurrentField, 2);
  EXPECT_EQ(Beeps(), 300);
  EXPECT_EQ(vpc::NowMs(), 0u) << "the burst held the program";

  ResetProgram();
  vpc::PushKeys(std::string(22, 'a') + std::string(300, 'x'));
  ASSERT_TRUE(RunGuarded([] { EditLine(16, 2, "", 22, false); }).scriptEnded);
  ASSERT_EQ(Beeps(), 300);
  EXPECT_EQ(vpc::Tones().back().durationMs, 25u);
  EXPECT_EQ(vpc::NowMs(), 25u);
}

// The line feed keeps the column: after A the cursor is at X + 1, so b lands there one row down.
// It also counts as text, so b is not upper-cased.
TEST(EditLine, LineFeedMovesTheCursorDownAndTypingGoesOnThere) {
  ResetProgram();
  vpc::PushKeys("a\nb\r");
  BoundedString<255> text = EditLine(X, Y, "", 22, false);
  EXPECT_EQ(text.View(), "A\nb");
  EXPECT_EQ(vpc::CharAt(X, Y), 'A');
  EXPECT_EQ(vpc::CharAt(X + 1, Y), ' ');
  EXPECT_EQ(vpc::CharAt(X + 1, Y + 1), 'b');
  EXPECT_EQ(vpc::CursorRow(), Y + 1);
}

// Bells take no cell, so the 22-cell limit never stops them. All 300 ring, but the last 45 are
// dropped from the text.
TEST(EditLine, TextNeverExceeds255Characters) {
  ResetProgram();
  vpc::PushKeys(std::string(300, '\a') + "\r");
  BoundedString<255> text = EditLine(X, Y, "", 22, false);
  EXPECT_EQ(text.View(), std::string(255, '\a'));
  EXPECT_EQ(vpc::Bells(), 300);
  EXPECT_EQ(vpc::CursorColumn(), X);
}

// Only the low four bits change: 47h becomes 43h for H and 48h for i, and the last value stays in
// TextAttribute.
TEST(EditLine, ColourKeepsTheBackgroundOfTheTextAttribute) {
  ResetProgram();
  TextAttribute = 0x47;
  vpc::PushKeys("hi\r");
  EditLine(X, Y, "", 22, false);
  EXPECT_EQ(vpc::AttrAt(X, Y), 0x43);
  EXPECT_EQ(vpc::AttrAt(X + 1, Y), 0x48);
  EXPECT_EQ(TextAttribute, 0x48);
}

// The editor accepts all four characters, since only 1 and 9 take cells; the assignment then keeps
// the first two, and the 9 is lost.
TEST(EditLine, CallerStoresTheResultWithTheFieldsCapacity) {
  ResetProgram();
  vpc::PushKeys("1\a\a9\r");
  ApplicationRecord.Age = EditLine(X, Y, "", 2, false);
  EXPECT_EQ(ApplicationRecord.Age.View(), "1\a");
}

// The four letters fill columns 75 to 78 and the cursor rests in 79, so x is refused with one beep
// and columns 79 and 80 stay blank.
TEST(EditLine, FieldEndingAtColumn79LeavesTheCursorOnTheRow) {
  ResetProgram();
  vpc::PushKeys("abcdx\r");
  BoundedString<255> text = EditLine(75, 25, "", 4, false);
  EXPECT_EQ(text.View(), "Abcd");
  EXPECT_EQ(vpc::RowText(25, 75, 80), "Abcd  ");
  EXPECT_EQ(Beeps(), 1);
}

}  // namespace
