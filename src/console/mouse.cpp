// Mouse: not yet in effect; no driver answers and no button is ever down.
#include "console/mouse.h"

uint16_t MouseX = 0;
uint16_t MouseY = 0;
uint16_t MouseButtons = 0;

bool MouseReset() { return false; }
void MouseShow() {}
void MouseHide() {}
void MouseGetState() {}
void MouseSetPos(uint16_t, uint16_t) {}
