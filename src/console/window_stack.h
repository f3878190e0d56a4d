// A stack of up to 10 windows over the text screen, each saving the cells, console window
// and cursor position that it covers until it is closed.
#pragma once

#include <cstddef>
#include <cstdint>

// One entry: a block of exactly 10 header bytes followed by the saved cells.
struct SavedWindow {
  uint8_t left, top, right, bottom;
  uint8_t cursorColumn, cursorRow;                               // relative to the console window
  uint8_t consoleLeft, consoleTop, consoleRight, consoleBottom;  // each less 1
  uint8_t cells[];  // (bottom - top + 1) x (right - left + 1) cells of 2 bytes, row by row
};
static_assert(offsetof(SavedWindow, cells) == 10 && sizeof(SavedWindow) == 10);

inline constexpr int WindowStackSlots = 10;
struct WindowStackState {
  SavedWindow* slots[WindowStackSlots + 1] = {};  // slots 1 to 10
  uint8_t count = 0;
};
extern WindowStackState WindowStack;

void InitWindowStack();
void OpenWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t frame);
void SaveWindowArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void DrawWindowFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t frame);
void CloseWindow();
