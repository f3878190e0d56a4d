// The BIOS state that both PCs keep: the equipment word and the hardware cursor. Pure state,
// no I/O; each PC holds one and answers the BIOS calls from it.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace pc {

inline constexpr uint16_t ColourEquipment = 0x0020;      // initial video mode 80 x 25 colour
inline constexpr uint16_t MonochromeEquipment = 0x0030;  // initial video mode 80 x 25 monochrome

struct BiosState {
  uint16_t equipment = ColourEquipment;
  uint8_t cursorStart = 6, cursorEnd = 7;   // scan lines of the hardware cursor
  uint8_t cursorColumn = 0, cursorRow = 0;  // page 0, 0-based
};

// The BIOS calls, as each PC answers them from its state.
void SetCursorShape(BiosState& bios, uint8_t start, uint8_t end);
void SetCursorPosition(BiosState& bios, uint8_t column, uint8_t row);
void GetCursorPosition(const BiosState& bios, uint8_t& column, uint8_t& row);

// The state after power-on: the equipment word given and the normal cursor of that adapter.
BiosState PowerOnBios(uint16_t equipment);
// The segment of the adapter that the equipment word reports.
uint16_t ActiveSegment(const BiosState& bios);
// Whether the cursor shape shows a cursor: start line 14h and below lie outside every cell,
// and bits 5-6 of the start line switch the cursor off.
bool CursorShown(const BiosState& bios);

}  // namespace pc
