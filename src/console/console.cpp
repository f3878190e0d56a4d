// Console output into video memory with the teletype rules for codes 7, 8, 10 and 13.
#include "console/console.h"

#include "common/cell_offset.h"
#include "console/adapter.h"

ConsoleRect ConsoleWindow;
uint8_t TextAttribute = 0x07;
bool CheckBreak = true;
bool CheckSnow = true;
bool DirectVideo = false;

namespace {

void PutCell(int column, int row, char c) {
  uint8_t cell[2] = {static_cast<uint8_t>(c), TextAttribute};
  pc::VideoWrite(GetVideoSegment(), CellOffset(column, row), cell, 2);
}

// Absolute cursor position, 1-based.
void AbsoluteCursor(int& column, int& row) {
  uint8_t c = 0, r = 0;
  pc::BiosGetCursorPosition(c, r);
  column = c + 1;
  row = r + 1;
}

void PlaceCursor(int column, int row) {
  pc::BiosSetCursorPosition(static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row - 1));
}

// In one write: a cleared window is a row at a time, not a cell.
void BlankRow(int row) {
  const int cells = ConsoleWindow.x2 - ConsoleWindow.x1 + 1;
  if (cells > RowBytes / 2) {  // a window set by hand wider than the screen
    for (int x = ConsoleWindow.x1; x <= ConsoleWindow.x2; ++x) PutCell(x, row, ' ');
    return;
  }
  uint8_t line[RowBytes];
  for (int i = 0; i < cells; ++i) {
    line[2 * i] = ' ';
    line[2 * i + 1] = TextAttribute;
  }
  pc::VideoWrite(GetVideoSegment(), CellOffset(ConsoleWindow.x1, row), line,
                 static_cast<uint16_t>(2 * cells));
}

void ScrollUp() {
  const ConsoleRect& w = ConsoleWindow;
  uint8_t line[RowBytes];
  uint16_t bytes = static_cast<uint16_t>((w.x2 - w.x1 + 1) * 2);
  for (int row = w.y1; row < w.y2; ++row) {
    pc::VideoRead(GetVideoSegment(), CellOffset(w.x1, row + 1), line, bytes);
    pc::VideoWrite(GetVideoSegment(), CellOffset(w.x1, row), line, bytes);
  }
  BlankRow(w.y2);
}

void LineFeed(int& row) {
  if (row < ConsoleWindow.y2)
    ++row;
  else
    ScrollUp();
}

}  // namespace

void InitConsole() {
  ConsoleWindow = ConsoleRect{};
  int column = 0, row = 0;
  AbsoluteCursor(column, row);
  uint8_t cell[2];
  pc::VideoRead(GetVideoSegment(), CellOffset(column, row), cell, 2);
  TextAttribute = cell[1] & 0x7F;
}

void SetConsoleWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || y1 < 1 || x2 > 80 || y2 > 25 || x1 > x2 || y1 > y2) return;
  ConsoleWindow = ConsoleRect{x1, y1, x2, y2};
  PlaceCursor(x1, y1);
}

void ClearConsoleWindow() {
  for (int row = ConsoleWindow.y1; row <= ConsoleWindow.y2; ++row) BlankRow(row);
  PlaceCursor(ConsoleWindow.x1, ConsoleWindow.y1);
}

void MoveCursor(uint8_t column, uint8_t row) {
  int x = ConsoleWindow.x1 + column - 1;
  int y = ConsoleWindow.y1 + row - 1;
  if (column < 1 || row < 1 || x > ConsoleWindow.x2 || y > ConsoleWindow.y2) return;
  PlaceCursor(x, y);
}

uint8_t CursorColumn() {
  int column = 0, row = 0;
  AbsoluteCursor(column, row);
  return static_cast<uint8_t>(column - ConsoleWindow.x1 + 1);
}

uint8_t CursorRow() {
  int column = 0, row = 0;
  AbsoluteCursor(column, row);
  return static_cast<uint8_t>(row - ConsoleWindow.y1 + 1);
}

void SetTextColour(uint8_t colour) {
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0x70) | (colour & 0x0F));
}

void WriteChar(char c) {
  int column = 0, row = 0;
  AbsoluteCursor(column, row);
  switch (static_cast<uint8_t>(c)) {
    case 7: pc::Bell(); return;
    case 8:
      if (column > ConsoleWindow.x1) --column;
      break;
    case 10: LineFeed(row); break;
    case 13: column = ConsoleWindow.x1; break;
    default:
      PutCell(column, row, c);
      if (++column > ConsoleWindow.x2) {
        column = ConsoleWindow.x1;
        LineFeed(row);
      }
  }
  PlaceCursor(column, row);
}

void WriteText(std::string_view text) {
  for (char c : text) WriteChar(c);
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteChar('\r');
  WriteChar('\n');
}

bool KeyAvailable() { return pc::KeyWaiting(); }
char ReadKeyChar() { return static_cast<char>(pc::ReadKeyCode()); }
void DelayMs(uint16_t milliseconds) { pc::Sleep(milliseconds); }
void StartTone(uint16_t hertz) { pc::SpeakerOn(hertz); }
void StopTone() { pc::SpeakerOff(); }
pc::Date ReadDate() { return pc::Today(); }
