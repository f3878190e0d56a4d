// The bytes of a report: every form against its expected file, and the field texts that
// must reach the file unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "report/report_writer.h"
#include "report_support.h"

namespace report_test {
namespace {

// A report saved alone into a new KSL.APP.
std::string SavedReport(FormKind kind) {
  OpenAppFile();
  WriteReport(kind);
  CloseAppFile();
  // The bytes are read only after CloseAppFile, once the whole open, write and close sequence has
  // run.
  return ReadBytes("KSL.APP");
}

// Splits at CR LF pairs only, so a lone CR or LF stays inside its line. A final CR LF adds no
// empty line after it, and empty input gives no lines.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      // The marker makes an unterminated last line differ from a terminated one with the same
      // text.
      lines.push_back(bytes.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Line by line first, so that a difference names its line.
void ExpectSameReport(const std::string& actual, const std::string& expected) {
  const std::vector<std::string> got = Lines(actual), want = Lines(expected);
  // Stops at the shorter of the two; missing or extra lines show up in the size check below.
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(got.size(), want.size());
  // Comparing inside EXPECT_TRUE keeps both whole reports out of the failure message.
  EXPECT_TRUE(actual == expected) << "the bytes differ";
}

class ReportLayoutTest : public AppFileTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ReportLayoutTest, RecordGivesTheExpectedBytes) {
  FillRecord(GetParam());
  ExpectSameReport(SavedReport(GetParam().kind), Golden(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(EveryForm, ReportLayoutTest, ::testing::ValuesIn(FormCases),
                         [](const auto& info) { return std::string(info.param.golden); });

using ReportFieldTest = AppFileTest;

TEST_F(ReportFieldTest, EmptyFieldsLeaveTheLabelsWithTheirBlank) {
  // FillRecord is not called, so the record is as SetUp left it.
  ExpectSameReport(SavedReport(FormKind::AnsiArtist), Golden("empty_ansi_artist"));
}

TEST_F(ReportFieldTest, RequestReportHas41LinesWhateverTheLeftOverAnswers) {
  FillRecord(FormCases[static_cast<int>(FormKind::AnsiRequest)]);
  const std::vector<std::string> lines = Lines(SavedReport(FormKind::AnsiRequest));
  // A fatal check, because the indexing below would run past the end of a shorter report.
  ASSERT_EQ(lines.size(), 41u);
  // This is the fourth answer; a fifth one written by mistake would push the blank line off index
  // 33.
  EXPECT_EQ(lines[32], "Way of paying   : Cash by mail");
  EXPECT_EQ(lines[33], "");
  EXPECT_EQ(lines[34], "His Famous Last Words To Us");
}

TEST_F(ReportFieldTest, LastWordsOf76CharactersGiveA79CharacterLine) {
  const std::string words(76, 'w');
  ApplicationRecord.LastWords3 = words;
  const std::vector<std::string> lines = Lines(SavedReport(FormKind::Coder));
  ASSERT_EQ(lines.size(), 43u);
  // The prefix takes 3 characters: 3 + 76 = 79.
  EXPECT_EQ(lines[39], " - " + words);
  EXPECT_EQ(lines[39].size(), 79u);
}

TEST_F(ReportFieldTest, FullCapacityFieldsAreWrittenWhole) {
  // With its prefix this line reaches 81 characters and must still not be cut.
  ApplicationRecord.LastWords1 = std::string(78, 'x');
  ApplicationRecord.FormSpecific4 = std::string(40, 'y');
  const std::vector<std::string> lines = Lines(SavedReport(FormKind::DistSite));
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(lines[32], "WHQ for         : " + std::string(40, 'y'));
  EXPECT_EQ(lines[37], " - " + std::string(78, 'x'));
}

// The explicit length of 15 keeps the NUL and the z after it. The literal is split because b, c
// and e are hex digits and would otherwise extend the escapes before them.
TEST_F(ReportFieldTest, ControlCodesAndHighBytesAreWrittenByteForByte) {
  // A carriage return and a NUL byte inside a field are kept as well.
  const std::string odd(
      "a\x01"
      "b\x07"
      "c\x1B[2Jd\xE9"
      "e\r\0z",
      15);
  ApplicationRecord.Handle = odd;
  ApplicationRecord.GroupAffiliations[1] = "\xE9\xE9\x07";
  const std::vector<std::string> lines = Lines(SavedReport(FormKind::VgaArtist));
  // The CR inside the field is followed by NUL, not LF, so Lines does not split there.
  EXPECT_EQ(lines[4], "Handle          : " + odd);
  EXPECT_EQ(lines[23], ".2. \xE9\xE9\x07");
}

}  // namespace
}  // namespace report_test
