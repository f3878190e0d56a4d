// The text console: a window on the 80 x 25 screen, a cursor, the current attribute, keys,
// waiting, the speaker and the date. Output goes straight into text video memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/pc.h"

// Absolute 1-based corners of the current console window.
struct ConsoleRect {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;
};
extern ConsoleRect ConsoleWindow;
extern uint8_t TextAttribute;

// The three settings the driver makes at start.
extern bool CheckBreak;   // false: Ctrl-Break reads as character 3
extern bool CheckSnow;    // false: no waiting for the display retrace
extern bool DirectVideo;  // true: output written into video memory

// Whole-screen window, TextAttribute from the cell under the cursor with blink cleared.
void InitConsole();

void SetConsoleWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void ClearConsoleWindow();
void MoveCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();
void SetTextColour(uint8_t colour);

void WriteChar(char c);
void WriteText(std::string_view text);
void WriteLine(std::string_view text);

bool KeyAvailable();
char ReadKeyChar();
void DelayMs(uint16_t milliseconds);
void StartTone(uint16_t hertz);
void StopTone();
pc::Date ReadDate();
