// Deciding what to send for a frame: which cells changed, where a run of blanks goes cheaper
// as an erase, and whether a clear of the whole screen pays.
#include "pc/terminal/renderer.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace term {
namespace {

// What one cell is to look like, or that it is left as the terminal shows it.
struct Target {
  bool userCell = false;
  CellLook look;
};

using Targets = std::array<Target, Cells>;

Target TargetOf(const Frame& frame, const RenderMode& mode, int i) {
  uint8_t character = frame.page[2 * i], attribute = frame.page[2 * i + 1];
  if (frame.keepUserCells && character == UserCellChar && attribute == UserCellAttribute)
    return {.userCell = true, .look = {}};
  bool underPointer = i % Columns == frame.pointerColumn && i / Columns == frame.pointerRow;
  return {.userCell = false, .look = LookOf(character, attribute, underPointer, mode)};
}

// The rendition to draw a look in: a blank keeps the current foreground and brightness.
Rendition DrawingRendition(const Pen& pen, const CellLook& look) {
  Rendition r = look.rendition;
  if (look.blank && pen.renditionKnown) {
    r.foreground = pen.rendition.foreground;
    r.bold = pen.rendition.bold;
  }
  return r;
}

bool Needed(const TerminalState& state, const Targets& targets, int i) {
  return !targets[i].userCell && !(state.known[i] && state.cells[i] == targets[i].look.packed);
}

void MarkDrawn(TerminalState& state, int from, int count, uint32_t packed) {
  for (int k = from; k < from + count; ++k) {
    state.cells[k] = packed;
    state.known[k] = true;
  }
}

// Writes an erase of the run of run blanks from cell i (which leaves the cursor where it is)
// where that goes cheaper than writing them out; whether it did.
bool EraseIfCheaper(const TerminalState& state, const Frame& frame, const RenderMode& mode,
                    const Targets& targets, int i, int run, std::string& out) {
  int column = i % Columns, row = i / Columns;
  if (column + run == Columns && frame.eraseToLineEnd && run > 3) {
    out += "\x1b[K";
    return true;
  }
  // ECH costs at least as much as three blanks.
  if (!mode.eraseCharacters || run <= 3) return false;
  // What each way costs up to the next cell to draw on this row.
  int afterErase = 0, afterWriting = 0;
  for (int k = column + run; k < Columns; ++k) {
    if (!Needed(state, targets, row * Columns + k)) continue;
    afterErase = CheapestMove(column, row, k, row, mode).cost;
    afterWriting = k == column + run ? 0 : CheapestMove(column + run, row, k, row, mode).cost;
    break;
  }
  if (ControlCost(run) + afterErase >= run + afterWriting) return false;
  AppendControl(out, run, 'X');
  return true;
}

void RenderCursor(TerminalState& state, const Frame& frame, const RenderMode& mode, std::string& out) {
  if (frame.cursorVisible) {
    MoveCursor(state.pen, frame.cursorColumn, frame.cursorRow, mode, out);
    if (mode.cursorShapes && !state.shapeSet) {
      out += "\x1b[3 q";  // blinking underline
      state.shapeSet = true;
    }
    if (state.cursorVisible != 1) out += "\x1b[?25h";
    state.cursorVisible = 1;
  } else {
    if (state.cursorVisible != 0) out += "\x1b[?25l";
    state.cursorVisible = 0;
  }
}

void RenderCells(TerminalState& state, const Frame& frame, const RenderMode& mode, const Targets& targets,
                 std::string& out) {
  for (int i = 0; i < Cells; ++i) {
    const Target& t = targets[i];
    if (t.userCell) {
      state.known[i] = false;
      continue;
    }
    if (!Needed(state, targets, i)) continue;
    int column = i % Columns, row = i / Columns;
    MoveCursor(state.pen, column, row, mode, out);
    AppendRendition(state.pen, DrawingRendition(state.pen, t.look), mode, out);
    if (t.look.blank && (frame.eraseToLineEnd || mode.eraseCharacters)) {
      int run = 1;
      while (column + run < Columns && Needed(state, targets, i + run) &&
             targets[i + run].look.packed == t.look.packed)
        ++run;
      if (EraseIfCheaper(state, frame, mode, targets, i, run, out)) {
        MarkDrawn(state, i, run, t.look.packed);
        i += run - 1;
        continue;
      }
      // Written out: the rest of the run would not go cheaper as an erase either (but for a
      // byte now and then).
      out.append(static_cast<std::size_t>(run - 1), ' ');
      MarkDrawn(state, i, run - 1, t.look.packed);
      i += run - 1;
      column += run - 1;
    }
    AppendCharacter(t.look.shown, mode, out);
    MarkDrawn(state, i, 1, t.look.packed);
    // At the right edge the cursor stays or moves on, depending on the terminal; with autowrap
    // off, xterm-like terminals keep it on its row.
    state.pen.column = column + 1 < Columns ? column + 1 : -1;
    if (state.pen.column < 0 && mode.charset == Charset::Cp437) state.pen.row = -1;
  }
  RenderCursor(state, frame, mode, out);
}

// Where many blanks are to be drawn: the frame drawn as it is, or over a screen cleared in the
// background of its commonest blank, whichever takes fewer bytes. False: not tried.
bool RenderOverClear(TerminalState& state, const Frame& frame, const RenderMode& mode, const Targets& targets,
                     std::string& out) {
  std::unordered_map<uint32_t, int> blanks;
  int most = 0, common = -1;
  for (int i = 0; i < Cells; ++i) {
    if (!targets[i].look.blank || !Needed(state, targets, i)) continue;
    int n = ++blanks[targets[i].look.packed];
    if (n > most) most = n, common = i;
  }
  // Small changes are never cheaper by a clear; they are not tried, to keep typing fast.
  if (most <= Columns) return false;
  TerminalState cleared = state;
  std::string viaClear;
  AppendRendition(cleared.pen, DrawingRendition(cleared.pen, targets[common].look), mode, viaClear);
  viaClear += "\x1b[2J";
  // ANSI.SYS homes the cursor on a clear, other terminals leave it.
  cleared.pen.column = cleared.pen.row = -1;
  cleared.cells.fill(targets[common].look.packed);
  cleared.known.fill(true);
  RenderCells(cleared, frame, mode, targets, viaClear);
  TerminalState drawn = state;
  std::string direct;
  RenderCells(drawn, frame, mode, targets, direct);
  bool clear = viaClear.size() < direct.size();
  state = clear ? cleared : drawn;
  out += clear ? viaClear : direct;
  return true;
}

}  // namespace

void Forget(TerminalState& state) {
  bool shapeSet = state.shapeSet;
  state = TerminalState{};
  state.shapeSet = shapeSet;
}

void Render(TerminalState& state, const Frame& frame, const RenderMode& mode, std::string& out) {
  Targets targets;
  for (int i = 0; i < Cells; ++i) targets[i] = TargetOf(frame, mode, i);
  if (frame.eraseScreen && mode.eraseLine && !frame.keepUserCells &&
      RenderOverClear(state, frame, mode, targets, out))
    return;
  RenderCells(state, frame, mode, targets, out);
}

void RenderTooSmall(TerminalState& state, int columns, int rows, std::string& out) {
  Forget(state);
  out += "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
  char text[96];
  int length = std::snprintf(text, sizeof text, "Please make this terminal at least 80 x 25 (it is %d x %d).",
                             columns, rows);
  out.append(text, std::clamp(length, 0, std::max(columns, 1)));
  state.cursorVisible = 0;
}

}  // namespace term
