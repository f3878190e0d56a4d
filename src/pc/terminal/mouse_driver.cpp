// The emulated mouse driver: 8 x 8 pixels a text cell, 640 x 200 pixels in all.
#include "pc/terminal/mouse_driver.h"

namespace term {

void MouseReport(MouseDriver& mouse, uint16_t column, uint16_t row, uint16_t buttons) {
  if (column < 1) column = 1;
  if (column > 80) column = 80;
  if (row < 1) row = 1;
  if (row > 25) row = 25;
  mouse.x = static_cast<uint16_t>((column - 1) * 8);
  mouse.y = static_cast<uint16_t>((row - 1) * 8);
  // A press stays visible to the next state read even when its release came with it.
  mouse.pressed |= buttons & ~mouse.held;
  mouse.held = buttons & 7;
}

void MouseCall(MouseDriver& mouse, pc::MouseRegisters& r) {
  if (!mouse.installed) {
    if (r.ax == 3) r.bx = 0;
    return;
  }
  switch (r.ax) {
    case 0:
      r.ax = 0xFFFF;
      r.bx = 3;
      mouse.visible = false;
      mouse.x = 320;
      mouse.y = 100;
      mouse.pressed = 0;
      break;
    case 1: mouse.visible = true; break;
    case 2: mouse.visible = false; break;
    case 3:
      r.bx = (mouse.held | mouse.pressed) & 7;
      r.cx = mouse.x;
      r.dx = mouse.y;
      mouse.pressed = 0;
      break;
    case 4:
      mouse.x = r.cx > 639 ? 639 : r.cx;
      mouse.y = r.dx > 199 ? 199 : r.dx;
      break;
    default: break;
  }
}

bool PointerCell(const MouseDriver& mouse, int& column, int& row) {
  if (!mouse.installed || !mouse.visible) return false;
  column = mouse.x / 8;
  row = mouse.y / 8;
  return true;
}

}  // namespace term
