// The program's 25 rows on a terminal of fewer: blank rows at the bottom are left out, and
// where that is not enough the terminal shows a view of the rows that follows the cursor and
// what changed last. The rows, the cursor and the mouse go through the same mapping. Pure: no I/O.
#pragma once

#include <cstdint>

#include "pc/terminal/output/render_mode.h"

namespace term {

// Which page row each terminal row shows (both 0-based); every page row has its own row where
// the terminal has 25 rows or more.
struct RowMapping {
  int shown = Rows;  // how many terminal rows show page rows
  uint8_t pageRows[Rows] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  // The terminal row of a page row; -1 for a row not shown.
  int TerminalRow(int pageRow) const;
  // The page row of a terminal row (beyond the rows shown, the terminal row itself).
  int PageRow(int terminalRow) const;
  // The page row at the top of the view.
  int Top() const { return pageRows[0]; }
};

// What the choice of the rows looks at, besides the page (rows 0-based, -1: none).
struct RowFocus {
  int terminalRows = Rows;
  int cursorRow = -1;     // the shown cursor's row
  int pointerRow = -1;    // the shown mouse pointer's row
  int lowestChange = -1;  // the lowest row that changed since the last frame
  int previousTop = -1;   // the page row at the top of the view before
  // Row 25 holds a line of the PC's own (a board's note of the time left): always shown, on the
  // terminal's last row, the view above it.
  bool bottomRowKept = false;
};

// Where the terminal has fewer rows than the page: first the blank rows of rows 25 and 24 are
// left out (in that order; a row with the cursor or the pointer on it is not blank). Where the
// rest are still too many, the terminal shows as many of them in a row as it has: the view
// holds the cursor's row, the pointer's, and the lowest row that changed, each where it can
// still be held with those before it; of the views that do, the one nearest the view before
// (the top where there was none). A row 25 kept (bottomRowKept) stands below the view.
RowMapping MapRows(const uint8_t* page, const RenderMode& mode, const RowFocus& focus);

}  // namespace term
