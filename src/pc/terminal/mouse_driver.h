// The emulated mouse driver of interrupt 33h (functions 0-4), fed by the terminal's mouse
// reports. Pure state, no I/O.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace term {

struct MouseDriver {
  bool installed = false;  // the terminal was asked for mouse reports
  bool visible = false;    // the last show or hide request was a show
  uint16_t x = 320, y = 100;
  uint16_t held = 0;     // buttons down in the last report
  uint16_t pressed = 0;  // buttons pressed since the last state read
};

// A report from the terminal: the 1-based cell and the buttons now held.
void MouseReport(MouseDriver& mouse, uint16_t column, uint16_t row, uint16_t buttons);
// One call of the driver, as interrupt 33h with AX = function.
void MouseCall(MouseDriver& mouse, pc::MouseRegisters& registers);
// The cell (0-based) where the pointer is drawn, or false while it is hidden.
bool PointerCell(const MouseDriver& mouse, int& column, int& row);

}  // namespace term
