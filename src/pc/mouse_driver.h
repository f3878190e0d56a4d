// The emulated mouse driver of interrupt 33h (functions 0-4) that both PCs run, fed with the
// pointer's pixels and buttons. Pure state, no I/O.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace pc {

// 8 x 8 pixels a text cell, 640 x 200 pixels in all.
inline constexpr uint16_t MouseCellPixels = 8;
inline constexpr uint16_t MouseMaxX = 639, MouseMaxY = 199;

struct MouseDriver {
  bool installed = false;  // a mouse is there to report
  bool visible = false;    // the last show or hide request was a show
  uint16_t x = 320, y = 100;
  uint16_t held = 0;     // buttons down in the last report
  uint16_t pressed = 0;  // buttons pressed since the last state read or hide request
};

// The mouse reports its position (pixels, clamped to the screen) and the buttons now held.
void ReportMouse(MouseDriver& mouse, uint16_t x, uint16_t y, uint16_t buttons);
// The mouse reports the buttons held while the program cannot see the screen: nothing counts
// as pressed, but a button let go is let go.
void ReportButtonsUnseen(MouseDriver& mouse, uint16_t buttons);
// One call of the driver, as interrupt 33h with AX = function.
void CallMouseDriver(MouseDriver& mouse, MouseRegisters& registers);
// The cell (0-based) where the pointer is drawn, or false while it is hidden.
bool PointerCell(const MouseDriver& mouse, int& column, int& row);

}  // namespace pc
