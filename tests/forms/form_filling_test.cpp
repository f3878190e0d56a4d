#include "forms/form_filling.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/screen_images.h"
#include "common/cp437.h"
#include "forms/application_record.h"
#include "forms/field_table.h"
#include "forms/stamp_date.h"
#include "report/report_support.h"
#include "support/program.h"
#include "support/scratch_directory.h"

namespace {

// Each test runs in a directory of its own, where KSL.APP is created.
class FormFillingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    scratch_.emplace("kslform.");
  }
  void TearDown() override { scratch_.reset(); }

  static std::string AppFile() {
    std::ifstream in("KSL.APP", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "the file ends with a whole line";
    return lines;
  }
  // Runs one form from the menu to its save, then quits.
  static RunResult FillFromMenu(const std::string& keys) {
    vpc::PushKeys(keys);
    return RunWholeProgram();
  }

  std::optional<ScratchDirectory> scratch_;
};

// The answer typed into each field of a non-request form, in field order 1 to 27.
std::vector<std::string> CoderAnswers() {
  return {"zeus",    "joe bloggs", "17",   "555-0142", "nowhere",   "28k8",     "486dx",  "4",     "asm",
          "pascal",  "the pit",    "cave", "void bbs", "ksl coder", "none",     "",       "mybbs", "555-0199",
          "2:280/1", "12",         "3",    "2",        "9",         "hi there", "second", "third", "fourth"};
}

std::string TypeAll(const std::vector<std::string>& answers) {
  std::string keys;
  for (const std::string& a : answers) keys += a + "\r";
  return keys;
}

TEST_F(FormFillingTest, OneApplicationFromMenuKeyToSavedReport) {
  RunResult result = FillFromMenu("x2" + TypeAll(CoderAnswers()) + "\r\x1b");
  ASSERT_TRUE(result.halted) << "keys left: " << vpc::KeysLeft();
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> lines = Lines(AppFile());
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(lines[0], std::string(80, '\xCD'));
  EXPECT_EQ(lines[4], "Handle          : Zeus");  // the first letter of a field is up-cased
  EXPECT_EQ(lines[5], "Real Name       : Joe bloggs");
  EXPECT_EQ(lines[10], "Type of CPU     : 486DX");
  EXPECT_EQ(lines[12], "Years Coding    : 4");
  EXPECT_EQ(lines[14], "Disaster At     : Pascal");
  EXPECT_EQ(lines[24], ".3. ");
  EXPECT_EQ(lines[29], " NUP            : 2:280/1");
  EXPECT_EQ(lines[34], "Others Done     : 9");
  EXPECT_EQ(lines[37], " - hi there");  // no up-casing in the last words
  EXPECT_EQ(lines[40], " - fourth");
  EXPECT_EQ(CurrentField, FormDone);
}

TEST_F(FormFillingTest, AfterTheSaveTheMenuIsBackWithCursorAndPointerHidden) {
  vpc::PushKeys("x2" + TypeAll(CoderAnswers()) + "\r");
  RunResult result = RunWholeProgram();
  EXPECT_TRUE(result.scriptEnded);
  EXPECT_EQ(vpc::Page(), std::vector<uint8_t>(MenuScreen, MenuScreen + ScreenImageBytes));
  EXPECT_FALSE(vpc::CursorVisible());
}

struct StampCase {
  pc::Date date;
  FormKind kind;
  int monthColumn;
  const char* stamp;  // "MMM DD YY"
};

void PrintTo(const StampCase& c, std::ostream* os) {
  *os << c.stamp << " on form " << static_cast<int>(c.kind) + 1;
}

