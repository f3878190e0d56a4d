// The terminal's screen as one value: frames composed from the devices, and the changes of what
// is up, each as the bytes that make it.
#include "pc/terminal/output/screen_state.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace term {
namespace {

constexpr int RowBytes = Columns * 2;

bool UserCell(const uint8_t* cell) { return cell[0] == UserCellChar && cell[1] == UserCellAttribute; }

// The program's screens cover every row. The user's screen comes back whole when the program
// closes its full-screen window, and the closing texts then cover only its top rows: where the
// bottom row holds it, it is up.
bool HoldsUsersScreen(const uint8_t* page) {
  for (int column = 0; column < Columns; ++column)
    if (!UserCell(page + (Rows - 1) * RowBytes + 2 * column)) return false;
  return true;
}

// The rows down to the last one that the program wrote over the user's screen (the closing).
int RowsWritten(const uint8_t* page) {
  for (int row = Rows; row > 0; --row)
    for (int i = (row - 1) * Columns; i < row * Columns; ++i)
      if (!UserCell(page + 2 * i)) return row;
  return 0;
}

// Where the cursor goes back to on the user's screen: where it was at the start, unless that
// lies among the rows the program left there or the user's screen is gone; then below them,
// so that what comes next is printed under the closing texts instead of over them.
void UsersCursor(const ScreenState& screen, const uint8_t* page, int& column, int& row) {
  int below = RowsWritten(page);
  column = screen.userCursorColumn;
  row = screen.userCursorRow;
  if (!screen.alternateAvailable || row < below) column = 0, row = below;
}

// The lowest row that changed since the last frame (every row where there was none), or -1.
int LowestChange(const ScreenState& screen, const uint8_t* page) {
  if (!screen.last.valid) return Rows - 1;
  for (int row = Rows - 1; row >= 0; --row)
    if (std::memcmp(page + row * RowBytes, screen.last.page + row * RowBytes, RowBytes) != 0) return row;
  return -1;
}

// The program's screen on a terminal of fewer than 25 rows shows the rows of MapRows; on the
// user's screen, and on 25 rows and more, every row has its own.
RowMapping MapRows(const ScreenState& screen, const uint8_t* page, int cursorRow, int pointerRow, bool note) {
  if (screen.page == Page::User || screen.rows >= Rows) return {};
  RowFocus focus;
  focus.bottomRowKept = note;
  focus.terminalRows = screen.rows;
  focus.cursorRow = cursorRow;
  focus.pointerRow = pointerRow;
  focus.lowestChange = LowestChange(screen, page);
  focus.previousTop = screen.rowMapping.shown < Rows ? screen.rowMapping.Top() : -1;
  return MapRows(page, screen.mode, focus);
}

// The page as the terminal shows it: the rows of the mapping one under the other.
const uint8_t* MappedPage(const uint8_t* page, const RowMapping& mapping, uint8_t* shown) {
  if (mapping.shown >= Rows) return page;
  std::memset(shown, 0, pc::PageBytes);
  for (int t = 0; t < mapping.shown; ++t)
    std::memcpy(shown + t * RowBytes, page + mapping.pageRows[t] * RowBytes, RowBytes);
  return shown;
}

// The page with the note over its bottom row, dark on light grey (which shows on a monochrome
// terminal too). Video memory is not touched: the next frame without the note puts the
// program's row back.
const uint8_t* WithNote(const uint8_t* page, std::string_view note, uint8_t* noted) {
  std::memcpy(noted, page, pc::PageBytes);
  uint8_t* row = noted + (Rows - 1) * RowBytes;
  for (int column = 0; column < Columns; ++column) {
    const std::size_t at = static_cast<std::size_t>(column);
    row[2 * column] = at >= 1 && at <= note.size() ? static_cast<uint8_t>(note[at - 1]) : ' ';
    row[2 * column + 1] = 0x70;
  }
  return noted;
}

// The next frame clears the whole screen first (once, in the program's background where it may).
void ClearAll(ScreenState& screen) {
  ForgetShown(screen);
  ClearFirst(screen.shown);
}

// The page shown changes between the user's and the program's: the alternate screen goes up
// or down where the terminal has one; where it has none, the user's screen cannot come back,
// and the program's remains must not stay in its place.
void SwitchPage(ScreenState& screen, Page page, bool programScreen, std::string& out) {
  screen.page = page;
  const bool user = page == Page::User;
  if (screen.alternateScreen == user && screen.alternateAvailable) {
    out += user ? screen.sequences.leaveAlternate : screen.sequences.enterAlternate;
    screen.alternateScreen = !user;
    if (user)
      ForgetShown(screen);
    else
      ClearAll(screen);
  } else if (user && !screen.alternateAvailable && !programScreen) {
    ClearAll(screen);
  }
}

// The frame of the page, cursor and pointer, on a terminal large enough for it.
void DrawPage(ScreenState& screen, const pc::BiosState& bios, const uint8_t* page, int pointerColumn,
              int pointerRow, bool programScreen, bool note, std::string& out) {
  const bool user = screen.page == Page::User;
  Frame frame;
  frame.cursorVisible = pc::CursorShown(bios);
  screen.rowMapping = MapRows(screen, page, frame.cursorVisible ? bios.cursorRow : -1, pointerRow, note);
  uint8_t mapped[pc::PageBytes];
  frame.page = MappedPage(page, screen.rowMapping, mapped);
  frame.rows = screen.rows < Rows ? screen.rows : Rows;
  frame.cursorColumn = bios.cursorColumn < Columns ? bios.cursorColumn : Columns - 1;
  int cursorRow = bios.cursorRow < Rows ? bios.cursorRow : Rows - 1;
  // A hidden cursor on a row not shown stands on the last row shown.
  frame.cursorRow = screen.rowMapping.TerminalRow(cursorRow);
  if (frame.cursorRow < 0) frame.cursorRow = std::min(cursorRow, screen.rowMapping.shown - 1);
  if (user && bios.cursorColumn == screen.startColumn && bios.cursorRow == screen.startRow)
    UsersCursor(screen, page, frame.cursorColumn, frame.cursorRow);  // also outside the top-left 80 x 25
  frame.keepUserCells = user && !programScreen;
  // Erasing to the end of the line must not reach the user's screen beyond column 80.
  frame.eraseToLineEnd =
      screen.mode.eraseLine && !user && (screen.alternateScreen || screen.columns == Columns);
  // A clear too, where no rows of the terminal lie below the program's either.
  frame.eraseScreen = frame.eraseToLineEnd && (screen.alternateScreen || screen.rows == Rows);
  screen.pointerColumn = pointerColumn;
  screen.pointerRow = pointerRow;
  // A pointer on a row not shown is not shown.
  frame.pointerRow = screen.rowMapping.TerminalRow(pointerRow);
  if (frame.pointerRow >= 0) frame.pointerColumn = pointerColumn;
  Render(screen.shown, frame, screen.mode, out);
}

}  // namespace

