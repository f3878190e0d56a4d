// Mouse driver calls (interrupt 33h, functions 0-4), with the pointer's pixels turned into
// text cells of 8 x 8 pixels and back.
#include "console/mouse.h"

#include "pc/pc.h"

uint16_t MouseX = 0;
uint16_t MouseY = 0;
uint16_t MouseButtons = 0;

namespace {

pc::MouseRegisters CallDriver(pc::MouseFunction function, uint16_t cx = 0, uint16_t dx = 0) {
  // Without a driver the registers come back as they went in, so BX = 0 reads as no button.
  pc::MouseRegisters registers{function, 0, cx, dx};
  pc::MouseInterrupt(registers);
  return registers;
}

}  // namespace

bool MouseReset() { return CallDriver(pc::MouseResetDriver).ax == 0xFFFF; }

void MouseShow() { CallDriver(pc::MouseShowPointer); }

void MouseHide() { CallDriver(pc::MouseHidePointer); }

void MouseGetState() {
  const pc::MouseRegisters state = CallDriver(pc::MouseReadState);
  MouseButtons = state.bx;
  MouseX = static_cast<uint16_t>((state.cx >> 3) + 1);
  MouseY = static_cast<uint16_t>((state.dx >> 3) + 1);
}

void MouseSetPos(uint16_t column, uint16_t row) {
  CallDriver(pc::MouseSetPosition, static_cast<uint16_t>(column * 8 - 1), static_cast<uint16_t>(row * 8 - 1));
}
