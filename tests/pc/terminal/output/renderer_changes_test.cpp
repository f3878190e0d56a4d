// The renderer looks only at the cells that changed since its last frame: over random frames,
// what it writes and what it then knows of the terminal must be what looking at every cell
// anew gives, in every mode, also across forgotten cells, mode switches, pointer moves, the
// user's screen and a terminal of fewer rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pc/terminal/output/render_modes.h"
#include "pc/terminal/output/renderer.h"

namespace {

using namespace modes;

struct ChangesCase {
  const char* name;
  RenderMode mode;
};

void PrintTo(const ChangesCase& c, std::ostream* os) { *os << c.name; }

class RendererChangesTest : public ::testing::TestWithParam<ChangesCase> {};

// A renderer state that remembers no last frame: every cell is looked at anew.
term::TerminalState LookingAtEveryCell(const term::TerminalState& state) {
  term::TerminalState fresh = state;
  fresh.last = term::LastCells{};
  fresh.settled = false;
  return fresh;
}

TEST_P(RendererChangesTest, WritesWhatLookingAtEveryCellWrites) {
  const RenderMode mode = GetParam().mode;
  RenderMode other = mode;
  other.controlGlyphs = !other.controlGlyphs;  // as a late answer switches it
  std::mt19937 random(22);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const uint8_t attributes[] = {0x07, 0x0F, 0x17, 0x1E, 0x70, 0x01, 0x87, 0x4F, 0x00, 0x08, 0x9E};
  const uint8_t characters[] = {' ', ' ', ' ', 'a', 'Z', 0x00, 0xFF, 0xB0, 0x01, 0x0D, 0xCD};
  std::vector<uint8_t> page(2 * term::Cells);
  for (int i = 0; i < term::Cells; ++i)
    page[2 * i] = term::UserCellChar, page[2 * i + 1] = term::UserCellAttribute;
  term::TerminalState state;
  bool userScreen = true, otherMode = false;
  int rows = term::Rows, column = 0, row = 0;
  for (int frameNumber = 0; frameNumber < 600; ++frameNumber) {
    int kind = pick(20);
    uint8_t attribute = attributes[pick(sizeof attributes)];
    if (kind < 3) {  // a window
      int top = pick(25), left = pick(80), height = 1 + pick(25 - top), width = 1 + pick(80 - left);
      uint8_t character = characters[pick(sizeof characters)];
      for (int r = top; r < top + height; ++r)
        for (int c = left; c < left + width; ++c)
          page[2 * (r * 80 + c)] = character, page[2 * (r * 80 + c) + 1] = attribute;
    } else if (kind < 6) {  // a line of text
      int at = pick(term::Cells - 40);
      for (int k = 0; k < 1 + pick(40); ++k)
        page[2 * (at + k)] = characters[pick(sizeof characters)], page[2 * (at + k) + 1] = attribute;
    } else if (kind < 12) {  // a typed character, often a blank, or a Backspace
      int at = row * 80 + column;
      page[2 * at] = pick(2) ? ' ' : characters[pick(sizeof characters)];
      page[2 * at + 1] = pick(4) ? page[2 * at + 1] : attribute;
      column = pick(5) ? (column + 1) % 80 : (column + 79) % 80;
    } else if (kind == 12) {  // the user's screen comes back in part, or goes
      for (int i = pick(term::Cells); i < term::Cells; i += 1 + pick(3))
        page[2 * i] = term::UserCellChar, page[2 * i + 1] = term::UserCellAttribute;
      userScreen = !userScreen;
    } else if (kind == 13) {  // a resize, a clear
      term::Forget(state);
      rows = pick(3) ? term::Rows : term::Rows - 1;
    } else if (kind == 14) {  // cells written over by something else
      int at = pick(term::Cells - 3);
      term::ForgetCells(state, at, 1 + pick(3));
      state.pen.column = state.pen.row = -1;
    } else if (kind == 15) {
      otherMode = !otherMode;
    } else if (kind == 16) {
      column = pick(80), row = pick(25);
    }
    term::Frame frame;
    frame.page = page.data();
    frame.cursorVisible = pick(4) != 0;
    frame.cursorColumn = column;
    frame.cursorRow = row;
    if (pick(2) == 0) frame.pointerColumn = pick(80), frame.pointerRow = pick(25);
    frame.keepUserCells = userScreen;
    frame.rows = rows;
    frame.eraseToLineEnd = mode.eraseLine && !userScreen;
    frame.eraseScreen = frame.eraseToLineEnd && pick(2) == 0;
    const RenderMode& now = otherMode ? other : mode;
    term::TerminalState everyCell = LookingAtEveryCell(state);
    std::string changed, every;
    term::Render(state, frame, now, changed);
    term::Render(everyCell, frame, now, every);
    ASSERT_EQ(changed, every) << "frame " << frameNumber << " (change of kind " << kind << ")";
    ASSERT_EQ(state.cells, everyCell.cells) << frameNumber;
    ASSERT_EQ(state.known, everyCell.known) << frameNumber;
    ASSERT_EQ(state.pen.column, everyCell.pen.column) << frameNumber;
    ASSERT_EQ(state.pen.row, everyCell.pen.row) << frameNumber;
    ASSERT_EQ(state.pen.rendition, everyCell.pen.rendition) << frameNumber;
    ASSERT_EQ(state.cursorVisible, everyCell.cursorVisible) << frameNumber;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererChangesTest,
                         ::testing::Values(ChangesCase{"Utf8Palette256", Utf8Palette256},
                                           ChangesCase{"Utf8Erasing", Utf8Erasing},
                                           ChangesCase{"Utf8MonoDim", Utf8MonoDim},
                                           ChangesCase{"Utf8Wide", Utf8Wide}, ChangesCase{"Vt100", Vt100},
                                           ChangesCase{"Cp437Erasing",
                                                       {.charset = Charset::Cp437,
                                                        .colours = Colours::Sixteen,
                                                        .eraseLine = true,
                                                        .eraseCharacters = true}},
                                           ChangesCase{"Cp437CTerm", Cp437CTerm}),
                         [](const ::testing::TestParamInfo<ChangesCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