void FillWithUserScreen(uint8_t* page) {
  for (int i = 0; i < Cells; ++i) {
    page[2 * i] = UserCellChar;
    page[2 * i + 1] = UserCellAttribute;
  }
}

void ForgetShown(ScreenState& screen) {
  Forget(screen.shown);
  screen.last.valid = false;
}

void Compose(ScreenState& screen, const Devices& devices, bool programScreen, std::string& out) {
  const pc::BiosState& bios = *devices.bios;
  const uint8_t* page = devices.page;
  const bool user = programScreen || HoldsUsersScreen(page);
  uint8_t noted[pc::PageBytes];
  if (!devices.note.empty()) page = WithNote(page, devices.note, noted);
  // The menu polls in a loop until it goes to sleep: an unchanged screen costs one comparison.
  int pointerColumn = -1, pointerRow = -1;
  pc::PointerCell(*devices.mouse, pointerColumn, pointerRow);
  Snapshot now{pointerColumn, pointerRow, bios.cursorStart, bios.cursorColumn, bios.cursorRow};
  if (!programScreen && out.empty() && screen.last.valid && now == screen.last.snapshot &&
      std::memcmp(page, screen.last.page, pc::PageBytes) == 0)
    return;
  if (user != (screen.page == Page::User))
    SwitchPage(screen, user ? Page::User : Page::Program, programScreen, out);
  if (screen.columns < Columns || screen.rows < MinimumRows) {
    // The user's screen is not wiped for a notice; on the program's screen the notice stands in.
    if ((!screen.notice || screen.noticeNote != devices.note) &&
        !(screen.page == Page::User && screen.alternateAvailable)) {
      RenderTooSmall(screen.shown, screen.columns, screen.rows, out, devices.note);
      screen.notice = true;
      screen.noticeNote = devices.note;
    }
    return;
  }
  if (screen.notice) {
    ClearAll(screen);
    screen.notice = false;
  }
  DrawPage(screen, bios, page, pointerColumn, pointerRow, programScreen, !devices.note.empty(), out);
  std::memcpy(screen.last.page, page, pc::PageBytes);
  screen.last.snapshot = now;
  screen.last.valid = true;
}

void Redraw(ScreenState& screen) {
  if (screen.page != Page::User || !screen.alternateAvailable)
    ClearAll(screen);
  else
    ForgetShown(screen);
  screen.notice = false;
}

void Resize(ScreenState& screen, int columns, int rows) {
  screen.columns = columns;
  screen.rows = rows;
}

void PlaceUserCursor(ScreenState& screen, int column, int row) {
  screen.userCursorColumn = column - 1;
  screen.userCursorRow = row - 1;
}

