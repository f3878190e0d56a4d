// Frames: the program's page, cursor and mouse pointer brought to the terminal, or the notice
// of a terminal too small for them.
#include <cstring>
#include <initializer_list>

#include "common/cell_offset.h"
#include "pc/terminal/session/session.h"

namespace term {
namespace {

int UserCells(const uint8_t* page) {
  int n = 0;
  for (int i = 0; i < Cells; ++i) n += page[2 * i] == UserCellChar && page[2 * i + 1] == UserCellAttribute;
  return n;
}

// The rows down to the last one that the program wrote over the user's screen (the closing).
int RowsWritten(const uint8_t* page) {
  for (int row = Rows; row > 0; --row)
    for (int i = (row - 1) * Columns; i < row * Columns; ++i)
      if (page[2 * i] != UserCellChar || page[2 * i + 1] != UserCellAttribute) return row;
  return 0;
}

// Where the cursor goes back to on the user's screen: where it was at the start, unless that
// lies among the rows the program left there or the user's screen is gone; then below them,
// so that what comes next is printed under the closing texts instead of over them.
void UsersCursor(const uint8_t* page, int& column, int& row) {
  int below = RowsWritten(page);
  column = terminal.userCursorColumn;
  row = terminal.userCursorRow;
  if (!terminal.alternateAvailable || row < below) column = 0, row = below;
}

// Remembers which of the two bottom rows changed last, for a screen on which neither is blank.
void NoteBottomChange(const uint8_t* page) {
  if (!terminal.last.valid) return;
  for (int row : {Rows - 2, Rows - 1})
    if (std::memcmp(page + row * RowBytes, terminal.last.page + row * RowBytes, RowBytes) != 0)
      terminal.bottomChange = row;
}

// The program's screen on a terminal of 24 rows leaves one row out; on the user's screen, and
// on 25 rows and more, every row has its own.
RowMapping MapRows(const uint8_t* page, bool cursorShown, int pointerRow) {
  if (terminal.userScreen || terminal.rows >= Rows) return {};
  BottomRows bottom;
  bottom.cursorRow = cursorShown ? terminal.bios.cursorRow : -1;
  bottom.pointerRow = pointerRow;
  bottom.lastChange = terminal.bottomChange;
  bottom.previous = terminal.rowMapping.leftOut;
  return {RowToLeaveOut(page, terminal.mode, bottom)};
}

// The page as the terminal shows it: the rows below the one left out move up by one.
const uint8_t* MappedPage(const uint8_t* page, const RowMapping& mapping, uint8_t* shown) {
  if (mapping.leftOut < 0) return page;
  std::memcpy(shown, page, static_cast<std::size_t>(mapping.leftOut) * RowBytes);
  std::memcpy(shown + mapping.leftOut * RowBytes, page + (mapping.leftOut + 1) * RowBytes,
              static_cast<std::size_t>(Rows - 1 - mapping.leftOut) * RowBytes);
  std::memset(shown + (Rows - 1) * RowBytes, 0, RowBytes);
  return shown;
}

// The page with the note over its bottom row, dark on light grey (which shows on a monochrome
// terminal too). Video memory is not touched: the next frame without the note puts the
// program's row back.
const uint8_t* WithNote(const uint8_t* page, uint8_t* noted) {
  std::memcpy(noted, page, pc::PageBytes);
  uint8_t* row = noted + (Rows - 1) * RowBytes;
  for (int column = 0; column < Columns; ++column) {
    const std::size_t at = static_cast<std::size_t>(column);
    row[2 * column] =
        at >= 1 && at <= terminal.note.size() ? static_cast<uint8_t>(terminal.note[at - 1]) : ' ';
    row[2 * column + 1] = 0x70;
  }
  return noted;
}

}  // namespace

// Nothing is known of what the terminal shows: the next frame draws everything.
void ForgetShown() {
  Forget(terminal.shown);
  terminal.last.valid = false;
}

void Present(bool programScreen) {
  const uint8_t* page = pc::VisiblePage(pc::ActiveSegment(terminal.bios));
  uint8_t noted[pc::PageBytes];
  if (!terminal.note.empty()) page = WithNote(page, noted);
  // The menu polls in a loop until it goes to sleep: an unchanged screen costs one comparison.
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
    } else if (user && !terminal.alternateAvailable && !programScreen) {
      // The program drew over the user's screen, which cannot come back; the program's remains
      // must not stay in its place.
      terminal.pending += "\x1b[0m\x1b[2J";
      ForgetShown();
    }
  }
  bool tooSmall = terminal.columns < Columns || terminal.rows < Rows - 1;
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
  NoteBottomChange(page);
  Frame frame;
  frame.cursorVisible = pc::CursorShown(terminal.bios);
  terminal.rowMapping = MapRows(page, frame.cursorVisible, pointerRow);
  uint8_t mapped[pc::PageBytes];
  frame.page = MappedPage(page, terminal.rowMapping, mapped);
  frame.rows = terminal.rows < Rows ? terminal.rows : Rows;
  frame.cursorColumn = terminal.bios.cursorColumn < Columns ? terminal.bios.cursorColumn : Columns - 1;
  int cursorRow = terminal.bios.cursorRow < Rows ? terminal.bios.cursorRow : Rows - 1;
  frame.cursorRow = terminal.rowMapping.TerminalRow(cursorRow);
  if (frame.cursorRow < 0) frame.cursorRow = cursorRow - 1;
  if (terminal.userScreen && terminal.bios.cursorColumn == terminal.startColumn &&
      terminal.bios.cursorRow == terminal.startRow)
    UsersCursor(page, frame.cursorColumn, frame.cursorRow);  // also outside the top-left 80 x 25
  frame.keepUserCells = terminal.userScreen && !programScreen;
  // Erasing to the end of the line must not reach the user's screen beyond column 80.
  frame.eraseToLineEnd = terminal.mode.eraseLine && !terminal.userScreen &&
                         (terminal.alternateScreen || terminal.columns == term::Columns);
  // A clear too, where no rows of the terminal lie below the program's either.
  frame.eraseScreen = frame.eraseToLineEnd && (terminal.alternateScreen || terminal.rows == term::Rows);
  terminal.pointerColumn = pointerColumn;
  terminal.pointerRow = pointerRow;
  // A pointer on the row left out is not shown.
  frame.pointerRow = terminal.rowMapping.TerminalRow(pointerRow);
  if (frame.pointerRow >= 0) frame.pointerColumn = pointerColumn;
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
