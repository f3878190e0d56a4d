// Window stack: not yet in effect; opening and closing change nothing.
#include "console/window_stack.h"

WindowStackState WindowStack;

void InitWindowStack() { WindowStack.count = 0; }
void OpenWindow(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}
void SaveWindowArea(uint8_t, uint8_t, uint8_t, uint8_t) {}
void DrawWindowFrame(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}
void CloseWindow() {}
