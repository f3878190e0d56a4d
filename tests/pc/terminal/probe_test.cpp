// Cursor position reports taken out of the start-up input; typed keys stay.
#include "pc/terminal/probe.h"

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

}  // namespace
