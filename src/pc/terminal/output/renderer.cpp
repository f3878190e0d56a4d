// Deciding what to send for a frame: which cells changed, where a run of blanks goes cheaper
// as an erase, and whether a clear of the whole screen pays.
#include "pc/terminal/output/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "pc/terminal/output/sequence_table.h"

namespace term {
namespace {

using Targets = std::array<Target, Cells>;

// Cells to look at, in order.
struct CellList {
  std::array<uint16_t, Cells> at;
  int count = 0;
};

const CellList& EveryCell() {
  static const CellList every = [] {
    CellList list;
    for (int i = 0; i < Cells; ++i) list.at[list.count++] = static_cast<uint16_t>(i);
    return list;
  }();
  return every;
}

int PointerOf(const Frame& frame) {
  bool shown = frame.pointerColumn >= 0 && frame.pointerColumn < Columns && frame.pointerRow >= 0 &&
               frame.pointerRow < Rows;
  return shown ? frame.pointerRow * Columns + frame.pointerColumn : -1;
}

Target TargetOf(const Frame& frame, const RenderMode& mode, int i) {
  uint8_t character = frame.page[2 * i], attribute = frame.page[2 * i + 1];
  if (i / Columns >= frame.rows ||
      (frame.keepUserCells && character == UserCellChar && attribute == UserCellAttribute))
    return {.userCell = true, .look = {}};
  return {.userCell = false, .look = LookOf(character, attribute, i == PointerOf(frame), mode)};
}

// Brings the last frame's targets up to the frame's, working out the look of the cells that
// changed only (the page's cells, the pointer's old and new cell), which go into changed.
void TakeTargets(LastCells& last, const Frame& frame, const RenderMode& mode, CellList& changed) {
  bool all = !last.valid || !(last.mode == mode) || last.rows != frame.rows ||
             last.keepUserCells != frame.keepUserCells;
  int pointer = PointerOf(frame), was = all ? -1 : last.pointer;
  auto onRow = [](int cell, int row) { return cell >= 0 && cell / Columns == row; };
  changed.count = 0;
  for (int row = 0; row < Rows; ++row) {
    const int from = row * Columns, bytes = 2 * Columns;
    if (!all && !onRow(pointer, row) && !onRow(was, row) &&
        std::memcmp(frame.page + 2 * from, last.page.data() + 2 * from, bytes) == 0)
      continue;
    for (int i = from; i < from + Columns; ++i) {
      if (!all && i != pointer && i != was && frame.page[2 * i] == last.page[2 * i] &&
          frame.page[2 * i + 1] == last.page[2 * i + 1])
        continue;
      last.targets[i] = TargetOf(frame, mode, i);
      changed.at[changed.count++] = static_cast<uint16_t>(i);
    }
  }
  std::memcpy(last.page.data(), frame.page, last.page.size());
  last.valid = true;
  last.mode = mode;
  last.rows = frame.rows;
  last.pointer = pointer;
  last.keepUserCells = frame.keepUserCells;
}

// The rendition to draw a look in: a blank keeps the current foreground and dimness, and in
// colour its brightness.
Rendition DrawingRendition(const Pen& pen, const CellLook& look) {
  Rendition r = look.rendition;
  if (look.blank && pen.renditionKnown) {
    r.foreground = pen.rendition.foreground;
    r.dim = pen.rendition.dim;
  }
  if (look.anyBold && pen.renditionKnown) r.bold = pen.rendition.bold;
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

// Whether cell i is to look as packed and shows that already, so that writing or erasing it
// again leaves it as it is.
bool Shows(const TerminalState& state, const Targets& targets, int i, uint32_t packed) {
  return !targets[i].userCell && targets[i].look.packed == packed && !Needed(state, targets, i);
}

// Whether a look drawn in rendition r shows as it is to show.
bool DrawsIn(const CellLook& look, const Rendition& r) {
  Rendition shown = r;
  if (look.blank) shown.foreground = look.rendition.foreground, shown.dim = look.rendition.dim;
  if (look.anyBold) shown.bold = look.rendition.bold;
  return shown == look.rendition;
}

// What writing the cells of row from column from up to column again costs, first in the
// rendition drawn in and from switchAt on in next; limit where that is not less than limit or the
// cells do not show already what they are to show.
int Rewriting(const TerminalState& state, const Targets& targets, int from, int column, int row,
              const Rendition& next, const RenderMode& mode, int limit, int& switchAt) {
  int written = 0;
  switchAt = column;
  for (int k = from; k < column && written < limit; ++k) {
    const CellLook& look = targets[row * Columns + k].look;
    if (switchAt == column && !DrawsIn(look, state.pen.rendition)) switchAt = k;
    if (!Shows(state, targets, row * Columns + k, look.packed) ||
        !DrawsIn(look, switchAt == column ? state.pen.rendition : next))
      return limit;
    written += CharacterCost(look.shown, mode);
  }
  return std::min(written, limit);
}

// Moves the cursor to (column, row), where the next cell is drawn in rendition next. The cells
// before it on the row that show already what they are to show, written again from where the
// cursor stands or from the row's start, may be shorter than the move: a typed blank, the gap
// between two words, the first cells of the next row.
void MoveAlong(TerminalState& state, const Targets& targets, int column, int row, const Rendition& next,
               const RenderMode& mode, std::string& out) {
  Pen& pen = state.pen;
  if (column >= Columns || row >= Rows || pen.row < 0 || !pen.renditionKnown ||
      (pen.row == row && pen.column == column)) {
    MoveCursor(pen, column, row, mode, out);
    return;
  }
  int best = CheapestMove(pen.column, pen.row, column, row, mode).cost, start = -1, switchAt = column, at = 0;
  // Written on from where the cursor stands.
  if (pen.row == row && pen.column >= 0 && pen.column < column) {
    int cost = Rewriting(state, targets, pen.column, column, row, next, mode, best, at);
    if (cost < best) best = cost, start = pen.column, switchAt = at;
  }
  // Written from the row's start, reached by a carriage return and the step down or up.
  if (start < 0 && column > 0) {
    int lead = CheapestMove(pen.column, pen.row, 0, row, mode).cost;
    int cost =
        lead < best ? lead + Rewriting(state, targets, 0, column, row, next, mode, best - lead, at) : best;
    if (cost < best) best = cost, start = 0, switchAt = at;
  }
  if (start < 0) {
    MoveCursor(pen, column, row, mode, out);
    return;
  }
  MoveCursor(pen, start, row, mode, out);
  for (int k = start; k < column; ++k) {
    if (k == switchAt) AppendRendition(pen, next, mode, out);
    AppendCharacter(targets[row * Columns + k].look.shown, mode, out);
  }
  pen.column = column;
}

// The rendition to draw cell i in. A blank keeps the current foreground and dimness (and in
// colour its brightness), unless its background changes anyway: then it takes those of the next character
// to draw on its row, which is then drawn without a change of its own.
Rendition RenditionFor(const TerminalState& state, const Targets& targets, int i) {
  const CellLook& look = targets[i].look;
  Rendition r = DrawingRendition(state.pen, look);
  if (!look.blank || (state.pen.renditionKnown && r == state.pen.rendition)) return r;
  for (int k = i + 1; k % Columns != 0; ++k) {
    if (!Needed(state, targets, k) || targets[k].look.blank) continue;
    Rendition after = targets[k].look.rendition;
    if (DrawsIn(look, after)) r = after;
    break;
  }
  return r;
}

// The blanks from cell i that one erase may cover: the cells to draw in that blank's look and,
// between them, cells that show it already. needed: how many of the first that are to be drawn.
struct BlankRun {
  int needed = 0;          // the cells to draw from i on, all of them this blank
  int span = 0;            // up to the last cell to draw in this blank, cells showing it between
  int written = 0;         // what writing the span costs: the blanks, and the cheaper of blanks and a
                           // move over each stretch shown already
  bool toLineEnd = false;  // the span ends at the line's end, or only blanks shown follow it
};

BlankRun RunOfBlanks(const TerminalState& state, const Targets& targets, int i) {
  BlankRun run;
  uint32_t packed = targets[i].look.packed;
  int column = i % Columns, shown = 0;
  bool gap = false;
  for (int k = 0; column + k < Columns; ++k) {
    if (Needed(state, targets, i + k) && targets[i + k].look.packed == packed) {
      if (!gap) run.needed = k + 1;
      run.written += std::min(shown, ControlCost(shown)) + 1;
      shown = 0;
      run.span = k + 1;
    } else if (Shows(state, targets, i + k, packed)) {
      gap = true;
      ++shown;
    } else {
      return run;
    }
  }
  run.toLineEnd = true;
  return run;
}

// Writes an erase of the blanks from cell i (which leaves the cursor where it is) where that
// goes cheaper than writing them out; how many cells it covered, or 0.
int EraseIfCheaper(const TerminalState& state, const Frame& frame, const RenderMode& mode,
                   const Targets& targets, int i, const BlankRun& run, std::string& out) {
  int column = i % Columns, row = i / Columns;
  if (run.toLineEnd && frame.eraseToLineEnd && run.written > 3) {
    out += sequence::EraseToLineEnd;
    return Columns - column;
  }
  // ECH costs at least as much as three blanks.
  if (!mode.eraseCharacters || run.written <= 3) return 0;
  // What each way costs up to the next cell to draw on this row.
  int afterErase = 0, afterWriting = 0;
  for (int k = column + run.span; k < Columns; ++k) {
    if (!Needed(state, targets, row * Columns + k)) continue;
    afterErase = CheapestMove(column, row, k, row, mode).cost;
    afterWriting = k == column + run.span ? 0 : CheapestMove(column + run.span, row, k, row, mode).cost;
    break;
  }
  if (ControlCost(run.span) + afterErase >= run.written + afterWriting) return 0;
  AppendControl(out, run.span, 'X');
  return run.span;
}

void RenderCursor(TerminalState& state, const Frame& frame, const RenderMode& mode, const Targets& targets,
                  std::string& out) {
  if (frame.cursorVisible) {
    MoveAlong(state, targets, frame.cursorColumn, frame.cursorRow, state.pen.rendition, mode, out);
    if (mode.cursorShapes && !state.shapeSet) {
      out += sequence::UnderlineCursor;
      state.shapeSet = true;
    }
    if (state.cursorVisible != 1) out += sequence::ShowCursor;
    state.cursorVisible = 1;
  } else {
    if (state.cursorVisible != 0) out += sequence::HideCursor;
    state.cursorVisible = 0;
  }
}

// Draws the cells of the list that are to be drawn; the others must show their targets already
// or be left to the user's screen.
void RenderCells(TerminalState& state, const Frame& frame, const RenderMode& mode, const Targets& targets,
                 const CellList& cells, std::string& out) {
  for (int n = 0, next = 0; n < cells.count; ++n) {
    int i = cells.at[n];
    if (i < next) continue;  // drawn with a run of blanks before it
    const Target& t = targets[i];
    if (t.userCell) {
      state.known[i] = false;
      continue;
    }
    if (!Needed(state, targets, i)) continue;
    int column = i % Columns, row = i / Columns;
    Rendition rendition = RenditionFor(state, targets, i);
    MoveAlong(state, targets, column, row, rendition, mode, out);
    AppendRendition(state.pen, rendition, mode, out);
    if (t.look.blank && (frame.eraseToLineEnd || mode.eraseCharacters)) {
      BlankRun run = RunOfBlanks(state, targets, i);
      if (int erased = EraseIfCheaper(state, frame, mode, targets, i, run, out)) {
        MarkDrawn(state, i, erased, t.look.packed);
        next = i + erased;
        continue;
      }
      // Written out: the rest of the run would not go cheaper as an erase either (but for a
      // byte now and then).
      out.append(static_cast<std::size_t>(run.needed - 1), ' ');
      MarkDrawn(state, i, run.needed - 1, t.look.packed);
      i += run.needed - 1;
      column += run.needed - 1;
    }
    AppendCharacter(t.look.shown, mode, out);
    MarkDrawn(state, i, 1, t.look.packed);
    next = i + 1;
    // At the right edge the cursor stays or moves on, depending on the terminal; with autowrap
    // off, xterm-like terminals keep it on its row.
    state.pen.column = column + 1 < Columns ? column + 1 : -1;
    if (state.pen.column < 0 && mode.charset == Charset::Cp437) state.pen.row = -1;
  }
  RenderCursor(state, frame, mode, targets, out);
}

// What drawing changes in the renderer's state, kept aside while the other way of drawing a
// screen is tried (the last frame's cells stay out of the copies).
struct Drawing {
  std::array<uint32_t, Cells> cells;
  std::array<bool, Cells> known;
  Pen pen;
  int cursorVisible;
  bool shapeSet;
};

Drawing DrawingOf(const TerminalState& state) {
  return {state.cells, state.known, state.pen, state.cursorVisible, state.shapeSet};
}

void Restore(TerminalState& state, const Drawing& drawing) {
  state.cells = drawing.cells;
  state.known = drawing.known;
  state.pen = drawing.pen;
  state.cursorVisible = drawing.cursorVisible;
  state.shapeSet = drawing.shapeSet;
}

// A clear of the whole screen in the terminal's default rendition.
void AppendDefaultClear(std::string& out) {
  out += sequence::ResetRendition;
  out += sequence::ClearScreen;
}

// Where many blanks are to be drawn: the frame drawn as it is (after a clear in the default
// rendition where the screen is to be cleared either way), or over a screen cleared in the
// background of its commonest blank, whichever takes fewer bytes. False: not tried.
bool RenderOverClear(TerminalState& state, const Frame& frame, const RenderMode& mode, const Targets& targets,
                     const CellList& cells, bool clearing, std::string& out) {
  std::unordered_map<uint32_t, int> blanks;
  int most = 0, common = -1;
  for (int n = 0; n < cells.count; ++n) {
    int i = cells.at[n];
    if (!targets[i].look.blank || !Needed(state, targets, i)) continue;
    int seen = ++blanks[targets[i].look.packed];
    if (seen > most) most = seen, common = i;
  }
  // Small changes are never cheaper by a clear; they are not tried, to keep typing fast.
  if (most <= Columns) return false;
  const Drawing before = DrawingOf(state);
  std::string viaClear;
  AppendRendition(state.pen, DrawingRendition(state.pen, targets[common].look), mode, viaClear);
  viaClear += sequence::ClearScreen;
  // ANSI.SYS homes the cursor on a clear, other terminals leave it.
  state.pen.column = state.pen.row = -1;
  state.cells.fill(targets[common].look.packed);
  state.known.fill(true);
  RenderCells(state, frame, mode, targets, EveryCell(), viaClear);
  const Drawing cleared = DrawingOf(state);
  Restore(state, before);
  std::string direct;
  if (clearing) AppendDefaultClear(direct);
  RenderCells(state, frame, mode, targets, cells, direct);
  bool clear = viaClear.size() < direct.size();
  if (clear) Restore(state, cleared);
  out += clear ? viaClear : direct;
  return true;
}

}  // namespace

void Forget(TerminalState& state) {
  state.cells.fill(0);
  state.known.fill(false);
  state.pen = Pen{};
  state.cursorVisible = -1;
  state.settled = false;
}

void ClearFirst(TerminalState& state) {
  Forget(state);
  state.clearFirst = true;
}

void ForgetCells(TerminalState& state, int from, int count) {
  std::fill_n(state.known.begin() + from, count, false);
  state.settled = false;
}

void Render(TerminalState& state, const Frame& frame, const RenderMode& mode, std::string& out) {
  CellList changed;
  TakeTargets(state.last, frame, mode, changed);
  // Where every cell showed the last frame, only those that changed since may need drawing.
  const CellList& cells = state.settled ? changed : EveryCell();
  bool clearing = state.clearFirst;
  state.settled = true;
  state.clearFirst = false;
  if (frame.eraseScreen && mode.eraseLine && !frame.keepUserCells &&
      RenderOverClear(state, frame, mode, state.last.targets, cells, clearing, out))
    return;
  if (clearing) AppendDefaultClear(out);
  RenderCells(state, frame, mode, state.last.targets, cells, out);
}

void RenderTooSmall(TerminalState& state, int columns, int rows, std::string& out, std::string_view note) {
  Forget(state);
  state.clearFirst = false;  // the notice clears
  out += sequence::ResetRendition;
  out += sequence::HideCursor;
  out += sequence::ClearScreen;
  out += sequence::Home;
  char text[96];
  int length = std::snprintf(text, sizeof text, "Please make this terminal at least %d x %d (it is %d x %d).",
                             Columns, MinimumRows, columns, rows);
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  out.append(text, std::min(static_cast<std::size_t>(std::max(length, 0)), width));
  if (!note.empty() && rows >= 2) {
    out += sequence::CursorTo(2);
    out += note.substr(0, width);
  }
  state.cursorVisible = 0;
}

}  // namespace term
