// The program's 25 rows on a terminal of 24: one blank row of the bottom two is left out, and
// the rows, the cursor and the mouse go through the same mapping. Pure: no I/O.
#pragma once

#include <cstdint>

#include "pc/terminal/output/render_mode.h"

namespace term {

// Which page row is left out (0-based), or none: every row of the page has its own row.
struct RowMapping {
  int leftOut = -1;
  // The terminal row of a page row (both 0-based); -1 for the row left out.
  int TerminalRow(int pageRow) const;
  // The page row of a terminal row (both 0-based).
  int PageRow(int terminalRow) const;
};

// What the choice of the row to leave out looks at, besides the page.
struct BottomRows {
  int cursorRow = -1;   // the shown cursor's row, -1 when hidden
  int pointerRow = -1;  // the shown mouse pointer's row, -1 when hidden
  int lastChange = -1;  // the row of rows 24 and 25 that changed last, -1 when neither did
  int previous = -1;    // the row left out before, -1 when none
};

// Row 25 when it is blank, else row 24 when it is blank; when neither is, the one that the
// cursor, or else the last change, is not on. A row with the cursor or the pointer on it is
// not blank.
int RowToLeaveOut(const uint8_t* page, const RenderMode& mode, const BottomRows& bottom);

}  // namespace term
