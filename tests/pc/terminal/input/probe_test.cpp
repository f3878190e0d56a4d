// Cursor position reports taken out of the start-up input; typed keys stay.
#include "pc/terminal/input/probe.h"

#include <gtest/gtest.h>

namespace {

TEST(CursorReports, TakenOutInOrderWithKeysKept) {
  std::string input = "a\x1b[12;40Rb\x1b[1;3R\x1b[A\x1b[25;80";
  std::vector<term::CursorReport> reports;
  term::ExtractCursorReports(input, reports);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].row, 12);
  EXPECT_EQ(reports[0].column, 40);
  EXPECT_EQ(reports[1].column, 3);
  EXPECT_EQ(input, "ab\x1b[A\x1b[25;80");  // an unfinished report waits for its end
  input += "R";
  term::ExtractCursorReports(input, reports);
  EXPECT_EQ(reports.size(), 3u);
  EXPECT_EQ(input, "ab\x1b[A");
}

TEST(CursorReports, BrokenOnesAreInput) {
  for (std::string input : {"\x1b[;R", "\x1b[12R", "\x1b[1;2;3R", "\x1b]1;2R"}) {
    std::string before = input;
    std::vector<term::CursorReport> reports;
    term::ExtractCursorReports(input, reports);
    EXPECT_TRUE(reports.empty()) << before;
    EXPECT_EQ(input, before);
  }
}

// The reports taken out of the start-up input are the ones the decoder reads later: the same
// caps on their numbers, no row or column 0.
TEST(CursorReports, TakenOutAsTheDecoderReadsThem) {
  for (std::string input : {"\x1b[12;40R", "\x1b[0;5R", "\x1b[5;0R", "\x1b[999999;999999R", "\x1b[1;3R",
                            "\x1b[<1;3R", "\x1b[1:2;3R", "\x1b[007;080R"}) {
    term::InputDecoder decoder;
    decoder.ExpectCursorReport(true);
    std::vector<term::InputEvent> events;
    decoder.Feed(reinterpret_cast<const uint8_t*>(input.data()), input.size(), 0, events);
    std::vector<term::CursorReport> decoded;
    for (const term::InputEvent& e : events)
      if (e.kind == term::InputEvent::CursorReport) decoded.push_back({e.row, e.column});
    std::string bytes = input;
    std::vector<term::CursorReport> taken;
    term::ExtractCursorReports(bytes, taken);
    ASSERT_EQ(taken.size(), decoded.size()) << input.substr(1);
    for (std::size_t i = 0; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i].row, decoded[i].row) << input.substr(1);
      EXPECT_EQ(taken[i].column, decoded[i].column) << input.substr(1);
    }
    EXPECT_EQ(bytes.empty(), !taken.empty()) << input.substr(1);
  }
}

}  // namespace

namespace {

using term::CursorReport;
using term::ProbeAnswers;
using term::ProbedCharset;

TEST(ProbeCharacter, TheColumnItReachesTellsTheCharacterSet) {
  struct Case {
    CursorReport report;
    ProbedCharset charset;
  } cases[] = {
      {{term::ProbeRow, 2}, ProbedCharset::Utf8},               // one column
      {{term::ProbeRow, 3}, ProbedCharset::Utf8AmbiguousWide},  // two: ambiguous glyphs are wide
      {{term::ProbeRow, 4}, ProbedCharset::Cp437},              // three: one glyph a byte
      {{term::ProbeRow, 1}, ProbedCharset::Unknown},            // did not move: no answer to it
      {{term::ProbeRow, 5}, ProbedCharset::Unknown},
      {{1, 2}, ProbedCharset::Unknown},  // Shift+F3
      {{1, 3}, ProbedCharset::Unknown},  // Alt+F3
      {{1, 4}, ProbedCharset::Unknown},  // Shift+Alt+F3
      {{24, 2}, ProbedCharset::Unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(term::CharsetOfReport(c.report), c.charset) << c.report.row << ";" << c.report.column;
}

TEST(ProbeAnswers, TakenInTheOrderAsked) {
  ProbeAnswers answers;
  answers.startOut = answers.charsetOut = answers.sizeOut = true;
  EXPECT_TRUE(term::TakeReport(answers, {12, 7}));
  EXPECT_TRUE(term::TakeReport(answers, {term::ProbeRow, 3}));
  EXPECT_TRUE(answers.Waiting());
  EXPECT_TRUE(term::TakeReport(answers, {50, 132}));
  EXPECT_FALSE(answers.Waiting());
  EXPECT_EQ(answers.startRow, 12);
  EXPECT_EQ(answers.startColumn, 7);
  EXPECT_EQ(answers.charset, ProbedCharset::Utf8AmbiguousWide);
  EXPECT_EQ(answers.rows, 50);
  EXPECT_EQ(answers.columns, 132);
  // Once everything has come, a report is no answer.
  EXPECT_FALSE(term::TakeReport(answers, {term::ProbeRow, 2}));
  EXPECT_EQ(answers.charset, ProbedCharset::Utf8AmbiguousWide);
}

TEST(ProbeAnswers, ModifiedF3BeforeTheProbeCharactersAnswerIsPassedOver) {
  ProbeAnswers answers;
  answers.startOut = answers.charsetOut = true;
  EXPECT_TRUE(term::TakeReport(answers, {1, 1}));
  // Shift+F3 typed meanwhile reads as ESC[1;2R: the answer of a UTF-8 terminal on row 1.
  EXPECT_FALSE(term::TakeReport(answers, {1, 2}));
  EXPECT_EQ(answers.charset, ProbedCharset::Unknown);
  EXPECT_TRUE(answers.Waiting());
  EXPECT_TRUE(term::TakeReport(answers, {term::ProbeRow, 4}));
  EXPECT_EQ(answers.charset, ProbedCharset::Cp437);
  EXPECT_FALSE(answers.Waiting());
}

}  // namespace
