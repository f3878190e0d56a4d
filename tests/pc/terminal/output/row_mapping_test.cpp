// The row left out on a 24-row terminal, and the mapping of rows around it.
#include "pc/terminal/output/row_mapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using term::BottomRows;
using term::RowMapping;
using term::RowToLeaveOut;

constexpr term::RenderMode Utf8{.charset = term::Charset::Utf8, .colours = term::Colours::Sixteen};
constexpr term::RenderMode Mono{.charset = term::Charset::Utf8, .colours = term::Colours::Monochrome};
constexpr term::RenderMode Cp437{.charset = term::Charset::Cp437, .colours = term::Colours::Sixteen};
constexpr int Row24 = 23, Row25 = 24;  // 0-based

// A page of white blanks on black, as the program's screens leave their blank rows.
struct Page {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(4000);
  Page() {
    for (int i = 0; i < term::Cells; ++i) bytes[2 * i] = ' ', bytes[2 * i + 1] = 0x0F;
  }
  Page& Put(int row, int column, uint8_t character, uint8_t attribute = 0x07) {  // 0-based
    bytes[(row * 80 + column) * 2] = character;
    bytes[(row * 80 + column) * 2 + 1] = attribute;
    return *this;
  }
  const uint8_t* data() const { return bytes.data(); }
};

TEST(RowMappingTest, RowsBelowTheOneLeftOutMoveUpOne) {
  RowMapping none;
  EXPECT_EQ(none.TerminalRow(Row25), Row25);
  EXPECT_EQ(none.PageRow(Row25), Row25);
  RowMapping last{Row25};
  EXPECT_EQ(last.TerminalRow(0), 0);
  EXPECT_EQ(last.TerminalRow(Row24), Row24);
  EXPECT_EQ(last.TerminalRow(Row25), -1);
  EXPECT_EQ(last.PageRow(Row24), Row24);
  RowMapping second{Row24};
  EXPECT_EQ(second.TerminalRow(Row24 - 1), Row24 - 1);
  EXPECT_EQ(second.TerminalRow(Row24), -1);
  EXPECT_EQ(second.TerminalRow(Row25), Row24);
  // A click on the terminal's last row is on the page's row 25.
  EXPECT_EQ(second.PageRow(Row24), Row25);
  EXPECT_EQ(second.PageRow(4), 4);
}

TEST(RowMappingTest, TheProgramsScreensLoseABlankRow) {
  struct Case {
    const char* screen;
    Page page;
    BottomRows bottom;
    int leftOut;
  };
  Case cases[] = {
      // The menu: both rows blank, the last one goes.
      {"menu", Page(), {}, Row25},
      // The intro: the key prompt on row 25, row 24 blank.
      {"intro", Page().Put(Row25, 19, 0xCD).Put(Row25, 59, 0xCD), {}, Row24},
      // A form: its frame closes on row 24, row 25 is blank.
      {"form", Page().Put(Row24, 0, 0xC0, 0x05).Put(Row24, 79, 0xD9, 0x05), {}, Row25},
      // The cursor on a blank row keeps it: it is not blank to the eye.
      {"cursor on row 25", Page(), {Row25, -1, -1, -1}, Row24},
      {"pointer on row 25", Page(), {-1, Row25, -1, -1}, Row24},
      // A hidden cursor does not count.
      {"hidden cursor", Page(), {-1, -1, Row25, -1}, Row25},
  };
  for (const Case& c : cases) EXPECT_EQ(RowToLeaveOut(c.page.data(), Utf8, c.bottom), c.leftOut) << c.screen;
}

TEST(RowMappingTest, ARowIsBlankOnlyWhereItShowsPlainBlack) {
  struct Case {
    const char* what;
    uint8_t character, attribute;
    term::RenderMode mode;
    bool blank;
  };
  Case cases[] = {
      {"space in any foreground", ' ', 0x0E, Utf8, true},
      {"NUL", 0x00, 0x07, Utf8, true},
      {"no-break space on a code page 437 terminal", 0xFF, 0x07, Cp437, true},
      {"blue background", ' ', 0x1F, Utf8, false},
      {"blinking", ' ', 0x87, Utf8, false},
      {"a character", 'x', 0x07, Utf8, false},
      {"black on black is still a character on colour", 'x', 0x00, Utf8, false},
      {"invisible on monochrome", 'x', 0x00, Mono, true},
      {"underlined on monochrome", ' ', 0x01, Mono, false},
      {"reverse on monochrome", ' ', 0x70, Mono, false},
  };
  for (const Case& c : cases) {
    Page page;
    page.Put(Row25, 40, c.character, c.attribute);
    EXPECT_EQ(RowToLeaveOut(page.data(), c.mode, {}), c.blank ? Row25 : Row24) << c.what;
  }
}

TEST(RowMappingTest, NeitherRowBlankKeepsTheCursorsRowElseTheLastChanged) {
  Page page;
  page.Put(Row24, 0, 'a').Put(Row25, 0, 'b');
  struct Case {
    const char* what;
    BottomRows bottom;
    int leftOut;
  };
  Case cases[] = {
      {"cursor on row 24", {Row24, -1, Row25, Row24}, Row25},
      {"cursor on row 25", {Row25, -1, Row24, Row25}, Row24},
      {"hidden cursor, row 24 changed last", {-1, -1, Row24, Row24}, Row25},
      {"hidden cursor, row 25 changed last", {-1, -1, Row25, Row25}, Row24},
      {"cursor above, row 25 changed last", {10, -1, Row25, -1}, Row24},
      {"nothing to go by keeps the row left out before", {-1, -1, -1, Row24}, Row24},
      {"nothing at all", {}, Row25},
  };
  for (const Case& c : cases) EXPECT_EQ(RowToLeaveOut(page.data(), Utf8, c.bottom), c.leftOut) << c.what;
}

}  // namespace
