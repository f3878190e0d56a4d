// Window stack: each open window keeps the screen cells, console window and cursor that it
// covers in a block of DOS memory until it is closed; misuse and lack of memory end the run.
#include "console/window_stack.h"

#include <string_view>

#include "common/cell_offset.h"
#include "common/cp437.h"
#include "console/adapter.h"
#include "console/console.h"
#include "pc/pc.h"

WindowStackState WindowStack;

namespace {

struct FrameChars {
  char horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};
constexpr char Glyph(std::string_view cp437) { return cp437[0]; }
constexpr FrameChars SingleFrame{Glyph("─"_cp437), Glyph("│"_cp437), Glyph("┌"_cp437),
                                 Glyph("┐"_cp437), Glyph("└"_cp437), Glyph("┘"_cp437)};
constexpr FrameChars DoubleFrame{Glyph("═"_cp437), Glyph("║"_cp437), Glyph("╔"_cp437),
                                 Glyph("╗"_cp437), Glyph("╚"_cp437), Glyph("╝"_cp437)};

// The failures are the program's end: the message goes wherever the cursor is, and the
// screen is left as it stands.
[[noreturn]] void Fail(std::string_view message) {
  WriteLine(message);
  pc::Halt(0);
}

// The corner at (80, 25) is put into video memory directly: writing it through the console
// would scroll the whole screen up a line.
void WriteFrameCorner(uint8_t x, uint8_t y, char corner) {
  if (x < 80 || y < 25) {
    WriteChar(corner);
    return;
  }
  uint8_t cell[2] = {static_cast<uint8_t>(corner), TextAttribute};
  pc::VideoWrite(GetVideoSegment(), CellOffset(x, y), cell, 2);
}

// Bytes of the entry for a window with these corners, header included; computed again from
// the stored corners when the block is given back.
std::size_t SavedWindowBytes(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  return static_cast<std::size_t>(y2 - y1 + 1) * (x2 - x1 + 1) * 2 + sizeof(SavedWindow);
}

}  // namespace

void InitWindowStack() { WindowStack.count = 0; }

void OpenWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t frame) {
  SaveWindowArea(x1, y1, x2, y2);
  DrawWindowFrame(x1, y1, x2, y2, frame);
}

void SaveWindowArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (!(x2 > x1 && y2 > y1 && x2 <= 80 && x1 >= 1 && y1 >= 1 && y2 <= 25)) Fail("Foute Vensterdimensie !");
  if (WindowStack.count >= WindowStackSlots) Fail("Teveel vensters actief");
  // The free memory is not measured beforehand: a refused block is the same shortage.
  const std::size_t size = SavedWindowBytes(x1, y1, x2, y2);
  const uint16_t segment = GetVideoSegment();
  auto* entry = static_cast<SavedWindow*>(pc::AllocateBlock(size));
  if (entry == nullptr) Fail("Memory Overflow.  Program aborted.");

  entry->left = x1;
  entry->top = y1;
  entry->right = x2;
  entry->bottom = y2;
  entry->cursorColumn = CursorColumn();
  entry->cursorRow = CursorRow();
  entry->consoleLeft = static_cast<uint8_t>(ConsoleWindow.x1 - 1);
  entry->consoleTop = static_cast<uint8_t>(ConsoleWindow.y1 - 1);
  entry->consoleRight = static_cast<uint8_t>(ConsoleWindow.x2 - 1);
  entry->consoleBottom = static_cast<uint8_t>(ConsoleWindow.y2 - 1);
  const uint16_t rowBytes = static_cast<uint16_t>((x2 - x1 + 1) * 2);
  uint8_t* cells = entry->cells;
  for (int row = y1; row <= y2; ++row, cells += rowBytes)
    pc::VideoRead(segment, CellOffset(x1, row), cells, rowBytes);

  ++WindowStack.count;
  WindowStack.slots[WindowStack.count] = entry;
}

void DrawWindowFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t frame) {
  SetConsoleWindow(x1, y1, x2, y2);
  ClearConsoleWindow();
  // Styles other than 1 and 2 draw nothing, like 0: the console window stays the window.
  if (frame != 1 && frame != 2) return;
  const FrameChars& chars = frame == 1 ? SingleFrame : DoubleFrame;

  SetConsoleWindow(1, 1, 80, 25);
  char lineBytes[80];
  const std::size_t length = static_cast<std::size_t>(x2 - x1 - 1);
  for (std::size_t i = 0; i < length; ++i) lineBytes[i] = chars.horizontal;
  const std::string_view line(lineBytes, length);
  MoveCursor(x1, y1);
  WriteChar(chars.topLeft);
  WriteText(line);
  WriteChar(chars.topRight);
  MoveCursor(x1, y2);
  WriteChar(chars.bottomLeft);
  WriteText(line);
  WriteFrameCorner(x2, y2, chars.bottomRight);
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    MoveCursor(x1, static_cast<uint8_t>(row));
    WriteChar(chars.vertical);
    MoveCursor(x2, static_cast<uint8_t>(row));
    WriteChar(chars.vertical);
  }
  SetConsoleWindow(1, 1, 80, 25);
  // In a frame of 2 or 3 rows the inside starts on the top frame line; a frame 2 columns
  // wide has no inside, which SetConsoleWindow refuses, so the whole screen stays.
  const uint8_t top = y2 - y1 >= 3 ? static_cast<uint8_t>(y1 + 1) : y1;
  SetConsoleWindow(static_cast<uint8_t>(x1 + 1), top, static_cast<uint8_t>(x2 - 1),
                   static_cast<uint8_t>(y2 - 1));
}

void CloseWindow() {
  if (WindowStack.count == 0) Fail("Geen vensters aanwezig !");
  const uint16_t segment = GetVideoSegment();
  SavedWindow* entry = WindowStack.slots[WindowStack.count];
  const uint8_t x1 = entry->left, y1 = entry->top, x2 = entry->right, y2 = entry->bottom;
  const uint16_t rowBytes = static_cast<uint16_t>((x2 - x1 + 1) * 2);
  const uint8_t* cells = entry->cells;
  for (int row = y1; row <= y2; ++row, cells += rowBytes)
    pc::VideoWrite(segment, CellOffset(x1, row), cells, rowBytes);

  SetConsoleWindow(static_cast<uint8_t>(entry->consoleLeft + 1), static_cast<uint8_t>(entry->consoleTop + 1),
                   static_cast<uint8_t>(entry->consoleRight + 1),
                   static_cast<uint8_t>(entry->consoleBottom + 1));
  MoveCursor(entry->cursorColumn, entry->cursorRow);

  pc::FreeBlock(entry, SavedWindowBytes(x1, y1, x2, y2));
  WindowStack.slots[WindowStack.count] = nullptr;
  --WindowStack.count;
}
