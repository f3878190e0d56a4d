// Frame diffing and the terminal sequences for cells, colours and the cursor.
#include "pc/terminal/renderer.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "common/cp437.h"

namespace term {
namespace {

// PC colour order (blue first) to ANSI colour order (red first).
constexpr uint8_t AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA text palette.
constexpr uint32_t VgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

bool Invisible(uint8_t attribute, const RenderMode& mode) {
  return mode.colours == Colours::Monochrome && (attribute & 0x77) == 0;
}

uint32_t Pack(uint8_t character, const Rendition& r) {
  return character | r.foreground << 8 | r.background << 12 | r.blink << 15 | r.bold << 16 |
         r.underline << 17 | r.reverse << 18;
}

// Without snprintf: the cursor moves weighed for every frame cost several numbers each.
void AppendNumber(std::string& out, unsigned n) {
  char buffer[10];
  char* end = buffer + sizeof buffer;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  out.append(p, end);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendRgb(std::string& out, unsigned rgb) {
  AppendNumber(out, rgb >> 16 & 0xFF);
  out += ';';
  AppendNumber(out, rgb >> 8 & 0xFF);
  out += ';';
  AppendNumber(out, rgb & 0xFF);
}

void AppendForeground(std::string& out, uint8_t colour, const RenderMode& mode) {
  if (mode.colours == Colours::TrueColour && mode.charset == Charset::Utf8) {
    out += "38;2;";
    AppendRgb(out, VgaPalette[colour]);
  } else if (colour >= 8 && mode.charset == Charset::Utf8) {
    AppendNumber(out, 90 + AnsiColour[colour - 8]);
  } else {
    AppendNumber(out, 30 + AnsiColour[colour & 7]);
  }
}

void AppendBackground(std::string& out, uint8_t colour, const RenderMode& mode) {
  if (mode.colours == Colours::TrueColour && mode.charset == Charset::Utf8) {
    out += "48;2;";
    AppendRgb(out, VgaPalette[colour]);
  } else {
    AppendNumber(out, 40 + AnsiColour[colour & 7]);
  }
}

// Only the parts that change; on a code page 437 terminal, which knows no way to switch a
// single attribute off, a reset and everything that is on.
void AppendRendition(TerminalState& state, const Rendition& target, const RenderMode& mode,
                     std::string& out) {
  if (state.renditionKnown && state.rendition == target) return;
  const Rendition& now = state.rendition;
  bool colour = mode.colours != Colours::Monochrome;
  bool turnsOff = (now.blink && !target.blink) || (now.bold && !target.bold) ||
                  (now.underline && !target.underline) || (now.reverse && !target.reverse);
  bool reset = !state.renditionKnown || (turnsOff && mode.charset == Charset::Cp437);
  std::string parts;
  auto part = [&](auto append) {
    if (!parts.empty()) parts += ';';
    append();
  };
  if (reset) {
    part([&] { parts += '0'; });
    if (target.bold) part([&] { parts += '1'; });
    if (target.underline) part([&] { parts += '4'; });
    if (target.blink) part([&] { parts += '5'; });
    if (target.reverse) part([&] { parts += '7'; });
    if (colour) {
      part([&] { AppendForeground(parts, target.foreground, mode); });
      part([&] { AppendBackground(parts, target.background, mode); });
    }
  } else {
    if (now.bold != target.bold) part([&] { parts += target.bold ? "1" : "22"; });
    if (now.underline != target.underline) part([&] { parts += target.underline ? "4" : "24"; });
    if (now.blink != target.blink) part([&] { parts += target.blink ? "5" : "25"; });
    if (now.reverse != target.reverse) part([&] { parts += target.reverse ? "7" : "27"; });
    if (colour && now.foreground != target.foreground)
      part([&] { AppendForeground(parts, target.foreground, mode); });
    if (colour && now.background != target.background)
      part([&] { AppendBackground(parts, target.background, mode); });
  }
  out += "\x1b[";
  out += parts;
  out += 'm';
  state.rendition = target;
  state.renditionKnown = true;
}

// "ESC[" n final, the number left out where it is the default 1.
void AppendControl(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, static_cast<unsigned>(n));
  out += final;
}

int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }
int ControlCost(int n) { return 3 + (n != 1 ? Digits(n) : 0); }

// One step of a cursor move: a control with a count, or a byte repeated.
struct Step {
  enum Kind : uint8_t { None, Control, Repeat } kind = None;
  char byte = 0;
  int n = 0;
  int Cost() const { return kind == None ? 0 : kind == Repeat ? n : ControlCost(n); }
  void Append(std::string& out) const {
    if (kind == Control) AppendControl(out, n, byte);
    if (kind == Repeat) out.append(static_cast<std::size_t>(n), byte);
  }
};

// The cheapest way from (fromColumn, fromRow) to (column, row), appended to out where out is
// given; its length in bytes. fromColumn may be -1 (unknown) where the row is known. Code page
// 437 terminals get only what every ANSI-BBS terminal obeys: CUP, CUU/CUD/CUF/CUB and CR.
// Nothing relies on wrapping.
int Move(int fromColumn, int fromRow, int column, int row, const RenderMode& mode, std::string* out) {
  int position =
      3 + (column > 0 || row > 0 ? Digits(row + 1) : 0) + (column > 0 ? 1 + Digits(column + 1) : 0);
  Step bestAcross, bestDown;
  int best = position;
  bool relative = fromRow >= 0;
  if (relative) {
    bool full = mode.charset == Charset::Utf8;
    Step across[4];
    int count = 0;
    if (fromColumn == column) {
      count = 1;
    } else {
      if (column == 0) across[count++] = {Step::Repeat, '\r', 1};
      if (fromColumn >= 0 && column > fromColumn) across[count++] = {Step::Control, 'C', column - fromColumn};
      if (fromColumn >= 0 && column < fromColumn)
        across[count++] = full && fromColumn - column <= 3 ? Step{Step::Repeat, '\b', fromColumn - column}
                                                           : Step{Step::Control, 'D', fromColumn - column};
      if (full) across[count++] = {Step::Control, 'G', column + 1};
    }
    Step down;
    // Line feeds never scroll here: the target row is on the screen.
    if (row > fromRow)
      down = full && row - fromRow <= 3 ? Step{Step::Repeat, '\n', row - fromRow}
                                        : Step{Step::Control, 'B', row - fromRow};
    else if (row < fromRow)
      down = {Step::Control, 'A', fromRow - row};
    if (full && row != fromRow && ControlCost(row + 1) < down.Cost()) down = {Step::Control, 'd', row + 1};
    relative = false;
    for (int k = 0; k < count; ++k)
      if (across[k].Cost() + down.Cost() < best) {
        best = across[k].Cost() + down.Cost();
        bestAcross = across[k];
        bestDown = down;
        relative = true;
      }
  }
  if (out == nullptr) return best;
  if (relative) {
    bestAcross.Append(*out);
    bestDown.Append(*out);
    return best;
  }
  *out += "\x1b[";
  if (column > 0 || row > 0) AppendNumber(*out, static_cast<unsigned>(row + 1));
  if (column > 0) {
    *out += ';';
    AppendNumber(*out, static_cast<unsigned>(column + 1));
  }
  *out += 'H';
  return best;
}

void MoveTo(TerminalState& state, int column, int row, const RenderMode& mode, std::string& out) {
  if (state.cursorRow == row && state.cursorColumn == column) return;
  Move(state.cursorColumn, state.cursorRow, column, row, mode, &out);
  state.cursorColumn = column;
  state.cursorRow = row;
}

void AppendCharacter(uint8_t character, const RenderMode& mode, std::string& out) {
  if (mode.charset == Charset::Cp437)
    out += static_cast<char>(character);
  else
    AppendUtf8(out, cp437::ToUnicode[character]);
}

// What one cell is to look like.
struct Target {
  bool userCell = false;  // left as the terminal shows it
  // Shows its background only (no underline, no reverse): drawn in any foreground and
  // brightness, and an erase draws it just as well.
  bool blank = false;
  uint8_t shown = ' ';
  Rendition rendition;
  uint32_t look = 0;  // what the terminal shows, packed: a blank without its foreground
};

uint32_t LookOf(uint8_t shown, Rendition r, bool blank) {
  // Blink stays part of a blank's look: some terminals show it as a bright background.
  if (blank) r.foreground = 0, r.bold = false;
  return Pack(shown, r);
}

Target TargetOf(const Frame& frame, const RenderMode& mode, int i) {
  Target t;
  uint8_t character = frame.page[2 * i], attribute = frame.page[2 * i + 1];
  if (frame.keepUserCells && character == UserCellChar && attribute == UserCellAttribute) {
    t.userCell = true;
    return t;
  }
  if (i % Columns == frame.pointerColumn && i / Columns == frame.pointerRow)
    attribute = PointerAttribute(attribute);
  t.shown = ShownCharacter(character, attribute, mode);
  t.rendition = RenditionOf(attribute, mode);
  bool space = mode.charset == Charset::Cp437 ? t.shown == ' ' : cp437::ToUnicode[t.shown] == U' ';
  // An erased cell takes the background but neither underline nor reverse.
  t.blank = space && !t.rendition.underline && !t.rendition.reverse;
  if (t.blank) t.shown = ' ';
  t.look = LookOf(t.shown, t.rendition, t.blank);
  return t;
}

// The rendition to draw a target in: a blank keeps the current foreground and brightness.
Rendition DrawingRendition(const TerminalState& state, const Target& t) {
  Rendition r = t.rendition;
  if (t.blank && state.renditionKnown) {
    r.foreground = state.rendition.foreground;
    r.bold = state.rendition.bold;
  }
  return r;
}

using Targets = std::array<Target, Cells>;

bool Needed(const TerminalState& state, const Targets& targets, int i) {
  return !targets[i].userCell && !(state.known[i] && state.cells[i] == targets[i].look);
}

// Whether the run of run blanks from cell i goes cheaper as an erase (which leaves the cursor
// where it is) than written out; out gets the erase.
bool Erase(const TerminalState& state, const Frame& frame, const RenderMode& mode, const Targets& targets,
           int i, int run, std::string& out) {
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
    afterErase = Move(column, row, k, row, mode, nullptr);
    afterWriting = k == column + run ? 0 : Move(column + run, row, k, row, mode, nullptr);
    break;
  }
  if (ControlCost(run) + afterErase >= run + afterWriting) return false;
  AppendControl(out, run, 'X');
  return true;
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
    MoveTo(state, column, row, mode, out);
    AppendRendition(state, DrawingRendition(state, t), mode, out);
    if (t.blank && (frame.eraseToLineEnd || mode.eraseCharacters)) {
      int run = 1;
      while (column + run < Columns && Needed(state, targets, i + run) && targets[i + run].look == t.look)
        ++run;
      if (Erase(state, frame, mode, targets, i, run, out)) {
        for (int k = i; k < i + run; ++k) {
          state.cells[k] = t.look;
          state.known[k] = true;
        }
        i += run - 1;
        continue;
      }
      // Written out: the rest of the run would not go cheaper as an erase either (but for a
      // byte now and then).
      out.append(static_cast<std::size_t>(run - 1), ' ');
      for (int k = i; k < i + run - 1; ++k) {
        state.cells[k] = t.look;
        state.known[k] = true;
      }
      i += run - 1;
      column += run - 1;
    }
    AppendCharacter(t.shown, mode, out);
    state.cells[i] = t.look;
    state.known[i] = true;
    // At the right edge the cursor stays or moves on, depending on the terminal; with autowrap
    // off, xterm-like terminals keep it on its row.
    state.cursorColumn = column + 1 < Columns ? column + 1 : -1;
    if (state.cursorColumn < 0 && mode.charset == Charset::Cp437) state.cursorRow = -1;
  }
  if (frame.cursorVisible) {
    MoveTo(state, frame.cursorColumn, frame.cursorRow, mode, out);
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

// Where many blanks are to be drawn: the frame drawn as it is, or over a screen cleared in the
// background of its commonest blank, whichever takes fewer bytes. False: not tried.
bool RenderOverClear(TerminalState& state, const Frame& frame, const RenderMode& mode, const Targets& targets,
                     std::string& out) {
  std::unordered_map<uint32_t, int> blanks;
  int most = 0, common = -1;
  for (int i = 0; i < Cells; ++i) {
    if (!targets[i].blank || !Needed(state, targets, i)) continue;
    int n = ++blanks[targets[i].look];
    if (n > most) most = n, common = i;
  }
  // Small changes are never cheaper by a clear; they are not tried, to keep typing fast.
  if (most <= Columns) return false;
  TerminalState cleared = state;
  std::string viaClear;
  AppendRendition(cleared, DrawingRendition(cleared, targets[common]), mode, viaClear);
  viaClear += "\x1b[2J";
  // ANSI.SYS homes the cursor on a clear, other terminals leave it.
  cleared.cursorColumn = cleared.cursorRow = -1;
  cleared.cells.fill(targets[common].look);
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

uint8_t PointerAttribute(uint8_t attribute) {
  return static_cast<uint8_t>((attribute & 0x07) << 4 | (attribute >> 4 & 0x07) | (attribute & 0x08));
}

Rendition RenditionOf(uint8_t attribute, const RenderMode& mode) {
  Rendition r;
  if (mode.colours == Colours::Monochrome) {
    // The monochrome adapter: no colours, but bright, underline, blink, reverse and invisible.
    if (Invisible(attribute, mode)) return r;
    r.blink = (attribute & 0x80) != 0;
    if ((attribute & 0x77) == 0x70) {
      r.reverse = true;
    } else {
      r.bold = (attribute & 0x08) != 0;
      r.underline = (attribute & 0x07) == 0x01;
    }
    return r;
  }
  r.foreground = attribute & 0x0F;
  r.background = attribute >> 4 & 0x07;
  r.blink = (attribute & 0x80) != 0;
  r.bold = mode.charset == Charset::Cp437 && r.foreground >= 8;
  return r;
}

uint8_t Cp437StandIn(uint8_t character) {
  switch (character) {
    case 0x00: return ' ';
    case 0x05: return 0x06;  // club -> spade
    case 0x07: return 0xF9;  // bullet -> small bullet
    case 0x08: return 0xFE;  // inverse bullet -> small square
    case 0x09: return 'o';   // circle
    case 0x0A: return 0xDB;  // inverse circle -> full block
    case 0x0B: return 0xE5;  // male sign -> sigma
    case 0x0C: return '+';   // female sign
    case 0x0D: return 0x0E;  // note -> double note
    case 0x1B: return 0x11;  // left arrow -> left pointer
    case 0x7F: return '^';   // house
    case 0xFF: return ' ';   // no-break space
    default: return character;
  }
}

uint8_t ShownCharacter(uint8_t character, uint8_t attribute, const RenderMode& mode) {
  if (Invisible(attribute, mode)) return ' ';
  return mode.charset == Charset::Cp437 ? Cp437StandIn(character) : character;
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
