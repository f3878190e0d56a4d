// What the PC implementations (not the program) see of text video memory.
#pragma once

#include "pc/pc.h"

namespace pc {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;
inline constexpr int PageBytes = ScreenColumns * ScreenRows * 2;

// The 4000 bytes of the visible page of a segment, for rendering and inspection.
const uint8_t* VisiblePage(uint16_t segment);
// Fills all of video memory with blanks of one attribute (power-on state).
void ClearVideoRam(uint8_t attribute);

}  // namespace pc
