// Writing renditions, characters and cursor moves, and weighing the moves by their bytes.
#include "pc/terminal/output/sequences.h"

#include "common/cp437.h"
#include "pc/terminal/output/narrow_stand_ins.h"
#include "pc/terminal/output/vga_palette.h"

namespace term {
namespace {

// PC colour order (blue first) to ANSI colour order (red first).
constexpr uint8_t AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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

int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

void AppendRgb(std::string& out, unsigned rgb) {
  AppendNumber(out, rgb >> 16 & 0xFF);
  out += ';';
  AppendNumber(out, rgb >> 8 & 0xFF);
  out += ';';
  AppendNumber(out, rgb & 0xFF);
}

// One layer's colour: layer 3 is the foreground, 4 the background. A background is one of the
// eight dark colours (the attribute's top bit is blink), so only a foreground takes the bright
// 16-colour form.
void AppendColour(std::string& out, char layer, uint8_t colour, const RenderMode& mode) {
  bool utf8 = mode.charset == Charset::Utf8;
  if (utf8 && mode.colours == Colours::TrueColour) {
    out += layer;
    out += "8;2;";
    AppendRgb(out, VgaPalette[colour]);
  } else if (utf8 && mode.colours == Colours::Palette256) {
    out += layer;
    out += "8;5;";
    AppendNumber(out, Palette256[colour]);
  } else if (utf8 && layer == '3' && colour >= 8) {
    AppendNumber(out, 90 + AnsiColour[colour - 8]);
  } else {
    AppendNumber(out, (layer - '0') * 10 + AnsiColour[colour & 7]);
  }
}

void AppendStep(const MoveStep& step, std::string& out) {
  if (step.kind == MoveStep::Control) AppendControl(out, step.n, step.byte);
  if (step.kind == MoveStep::Repeat) out.append(static_cast<std::size_t>(step.n), step.byte);
}

// CUP, the number of a first row or column left out.
CursorMove Position(int column, int row) {
  CursorMove move;
  move.column = column;
  move.row = row;
  move.cost = 3 + (column > 0 || row > 0 ? Digits(row + 1) : 0) + (column > 0 ? 1 + Digits(column + 1) : 0);
  return move;
}

// The step up or down from fromRow to row; None where the row stays.
MoveStep VerticalStep(int fromRow, int row, bool full) {
  MoveStep step;
  // Down a little: line feeds, which never scroll here as the target row is on the screen.
  if (row > fromRow && full && row - fromRow <= 3) step = {MoveStep::Repeat, '\n', row - fromRow};
  // Down: CUD.
  else if (row > fromRow)
    step = {MoveStep::Control, 'B', row - fromRow};
  // Up: CUU.
  else if (row < fromRow)
    step = {MoveStep::Control, 'A', fromRow - row};
  // To the row itself, where that is shorter: VPA.
  if (full && row != fromRow && ControlCost(row + 1) < step.Cost()) step = {MoveStep::Control, 'd', row + 1};
  return step;
}

}  // namespace

int MoveStep::Cost() const { return kind == None ? 0 : kind == Repeat ? n : ControlCost(n); }

// Code page 437 terminals get only what every ANSI-BBS terminal obeys: CUP, CUU/CUD/CUF/CUB
// and CR; xterm-like ones also BS, LF, CHA and VPA. The first of equally cheap ways is taken.
CursorMove CheapestMove(int fromColumn, int fromRow, int column, int row, const RenderMode& mode) {
  // Anywhere from anywhere: a position.
  CursorMove best = Position(column, row);
  if (fromRow < 0) return best;
  bool full = mode.charset == Charset::Utf8;
  MoveStep down = VerticalStep(fromRow, row, full);
  auto consider = [&](MoveStep across) {
    if (across.Cost() + down.Cost() >= best.cost) return;
    best.position = false;
    best.across = across;
    best.down = down;
    best.cost = across.Cost() + down.Cost();
  };
  // In the same column: up or down only.
  if (fromColumn == column) {
    consider({});
    return best;
  }
  // To the first column: a carriage return.
  if (column == 0) consider({MoveStep::Repeat, '\r', 1});
  // Forward: CUF.
  if (fromColumn >= 0 && column > fromColumn) consider({MoveStep::Control, 'C', column - fromColumn});
  // Back a little on an xterm-like terminal: backspaces.
  if (fromColumn >= 0 && column < fromColumn && full && fromColumn - column <= 3)
    consider({MoveStep::Repeat, '\b', fromColumn - column});
  // Back: CUB.
  else if (fromColumn >= 0 && column < fromColumn)
    consider({MoveStep::Control, 'D', fromColumn - column});
  // To the column itself, also from an unknown one: CHA.
  if (full) consider({MoveStep::Control, 'G', column + 1});
  return best;
}

void AppendMove(const CursorMove& move, std::string& out) {
  if (!move.position) {
    AppendStep(move.across, out);
    AppendStep(move.down, out);
    return;
  }
  out += "\x1b[";
  if (move.column > 0 || move.row > 0) AppendNumber(out, static_cast<unsigned>(move.row + 1));
  if (move.column > 0) {
    out += ';';
    AppendNumber(out, static_cast<unsigned>(move.column + 1));
  }
  out += 'H';
}

void MoveCursor(Pen& pen, int column, int row, const RenderMode& mode, std::string& out) {
  if (pen.row == row && pen.column == column) return;
  AppendMove(CheapestMove(pen.column, pen.row, column, row, mode), out);
  pen.column = column;
  pen.row = row;
}

// Only the parts that change; on a terminal that knows no way to switch a single attribute off
// (code page 437 terminals, a VT100), a reset and everything that is on.
void AppendRendition(Pen& pen, const Rendition& target, const RenderMode& mode, std::string& out) {
  if (pen.renditionKnown && pen.rendition == target) return;
  const Rendition& now = pen.rendition;
  bool colour = mode.colours != Colours::Monochrome;
  // SGR 22 ends both bold and dim.
  bool intensityOff = (now.bold && !target.bold) || (now.dim && !target.dim);
  bool turnsOff = (now.blink && !target.blink) || intensityOff || (now.underline && !target.underline) ||
                  (now.reverse && !target.reverse);
  bool reset = !pen.renditionKnown || (turnsOff && (mode.charset == Charset::Cp437 || mode.offByReset));
  std::string parts;
  auto part = [&](auto append) {
    if (!parts.empty()) parts += ';';
    append();
  };
  if (reset) {
    part([&] { parts += '0'; });
    if (target.bold) part([&] { parts += '1'; });
    if (target.dim) part([&] { parts += '2'; });
    if (target.underline) part([&] { parts += '4'; });
    if (target.blink) part([&] { parts += '5'; });
    if (target.reverse) part([&] { parts += '7'; });
    if (colour) {
      part([&] { AppendColour(parts, '3', target.foreground, mode); });
      part([&] { AppendColour(parts, '4', target.background, mode); });
    }
  } else {
    if (intensityOff) part([&] { parts += "22"; });
    if (target.bold && (intensityOff || !now.bold)) part([&] { parts += '1'; });
    if (target.dim && (intensityOff || !now.dim)) part([&] { parts += '2'; });
    if (now.underline != target.underline) part([&] { parts += target.underline ? "4" : "24"; });
    if (now.blink != target.blink) part([&] { parts += target.blink ? "5" : "25"; });
    if (now.reverse != target.reverse) part([&] { parts += target.reverse ? "7" : "27"; });
    if (colour && now.foreground != target.foreground)
      part([&] { AppendColour(parts, '3', target.foreground, mode); });
    if (colour && now.background != target.background)
      part([&] { AppendColour(parts, '4', target.background, mode); });
  }
  out += "\x1b[";
  out += parts;
  out += 'm';
  pen.rendition = target;
  pen.renditionKnown = true;
}

void AppendCharacter(uint8_t character, const RenderMode& mode, std::string& out) {
  if (mode.charset == Charset::Cp437)
    out += static_cast<char>(character);
  else if (mode.ambiguousWide)
    cp437::AppendUtf8(out, NarrowStandIn(character).glyph);
  else
    cp437::AppendUtf8(out, cp437::ToUnicode[character]);
}

int CharacterCost(uint8_t character, const RenderMode& mode) {
  if (mode.charset == Charset::Cp437) return 1;
  char32_t c = mode.ambiguousWide ? NarrowStandIn(character).glyph : cp437::ToUnicode[character];
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

void AppendControl(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, static_cast<unsigned>(n));
  out += final;
}

int ControlCost(int n) { return 3 + (n != 1 ? Digits(n) : 0); }

}  // namespace term
