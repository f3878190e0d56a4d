// Frames: the program's page, cursor and mouse pointer brought to the terminal, or the notice
// of a terminal too small for them.
#include <cstring>

#include "pc/terminal/session.h"

namespace term {
namespace {

int UserCells(const uint8_t* page) {
  int n = 0;
  for (int i = 0; i < Cells; ++i) n += page[2 * i] == UserCellChar && page[2 * i + 1] == UserCellAttribute;
  return n;
}

}  // namespace

// Nothing is known of what the terminal shows: the next frame draws everything.
void ForgetShown() {
  Forget(terminal.shown);
  terminal.last.valid = false;
}

void Present(bool programScreen) {
  const uint8_t* page = pc::VisiblePage(pc::ActiveSegment(terminal.bios));
  // The menu polls a hundred times a second: an unchanged screen costs one comparison.
  int pointerColumn = -1, pointerRow = -1;
  pc::PointerCell(terminal.mouse, pointerColumn, pointerRow);
  Snapshot now{pointerColumn, pointerRow, terminal.bios.cursorStart, terminal.bios.cursorColumn,
               terminal.bios.cursorRow};
  if (!programScreen && terminal.pending.empty() && terminal.last.valid && now == terminal.last.snapshot &&
      std::memcmp(page, terminal.last.page, pc::PageBytes) == 0)
    return;
  bool user = programScreen || UserCells(page) >= Columns;
  if (user != terminal.userScreen) {
    terminal.userScreen = user;
    if (terminal.alternateScreen == user && terminal.alternateAvailable) {
      terminal.pending += user ? "\x1b[?1049l" : "\x1b[?1049h\x1b[2J";
      terminal.alternateScreen = !user;
      ForgetShown();
      UpdateEmergencySequence();
    }
  }
  bool tooSmall = terminal.columns < Columns || terminal.rows < Rows;
  if (tooSmall) {
    // The user's screen is not wiped for a notice; on the program's screen the notice stands in.
    if (!terminal.noticeShown && !(terminal.userScreen && terminal.alternateAvailable)) {
      RenderTooSmall(terminal.shown, terminal.columns, terminal.rows, terminal.pending);
      terminal.noticeShown = true;
    }
    Send(terminal.pending);
    return;
  }
  if (terminal.noticeShown) {
    terminal.pending += "\x1b[0m\x1b[2J";
    ForgetShown();
    terminal.noticeShown = false;
  }
  Frame frame;
  frame.page = page;
  frame.cursorVisible = pc::CursorShown(terminal.bios);
  frame.cursorColumn = terminal.bios.cursorColumn < Columns ? terminal.bios.cursorColumn : Columns - 1;
  frame.cursorRow = terminal.bios.cursorRow < Rows ? terminal.bios.cursorRow : Rows - 1;
  if (terminal.userScreen && terminal.bios.cursorColumn == terminal.startColumn &&
      terminal.bios.cursorRow == terminal.startRow) {
    // Back where the user's cursor was, also outside the top-left 80 x 25.
    frame.cursorColumn = terminal.userCursorColumn;
    frame.cursorRow = terminal.userCursorRow;
  }
  frame.keepUserCells = terminal.userScreen && !programScreen;
  // Erasing to the end of the line must not reach the user's screen beyond column 80.
  frame.eraseToLineEnd = terminal.mode.eraseLine && !terminal.userScreen &&
                         (terminal.alternateScreen || terminal.columns == term::Columns);
  // A clear too, where no rows of the terminal lie below the program's either.
  frame.eraseScreen = frame.eraseToLineEnd && (terminal.alternateScreen || terminal.rows == term::Rows);
  terminal.pointerColumn = terminal.pointerRow = -1;
  if (pc::PointerCell(terminal.mouse, terminal.pointerColumn, terminal.pointerRow)) {
    frame.pointerColumn = terminal.pointerColumn;
    frame.pointerRow = terminal.pointerRow;
  }
  Render(terminal.shown, frame, terminal.mode, terminal.pending);
  Send(terminal.pending);
  std::memcpy(terminal.last.page, page, pc::PageBytes);
  terminal.last.snapshot = now;
  terminal.last.valid = true;
}

void Redraw() {
  if (!terminal.userScreen || !terminal.alternateAvailable) terminal.pending += "\x1b[0m\x1b[2J";
  ForgetShown();
  terminal.noticeShown = false;
  Present();
}

}  // namespace term
