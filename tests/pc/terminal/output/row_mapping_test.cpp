// The rows a terminal of fewer than 25 rows shows of the program's screen, and the mapping of
// rows around them.
#include "pc/terminal/output/row_mapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using term::MapRows;
using term::RowFocus;
using term::RowMapping;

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

// The page rows shown, 1-based, top to bottom.
std::vector<int> Shown(const RowMapping& mapping) {
  std::vector<int> rows;
  for (int t = 0; t < mapping.shown; ++t) rows.push_back(mapping.pageRows[t] + 1);
  return rows;
}
std::vector<int> Range(int from, int to, std::vector<int> after = {}) {  // 1-based, inclusive
  std::vector<int> rows;
  for (int row = from; row <= to; ++row) rows.push_back(row);
  rows.insert(rows.end(), after.begin(), after.end());
  return rows;
}

// The program's screens as they leave their bottom rows: the intro's key prompt on row 25
// (row 24 blank), the menu with both blank, a form whose frame closes on row 24.
Page Intro() { return Page().Put(0, 0, 0xDB, 0x04).Put(Row25, 19, 0xCD).Put(Row25, 59, 0xCD); }
Page Menu() { return Page().Put(0, 0, 0xDB, 0x04).Put(22, 45, 'H'); }
Page Form() { return Page().Put(0, 0, 0xDA, 0x05).Put(Row24, 0, 0xC0, 0x05).Put(Row24, 79, 0xD9, 0x05); }

TEST(RowMappingTest, TerminalAndPageRowsGoThroughTheSameMapping) {
  RowMapping whole;
  EXPECT_EQ(whole.TerminalRow(Row25), Row25);
  EXPECT_EQ(whole.PageRow(Row25), Row25);
  EXPECT_EQ(whole.PageRow(40), 40) << "rows beyond the page on a tall terminal";
  RowMapping view = MapRows(Form().data(), Utf8, {.terminalRows = 22, .lowestChange = Row24});
  EXPECT_EQ(Shown(view), Range(3, 24));
  for (int t = 0; t < view.shown; ++t) EXPECT_EQ(view.TerminalRow(view.PageRow(t)), t);
  EXPECT_EQ(view.TerminalRow(0), -1);
  EXPECT_EQ(view.TerminalRow(1), -1);
  EXPECT_EQ(view.TerminalRow(Row25), -1);
  // A click on the terminal's last row is on the page's row 24.
  EXPECT_EQ(view.PageRow(21), Row24);
}

// What each screen shows at 24, 23 and 22 rows: blank bottom rows go first, then the view
// follows the cursor, else the lowest row that changed, else stays where it was.
TEST(RowMappingTest, TheScreensOnTwentyFourTwentyThreeAndTwentyTwoRows) {
  struct Case {
    const char* what;
    Page page;
    RowFocus focus;
    std::vector<int> shown;
  };
  const int all = Row25;  // a new screen: every row changed
  Case cases[] = {
      // 24 rows: one blank row goes and nothing moves.
      {"menu, 24", Menu(), {.terminalRows = 24, .lowestChange = all}, Range(1, 24)},
      {"intro, 24", Intro(), {.terminalRows = 24, .lowestChange = all}, Range(1, 23, {25})},
      {"form, 24", Form(), {.terminalRows = 24, .cursorRow = 1, .lowestChange = all}, Range(1, 24)},
      {"the cursor on a blank row keeps it",
       Page(),
       {.terminalRows = 24, .cursorRow = Row25},
       Range(1, 23, {25})},
      {"the pointer on a blank row keeps it",
       Page(),
       {.terminalRows = 24, .pointerRow = Row25},
       Range(1, 23, {25})},
      // 23 rows: the menu loses its two blank rows; the intro keeps its prompt and loses its
      // top row; a form follows the cursor, and its confirmation (rows 18-24) is seen whole.
      {"menu, 23", Menu(), {.terminalRows = 23, .lowestChange = all}, Range(1, 23)},
      {"intro, 23", Intro(), {.terminalRows = 23, .lowestChange = all}, Range(2, 23, {25})},
      {"form, 23, field 1", Form(), {.terminalRows = 23, .cursorRow = 1, .lowestChange = all}, Range(2, 24)},
      {"form, 23, field 27",
       Form(),
       {.terminalRows = 23, .cursorRow = 22, .lowestChange = 22, .previousTop = 0},
       Range(1, 23)},
      {"form, 23, confirmation",
       Form(),
       {.terminalRows = 23, .lowestChange = Row24, .previousTop = 0},
       Range(2, 24)},
      {"form, 23, back to field 1",
       Form(),
       {.terminalRows = 23, .cursorRow = 1, .lowestChange = Row24, .previousTop = 1},
       Range(2, 24)},
      // 22 rows.
      {"menu, 22", Menu(), {.terminalRows = 22, .lowestChange = all}, Range(2, 23)},
      {"menu, 22, the prompt's row gone blank",
       Menu(),
       {.terminalRows = 22, .lowestChange = Row25, .previousTop = 1},
       Range(2, 23)},
      {"intro, 22", Intro(), {.terminalRows = 22, .lowestChange = all}, Range(3, 23, {25})},
      {"form from the menu, 22",
       Form(),
       {.terminalRows = 22, .cursorRow = 1, .lowestChange = all, .previousTop = 1},
       Range(2, 23)},
      {"form, 22, field 1 after a resize",
       Form(),
       {.terminalRows = 22, .cursorRow = 1, .lowestChange = all, .previousTop = 0},
       Range(1, 22)},
      {"form, 22, field 27",
       Form(),
       {.terminalRows = 22, .cursorRow = 22, .lowestChange = 22, .previousTop = 0},
       Range(2, 23)},
      {"form, 22, confirmation",
       Form(),
       {.terminalRows = 22, .lowestChange = Row24, .previousTop = 1},
       Range(3, 24)},
      {"form, 22, back to field 1",
       Form(),
       {.terminalRows = 22, .cursorRow = 1, .lowestChange = Row24, .previousTop = 2},
       Range(2, 23)},
      {"nothing changed: the view stays", Form(), {.terminalRows = 22, .previousTop = 2}, Range(3, 24)},
      // A note of the PC's own over row 25 stays on the last row, the view above it.
      {"form, 22, a note",
       Form().Put(Row25, 1, 'T', 0x70),
       {.terminalRows = 22, .cursorRow = 1, .lowestChange = all, .previousTop = 1, .bottomRowKept = true},
       Range(2, 22, {25})},
      {"form, 22, a note, field 27",
       Form().Put(Row25, 1, 'T', 0x70),
       {.terminalRows = 22, .cursorRow = 22, .lowestChange = 22, .previousTop = 1, .bottomRowKept = true},
       Range(3, 23, {25})},
      {"menu, 24, a note",
       Menu().Put(Row25, 1, 'T', 0x70),
       {.terminalRows = 24, .lowestChange = all, .bottomRowKept = true},
       Range(1, 23, {25})},
      {"nothing to go by: the top", Form(), {.terminalRows = 22}, Range(1, 22)},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(MapRows(c.page.data(), Utf8, c.focus)), c.shown) << c.what;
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
    EXPECT_EQ(MapRows(page.data(), c.mode, {.terminalRows = 24}).TerminalRow(Row25), c.blank ? -1 : 23)
        << c.what;
  }
}

}  // namespace
