// The row left out of the program's screen on a 24-row terminal, and the mapping around it.
#include "pc/terminal/output/row_mapping.h"

#include <initializer_list>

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

int Other(int row) { return row == Row24 ? Row25 : Row24; }
bool Bottom(int row) { return row == Row24 || row == Row25; }

}  // namespace

int RowMapping::TerminalRow(int pageRow) const {
  if (leftOut < 0 || pageRow < leftOut) return pageRow;
  return pageRow == leftOut ? -1 : pageRow - 1;
}

int RowMapping::PageRow(int terminalRow) const {
  return leftOut >= 0 && terminalRow >= leftOut ? terminalRow + 1 : terminalRow;
}

int RowToLeaveOut(const uint8_t* page, const RenderMode& mode, const BottomRows& bottom) {
  for (int row : {Row25, Row24})
    if (row != bottom.cursorRow && row != bottom.pointerRow && BlankRow(page, mode, row)) return row;
  if (Bottom(bottom.cursorRow)) return Other(bottom.cursorRow);
  if (Bottom(bottom.lastChange)) return Other(bottom.lastChange);
  return Bottom(bottom.previous) ? bottom.previous : Row25;
}

}  // namespace term
