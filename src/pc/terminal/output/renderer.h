// Turns the visible text page into the bytes that bring a terminal up to date with it: only
// the cells that changed, the fewest cursor moves and attribute changes. Pure: no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/terminal/output/cell_look.h"
#include "pc/terminal/output/render_mode.h"
#include "pc/terminal/output/sequences.h"

namespace term {

// The cell the terminal PC fills video memory with at power-on. It shows as a blank, but in
// the program's own output it does not occur, so where it is found again the user's screen is
// back and the terminal's own content stays.
inline constexpr uint8_t UserCellChar = 0x00;
inline constexpr uint8_t UserCellAttribute = 0x07;

// What one cell of a frame is to look like, or that it is left as the terminal shows it.
struct Target {
  bool userCell = false;
  CellLook look;
};

// The last frame's cells as it gave them and as they were to look, so that the next one works
// out the look of the cells that changed only.
struct LastCells {
  bool valid = false;
  std::array<uint8_t, 2 * Cells> page{};  // character, attribute
  std::array<Target, Cells> targets{};
  RenderMode mode;
  int rows = Rows, pointer = -1;  // the pointer's cell, or -1
  bool keepUserCells = false;
};

// What the terminal shows, as far as the renderer knows.
struct TerminalState {
  std::array<uint32_t, Cells> cells{};  // the drawn character and rendition, packed
  std::array<bool, Cells> known{};
  Pen pen;                 // the cursor and the rendition drawn in
  int cursorVisible = -1;  // -1: unknown
  bool shapeSet = false;
  // Every cell shows its target of the last frame but those left to the user's screen, which
  // are not known: the next frame has to look only at the cells that changed since.
  bool settled = false;
  bool clearFirst = false;  // the next frame starts with a clear of the whole screen
  LastCells last;
};

// One frame to show.
struct Frame {
  const uint8_t* page = nullptr;        // 80 x 25 cells, character then attribute
  int cursorColumn = 0, cursorRow = 0;  // 0-based; on the user's screen also beyond 80 x 25
  bool cursorVisible = false;
  int pointerColumn = -1, pointerRow = -1;  // the mouse pointer's cell, or -1 when hidden
  bool keepUserCells = false;               // cells holding the user's-screen cell are not drawn
  int rows = Rows;                          // the terminal's rows: cells below them are not drawn
  bool eraseToLineEnd = false;              // ESC[K may be used: column 80 is the terminal's last one (or
                                            // what lies beyond it is blank anyway)
  bool eraseScreen = false;                 // ESC[2J may be used: nothing beyond 80 x 25 is to stay
};

// Forgets everything the terminal shows (after a clear, a resize, a return from a stop).
void Forget(TerminalState& state);
// The next frame starts with a clear of the whole screen, beyond 80 x 25 too: in the background
// of the frame's commonest blank where it may erase the screen and that is shorter, else in the
// terminal's default rendition. Nothing is known of what the terminal shows meanwhile.
void ClearFirst(TerminalState& state);
// Forgets what count cells from cell from show (written over by something else).
void ForgetCells(TerminalState& state, int from, int count);

// Appends to out the bytes that make the terminal show frame, and updates state.
void Render(TerminalState& state, const Frame& frame, const RenderMode& mode, std::string& out);

// The one-line notice shown while the terminal is smaller than 80 x 24, with a note (a board's
// limits: the caller who cannot see the page is warned all the same) on the row below it.
void RenderTooSmall(TerminalState& state, int columns, int rows, std::string& out,
                    std::string_view note = {});

}  // namespace term
