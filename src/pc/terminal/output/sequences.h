// The terminal sequences the renderer writes: renditions, characters and cursor moves, each
// move weighed in bytes before it is chosen.
#pragma once

#include <cstdint>
#include <string>

#include "pc/terminal/output/cell_look.h"
#include "pc/terminal/output/render_mode.h"

namespace term {

// Where the terminal's cursor is and what it draws in, as far as the renderer knows.
struct Pen {
  int column = -1, row = -1;  // 0-based; -1: unknown
  bool renditionKnown = false;
  Rendition rendition;
};

// One step of a cursor move: a control with a count, or a byte repeated.
struct MoveStep {
  enum Kind : uint8_t { None, Control, Repeat } kind = None;
  char byte = 0;
  int n = 0;
  int Cost() const;
};

// A cursor move as it is to be written: a position, or a step across the row and one up or
// down. cost is its length in bytes.
struct CursorMove {
  bool position = true;
  int column = 0, row = 0;  // where a position goes
  MoveStep across, down;
  int cost = 0;
};

// The cheapest way from (fromColumn, fromRow) to (column, row). fromColumn may be -1 (unknown)
// where the row is known; fromRow -1 leaves only a position. Nothing relies on wrapping.
CursorMove CheapestMove(int fromColumn, int fromRow, int column, int row, const RenderMode& mode);
void AppendMove(const CursorMove& move, std::string& out);

// Moves the pen's cursor to (column, row) the cheapest way, where it is not there already.
void MoveCursor(Pen& pen, int column, int row, const RenderMode& mode, std::string& out);

// Switches the pen to a rendition, writing only what changes where the terminal allows it.
void AppendRendition(Pen& pen, const Rendition& target, const RenderMode& mode, std::string& out);

// The bytes of one character in the terminal's character set, and how many they are.
void AppendCharacter(uint8_t character, const RenderMode& mode, std::string& out);
int CharacterCost(uint8_t character, const RenderMode& mode);

// "ESC[" n final, the number left out where it is the default 1, and its length.
void AppendControl(std::string& out, int n, char final);
int ControlCost(int n);

}  // namespace term