void StartCursorAtUsers(ScreenState& screen, pc::BiosState& bios) {
  screen.startColumn =
      static_cast<uint8_t>(screen.userCursorColumn < Columns ? screen.userCursorColumn : Columns - 1);
  screen.startRow = static_cast<uint8_t>(screen.userCursorRow < Rows ? screen.userCursorRow : Rows - 1);
  pc::SetCursorPosition(bios, screen.startColumn, screen.startRow);
}

void Take(ScreenState& screen) { screen.taken = true; }

void Retake(ScreenState& screen) {
  screen.taken = true;
  screen.alternateScreen = false;
}
void StartEnding(ScreenState& screen) { screen.ending = true; }

void Choose(ScreenState& screen, const RenderMode& mode, const SequenceTable& sequences, bool alternate,
            bool mouse, bool cursorColour) {
  screen.mode = mode;
  screen.sequences = sequences;
  screen.alternateAvailable = alternate;
  screen.mouseAvailable = mouse;
  screen.cursorColourAvailable = cursorColour;
}

bool Recolour(ScreenState& screen, Colours colours) {
  if (colours == screen.mode.colours) return false;
  // The renderer knows the colours drawn by their PC numbers: every cell goes again.
  screen.mode.colours = colours;
  ForgetShown(screen);
  return true;
}

bool TakeModeReport(ScreenState& screen, uint16_t mode, uint8_t setting) {
  return TakeModeReport(screen.metaModes, mode, setting);
}

void TakeProbeScreen(ScreenState& screen, bool probeScreenUp, std::string& out) {
  screen.alternateScreen = probeScreenUp;
  if (screen.alternateScreen && !screen.alternateAvailable) {
    out += screen.sequences.leaveAlternate;
    screen.alternateScreen = false;
  }
}

void EnterModes(ScreenState& screen, std::string& out) {
  // Not twice: each entering of the alternate screen saves the cursor that leaving it puts back.
  if (screen.alternateAvailable && screen.page != Page::User && !screen.alternateScreen) {
    out += screen.sequences.enterAlternate;
    screen.alternateScreen = true;
  }
  out += sequence::AutowrapOff;
  // Alt as an ESC prefix, asked of UTF-8 terminals only (not of a caller's code page 437 one).
  // What the terminal had is asked once, on the program's screen, which the first frame
  // clears after the question in case a terminal shows what it does not know.
  if (screen.mode.charset == Charset::Utf8) MetaModesOn(screen.metaModes, out);
  // Mouse reports are asked of UTF-8 terminals only, also after a late switch of the set.
  screen.mouseReporting = screen.mouseAvailable;
  if (screen.mouseReporting) out += sequence::MouseOn;
  // The underline cursor in light grey, as the adapter draws it on the program's black.
  screen.cursorColourSet = screen.cursorColourAvailable;
  if (screen.cursorColourSet) out += sequence::CursorColour;
  // Without an alternate screen the user's screen is gone once the program has drawn: after
  // a stop it is cleared again, so that the shell's lines do not stay under the closing texts.
  // The first frame clears, once.
  if (screen.page != Page::User || !screen.alternateAvailable)
    ClearAll(screen);
  else
    ForgetShown(screen);
  screen.shown.shapeSet = false;
  screen.notice = false;
}

std::string WayOut(const ScreenState& screen) {
  std::string s;
  if (screen.mouseReporting) s += sequence::MouseOff;
  s += sequence::ResetRendition;
  if (screen.mode.cursorShapes) s += sequence::DefaultCursorShape;
  if (screen.cursorColourSet) s += sequence::CursorColourReset;
  s += sequence::ShowCursor;
  s += sequence::AutowrapOn;
  if (screen.metaModes.on) s += MetaModesBack(screen.metaModes);
  if (screen.alternateScreen) s += screen.sequences.leaveAlternate;
  return s;
}

void GaveBack(ScreenState& screen) {
  screen.alternateScreen = false;
  screen.cursorColourSet = false;
  screen.mouseReporting = false;
  screen.metaModes.on = false;
  screen.taken = false;
}

void LeaveUtf8Modes(ScreenState& screen, std::string& out) {
  out += WayOut(screen);
  screen.alternateScreen = false;
  screen.cursorColourSet = false;
  screen.mouseReporting = false;
  screen.metaModes.on = false;
  out += sequence::AskDeviceAttributes;
}

void ForgetProbeCells(ScreenState& screen, int probeRow) {
  ForgetCells(screen.shown, (probeRow - 1) * Columns, 3);
  screen.shown.pen.column = screen.shown.pen.row = -1;
  screen.last.valid = false;
}

void ShowControlGlyphs(ScreenState& screen) {
  screen.mode.controlGlyphs = true;
  screen.last.valid = false;
}

}  // namespace term
