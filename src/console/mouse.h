// The mouse driver seen in text cells: reset, show, hide, read the state, place the pointer.
#pragma once

#include <cstdint>

extern uint16_t MouseX;        // text column, from 1
extern uint16_t MouseY;        // text row, from 1
extern uint16_t MouseButtons;  // bit 0: left button

bool MouseReset();
void MouseShow();
void MouseHide();
void MouseGetState();
void MouseSetPos(uint16_t column, uint16_t row);
