// The display adapter: which text video memory, the hardware cursor's shape, and whole
// stored images copied onto the screen in one block.
#pragma once

#include <cstdint>

extern uint16_t VideoSegment;  // set once at start-up from GetVideoSegment

bool IsColourAdapter();
uint16_t GetVideoSegment();
void ShowCursor();
void HideCursor();
void ShowScreenImage(const uint8_t* image, uint16_t offset, uint16_t count);