class StampDateTest : public FormFillingTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(StampDateTest, DateCellsTakeTheDateAndKeepTheirColour) {
  const StampCase& c = GetParam();
  vpc::SetDate(c.date);
  StampDate(c.kind);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(vpc::CharAt(c.monthColumn + i, 2), static_cast<uint8_t>(c.stamp[i])) << i;
    EXPECT_EQ(vpc::AttrAt(c.monthColumn + i, 2), FormScreen(c.kind)[160 + (c.monthColumn + i - 1) * 2 + 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Dates, StampDateTest,
                         ::testing::Values(StampCase{{2005, 5, 5, 4}, FormKind::AnsiArtist, 69, "Mai 05 05"},
                                           StampCase{{1996, 11, 28, 4}, FormKind::Coder, 70, "Nov 28 96"},
                                           StampCase{{2000, 1, 9, 0}, FormKind::VgaArtist, 70, "Jan 09 00"},
                                           StampCase{{2026, 12, 31, 4}, FormKind::DistSite, 70, "Dec 31 26"},
                                           StampCase{
                                               {1999, 2, 10, 3}, FormKind::AnsiRequest, 69, "Feb 10 99"}));

TEST_F(FormFillingTest, EscOnFieldOneStaysThereWithItsText) {
  vpc::PushKeys("x1zeus\x1b");
  RunWholeProgram();
  EXPECT_EQ(CurrentField, 1);
  EXPECT_EQ(ApplicationRecord.Handle.View(), "Zeus");
  EXPECT_EQ(vpc::RowText(2, 16, 19), "Zeus");
}

TEST_F(FormFillingTest, EscLeavesATypedFieldWithItsTextStored) {
  vpc::PushKeys("x1a\rbob\x1b");
  RunWholeProgram();
  EXPECT_EQ(ApplicationRecord.RealName.View(), "Bob");
  EXPECT_EQ(CurrentField, 1);  // and field 1 is being edited again, with its text
  EXPECT_TRUE(vpc::CursorVisible());
  EXPECT_EQ(vpc::CursorColumn(), 17);
  EXPECT_EQ(vpc::CursorRow(), 2);
}

TEST_F(FormFillingTest, EscInTheConfirmationRestoresRowsAndStartsAgainAtFieldOne) {
  std::string keys = "x2" + TypeAll(CoderAnswers());
  vpc::PushKeys(keys);
  RunWholeProgram();  // the confirmation waits
  EXPECT_EQ(CurrentField, ConfirmStep);
  EXPECT_EQ(vpc::CharAt(1, 18), 0xDA);
  EXPECT_EQ(vpc::RowText(19, 3, 10), "Hey you,");
  EXPECT_EQ(vpc::AttrAt(3, 19) & 0x0F, 14);
  EXPECT_EQ(vpc::AttrAt(4, 19) & 0x0F, 3);
  EXPECT_EQ(vpc::RowText(23, 13, 15), "Pre");
  EXPECT_EQ(vpc::AttrAt(14, 23) & 0x0F, 8);
  EXPECT_EQ(vpc::AttrAt(4, 21) & 0x0F, 7);

  ResetProgram();
  vpc::PushKeys(keys);
  vpc::PushKey(0);
  vpc::PushKey(0x48);  // an extended key and a letter are dropped silently
  vpc::PushKeys("q\x1b");
  RunWholeProgram();
  EXPECT_EQ(CurrentField, 1);
  EXPECT_EQ(vpc::RowText(20, 3, 10), "hi there");
  EXPECT_NE(vpc::RowText(19, 3, 10), "Hey you,");
  EXPECT_EQ(vpc::RowText(2, 16, 19), "Zeus");
  EXPECT_EQ(vpc::CursorColumn(), 20);  // field 1 again, with its text as starting text
  for (const vpc::Tone& t : vpc::Tones()) EXPECT_NE(t.hertz, 150) << "the confirmation never beeps";
}

TEST_F(FormFillingTest, ASecondFormStartsWithTheFirstFormsAnswers) {
  std::string enterThrough(27, '\r');
  RunResult result = FillFromMenu("x1" + TypeAll(CoderAnswers()) + "\r2" + enterThrough + "\r\x1b");
  ASSERT_TRUE(result.halted);
  std::vector<std::string> lines = Lines(AppFile());
  ASSERT_EQ(lines.size(), 86u);
  EXPECT_EQ(lines[43], std::string(80, '\xCD'));
  for (int i = 4; i < 43; ++i) {
    bool formOwnLabel = (i >= 12 && i <= 14) || (i >= 32 && i <= 34);
    if (!formOwnLabel) {
      EXPECT_EQ(lines[43 + i], lines[i]) << i;
    }
  }
  EXPECT_EQ(lines[12], "Years Drawing   : 4");
  EXPECT_EQ(lines[43 + 12], "Years Coding    : 4");
}

// Some slots are edited to different lengths on different forms. An answer longer than the
// field it is shown in is kept whole: the field shows its end while it is edited and its
// beginning once it is left, nothing outside the field changes on the screen, Backspace takes
// the last character of the whole answer, and the report holds the answer as it stands.
struct LongAnswerCase {
  const char* name;
  char menuKey;
  uint8_t field;
  std::string earlier;  // left in the slot by another form
  uint8_t x, y, limit;
  std::size_t reportLine;
  std::string label;
};

class LongAnswerTest : public FormFillingTest, public ::testing::WithParamInterface<LongAnswerCase> {
 protected:
  // Up to the field, then the keys; the editor is left waiting there.
  std::string KeysToTheField(const std::string& keys) const {
    const LongAnswerCase& c = GetParam();
    return std::string("x") + c.menuKey + std::string(c.field - 1u, '\r') + keys;
  }
  // The screen is the form's but for the cells of the field.
  void OnlyTheFieldDiffers() const {
    const LongAnswerCase& c = GetParam();
    const uint8_t* form = FormScreen(static_cast<FormKind>(c.menuKey - '1'));
    const std::vector<uint8_t> page = vpc::Page();
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        if (row == c.y && column >= c.x && column < c.x + c.limit) continue;
        if (row == 2 && column >= 69 && column <= 78) continue;  // the date stamp
        const std::size_t at = static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
        ASSERT_EQ(page[at], form[at]) << "column " << column << ", row " << row;
        ASSERT_EQ(page[at + 1], form[at + 1]) << "column " << column << ", row " << row;
      }
  }
  std::string Field() const {
    const LongAnswerCase& c = GetParam();
    return vpc::RowText(c.y, c.x, c.x + c.limit - 1);
  }
  std::string Saved(const std::string& keys) {
    const LongAnswerCase& c = GetParam();
    ResetProgram();
    std::remove("KSL.APP");
    StoreAnswer(c.field, c.earlier);
    RunResult result = FillFromMenu(KeysToTheField(keys) + std::string(27u - c.field + 1u, '\r') + "\r\x1b");
    EXPECT_TRUE(result.halted);
    return Lines(AppFile())[c.reportLine];
  }
};

void PrintTo(const LongAnswerCase& c, std::ostream* out) { *out << c.name; }

TEST_P(LongAnswerTest, IsKeptWholeAndShownWithinTheField) {
  const LongAnswerCase& c = GetParam();
  StoreAnswer(c.field, c.earlier);
  vpc::PushKeys(KeysToTheField("!"));
  ASSERT_TRUE(RunWholeProgram().scriptEnded);
  EXPECT_EQ(Field(), c.earlier.substr(c.earlier.size() - c.limit)) << "its end while it is edited";
  EXPECT_FALSE(vpc::CursorVisible()) << "the field is full";
  EXPECT_EQ(vpc::Tones().size(), 1u) << "a typed key is refused";
  OnlyTheFieldDiffers();

  ResetProgram();
  StoreAnswer(c.field, c.earlier);
  vpc::PushKeys(KeysToTheField("\r"));  // the next field waits
  ASSERT_TRUE(RunWholeProgram().scriptEnded);
  EXPECT_EQ(Field(), c.earlier.substr(0, c.limit)) << "its beginning once it is left";
  EXPECT_EQ(StoredAnswer(c.field), c.earlier);
  EXPECT_EQ(Saved(""), c.label + c.earlier);
  // Backspace takes the answer's last character, not the last one shown.
  EXPECT_EQ(Saved("\b"), c.label + c.earlier.substr(0, c.earlier.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(
    EarlierForms, LongAnswerTest,
    ::testing::Values(
        // An artist's 18 characters of years drawing in the DistSite's field of 8, next to the
        // divider, and in the request's field of 1.
        LongAnswerCase{"ArtistYearsInTheDistSiteField", '4', 8, "Twenty years drawi", 30, 10, 8, 12,
                       "Years BBS'ing   : "},
        LongAnswerCase{"ArtistYearsInTheRequestField", '5', 8, "Twenty years drawi", 17, 10, 1, 12,
                       "Logo (Y/N)      : "},
        // The request's way of paying (38) in the artist's field 21, which ends at column 78.
        LongAnswerCase{"WayOfPayingInTheArtistField", '1', 21, "Money, Source Code, Art and Uploads...", 57,
                       15, 22, 32, "Logo's Drawn    : "},
        // The DistSite's 26-character fields 21-23 on the Coder and VGA forms.
        LongAnswerCase{"DistSiteNetsOnTheCoderForm", '2', 23, "FidoNet, ZyXELnet, SciNet.", 57, 17, 22, 34,
                       "Others Done     : "},
        LongAnswerCase{"DistSiteDistOnTheVgaForm", '3', 22, "KsL, ACiD, iCE, Fire, Oohs", 57, 16, 22, 33,
                       "Drawigs Done    : "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormFillingTest, RequestFormSkipsFields22And23AndWrites41Lines) {
  std::string keys = "x5";
  for (int field = 1; field <= 7; ++field) keys += "\r";
  keys += "y\rn\ry\r";            // fields 8-10, one cell each, up-cased
  keys += std::string(10, '\r');  // 11-20
  keys += "money\r";              // 21
  keys += "last\r\r\r\r";         // 24-27
  keys += "\r\x1b";
  RunResult result = FillFromMenu(keys);
  ASSERT_TRUE(result.halted);
  std::vector<std::string> lines = Lines(AppFile());
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(lines[12], "Logo (Y/N)      : Y");
  EXPECT_EQ(lines[13], "Drawing (Y/N)   : N");
  EXPECT_EQ(lines[32], "Way of paying   : Money");
  EXPECT_EQ(lines[33], "");
  EXPECT_EQ(lines[34], "His Famous Last Words To Us");
  EXPECT_EQ(lines[35], " - last");
}

TEST_F(FormFillingTest, RequestFormEscOnLastWordsGoesBackToField21) {
  vpc::PushKeys("x5" + std::string(20, '\r') + "cash\r\x1b");
  RunWholeProgram();
  EXPECT_EQ(CurrentField, 21);
  EXPECT_EQ(vpc::CursorRow(), 17);
  EXPECT_EQ(vpc::CursorColumn(), 45);
}

TEST_F(FormFillingTest, LastWordsWrapAcrossLinesAndBackspaceClimbsBack) {
  std::string line1 = std::string(70, 'a') + " word";              // 75 characters
  std::string keys = "x1" + std::string(23, '\r') + line1 + "sX";  // the 76th character, then a wrap
  keys += "\b\b\b\b";  // erase "wordsX"... four of them, then the line is "wo"
  vpc::PushKeys(keys);
  RunWholeProgram();
  EXPECT_EQ(ApplicationRecord.LastWords1.View(), std::string(70, 'a'));
  EXPECT_EQ(CurrentField, 25);
  EXPECT_EQ(vpc::RowText(21, 3, 5), "wo ");

  ResetProgram();
  vpc::PushKeys(keys + "\b\b\b");  // empty, then Backspace at the left edge climbs to line 1
  RunWholeProgram();
  EXPECT_EQ(CurrentField, 24);
  EXPECT_EQ(ApplicationRecord.LastWords2.View(), "");
  EXPECT_EQ(vpc::CursorRow(), 20);
  EXPECT_EQ(vpc::CursorColumn(), 73);
}

// The fourth line has no line after it: a full one refuses the next key and keeps its last
// word, which is saved.
TEST_F(FormFillingTest, AFullFourthLineRefusesTheNextKeyAndKeepsItsLastWord) {
  std::string full = std::string(70, 'd') + " wordz";  // 76 characters
  std::string keys = "x1" + std::string(26, '\r') + full + "!";
  vpc::PushKeys(keys);
  RunWholeProgram();
  EXPECT_EQ(CurrentField, 27);
  EXPECT_EQ(vpc::Tones().size(), 1u);
  EXPECT_EQ(vpc::RowText(23, 3, 78), full);

  ResetProgram();
  RunResult result = FillFromMenu(keys + "\r\r\x1b");
  ASSERT_TRUE(result.halted);
  EXPECT_EQ(Lines(AppFile())[40], " - " + full);
}

TEST_F(FormFillingTest, AWrapReplacesTheTextTheNextLineHeld) {
  ApplicationRecord.LastWords2 = "old text that was here";
  std::string full = std::string(70, 'e') + " carry";
  vpc::PushKeys("x1" + std::string(23, '\r') + full + "!");
  RunWholeProgram();
  EXPECT_EQ(ApplicationRecord.LastWords2.View(), "carry!");
  EXPECT_EQ(CurrentField, 25);
  EXPECT_EQ(vpc::CursorColumn(), 9);
  EXPECT_EQ(vpc::RowText(21, 3, 10), "carry!  ");
}

// The block walked a second time: the carried words replace the longer line 2 shown from the
// first walk, and nothing of the old line stays on the screen beside them.
TEST_F(FormFillingTest, CarriedWordsBlankTheRestOfALongerLineShownBefore) {
  const std::string old = "a much longer second line of old words";
  const std::string line1 = "first " + std::string(64, 'y') + " word";  // 75 characters
  std::string keys = "x1" + std::string(23, '\r') + "first\r" + old + "\r\r\r";
  keys += "\x1b" + std::string(23, '\r');  // back from the confirmation, down to line 1 again
  keys += std::string(5, '\b') + line1 + "s!";
  vpc::PushKeys(keys);
  RunWholeProgram();
  ASSERT_EQ(CurrentField, 25);
  EXPECT_EQ(vpc::RowText(21, 3, 78), "words!" + std::string(70, ' '));
  EXPECT_EQ(vpc::CursorColumn(), 9);

  ResetProgram();
  RunResult result = FillFromMenu(keys + "\r\r\r\r\x1b");
  ASSERT_TRUE(result.halted);
  EXPECT_EQ(Lines(AppFile())[38], " - words!");
}

TEST_F(FormFillingTest, TheApplicationFileExistsEmptyFromTheStartOfTheForm) {
  vpc::PushKeys("x3");
  RunWholeProgram();
  struct stat st {};
  ASSERT_EQ(stat("KSL.APP", &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(FormFillingTest, AReadOnlyApplicationFileEndsTheProgramBeforeTheFirstField) {
  // Root may write anything, so the program runs as an ordinary user in a child.
  std::ofstream("KSL.APP") << "old";
  ASSERT_EQ(chmod("KSL.APP", 0444), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(".", 65534, 65534), 0);
    ASSERT_EQ(chown("KSL.APP", 65534, 65534), 0);
  }
  report_test::ChildResult child = report_test::RunInChild(true, [] {
    vpc::PushKeys("x3abc");
    RunResult result = RunWholeProgram();
    report_test::NoteStep("keys-left-" + std::to_string(vpc::KeysLeft()));
    if (result.halted) throw vpc::Halted{result.exitCode, result.report};
  });
  ASSERT_TRUE(child.privilegesDropped);
  EXPECT_EQ(child.exitCode, 13);
  EXPECT_EQ(child.steps, "keys-left-3 ");
  EXPECT_NE(child.report.find("(error 13)"), std::string::npos) << child.report;
  EXPECT_EQ(AppFile(), "old");
}

}  // namespace
