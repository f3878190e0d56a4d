// The emulated mouse driver of interrupt 33h, functions 0-4.
#include "pc/mouse_driver.h"

namespace pc {

void ReportMouse(MouseDriver& mouse, uint16_t x, uint16_t y, uint16_t buttons) {
  mouse.x = x > MouseMaxX ? MouseMaxX : x;
  mouse.y = y > MouseMaxY ? MouseMaxY : y;
  // A press stays visible to the next state read even when its release came with it.
  mouse.pressed |= buttons & ~mouse.held;
  mouse.held = buttons & 7;
}

void ReportButtonsUnseen(MouseDriver& mouse, uint16_t buttons) { mouse.held &= buttons; }

void CallMouseDriver(MouseDriver& mouse, MouseRegisters& r) {
  if (!mouse.installed) {
    // No driver leaves the registers alone; a state read must still find no button down.
    if (r.ax == MouseReadState) r.bx = 0;
    return;
  }
  switch (r.ax) {
    case MouseResetDriver:
      r.ax = 0xFFFF;
      r.bx = 3;
      mouse.visible = false;
      mouse.x = (MouseMaxX + 1) / 2;
      mouse.y = (MouseMaxY + 1) / 2;
      mouse.pressed = 0;
      break;
    case MouseShowPointer: mouse.visible = true; break;
    case MouseHidePointer:
      // Presses kept for the next state read were made for a pointer on view; once the program
      // hides it, they are of no more use (the menu hides it after every form).
      mouse.visible = false;
      mouse.pressed = 0;
      break;
    case MouseReadState:
      r.bx = (mouse.held | mouse.pressed) & 7;
      r.cx = mouse.x;
      r.dx = mouse.y;
      mouse.pressed = 0;
      break;
    case MouseSetPosition:
      mouse.x = r.cx > MouseMaxX ? MouseMaxX : r.cx;
      mouse.y = r.dx > MouseMaxY ? MouseMaxY : r.dx;
      break;
    default: break;
  }
}

bool PointerCell(const MouseDriver& mouse, int& column, int& row) {
  if (!mouse.installed || !mouse.visible) return false;
  column = mouse.x / MouseCellPixels;
  row = mouse.y / MouseCellPixels;
  return true;
}

}  // namespace pc
