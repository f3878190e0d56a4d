// The rows of the program's screen that a terminal of fewer than 25 rows shows, and the mapping
// around them.
#include "pc/terminal/output/row_mapping.h"

#include <algorithm>

#include "pc/terminal/output/cell_look.h"

namespace term {
namespace {

constexpr int Row24 = Rows - 2, Row25 = Rows - 1;  // 0-based

// Shows nothing but the terminal's plain black: leaving it out loses nothing.
bool BlankRow(const uint8_t* page, const RenderMode& mode, int row) {
  for (int i = row * Columns; i < (row + 1) * Columns; ++i) {
    CellLook look = LookOf(page[2 * i], page[2 * i + 1], false, mode);
    if (!look.blank || look.rendition.background != 0 || look.rendition.blink) return false;
  }
  return true;
}

// The page rows still in the running, in order.
struct Candidates {
  uint8_t rows[Rows];
  int count = 0;
  int IndexOf(int row) const {
    for (int k = 0; k < count; ++k)
      if (rows[k] == row) return k;
    return -1;
  }
  // The first candidate at or below row (the last where none is).
  int IndexFrom(int row) const {
    for (int k = 0; k < count; ++k)
      if (rows[k] >= row) return k;
    return count - 1;
  }
  // The last candidate at or above row (the first where none is).
  int IndexUpTo(int row) const {
    for (int k = count - 1; k > 0; --k)
      if (rows[k] <= row) return k;
    return 0;
  }
};

}  // namespace

int RowMapping::TerminalRow(int pageRow) const {
  for (int t = 0; t < shown; ++t)
    if (pageRows[t] == pageRow) return t;
  return -1;
}

int RowMapping::PageRow(int terminalRow) const {
  return terminalRow >= 0 && terminalRow < shown ? pageRows[terminalRow] : terminalRow;
}

RowMapping MapRows(const uint8_t* page, const RenderMode& mode, const RowFocus& focus) {
  RowMapping mapping;
  if (focus.terminalRows >= Rows) return mapping;
  const int shown = std::max(focus.terminalRows, 1);
  const bool kept = focus.bottomRowKept && shown > 1;
  const int rows = kept ? shown - 1 : shown;  // the view's
  int leaveOut = Rows - shown;
  bool left[Rows] = {};
  left[Row25] = kept;
  for (int row : {Row25, Row24})
    if (leaveOut > 0 && !left[row] && row != focus.cursorRow && row != focus.pointerRow &&
        BlankRow(page, mode, row))
      left[row] = true, --leaveOut;
  Candidates candidates;
  for (int row = 0; row < Rows; ++row)
    if (!left[row]) candidates.rows[candidates.count++] = static_cast<uint8_t>(row);
  // The views that hold what is to be seen start from first to last (candidate indexes).
  int first = 0, last = candidates.count - rows;
  for (int row : {focus.cursorRow, focus.pointerRow, focus.lowestChange}) {
    // The lowest change may be on a row left out: the row above it is the lowest one to show.
    int k = row < 0 ? -1 : row == focus.lowestChange ? candidates.IndexUpTo(row) : candidates.IndexOf(row);
    if (k < 0) continue;
    int from = std::max(first, k - rows + 1), to = std::min(last, k);
    if (from <= to) first = from, last = to;
  }
  int previous = focus.previousTop < 0 ? 0 : candidates.IndexFrom(focus.previousTop);
  int start = std::clamp(previous, first, last);
  mapping.shown = shown;
  for (int t = 0; t < rows; ++t) mapping.pageRows[t] = candidates.rows[start + t];
  if (kept) mapping.pageRows[rows] = Row25;
  return mapping;
}

}  // namespace term
