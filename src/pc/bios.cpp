// The BIOS state that both PCs keep: the equipment word and the hardware cursor.
#include "pc/bios.h"

namespace pc {

namespace {
bool Monochrome(uint16_t equipment) { return (equipment & 0x30) == 0x30; }
}  // namespace

BiosState PowerOnBios(uint16_t equipment) {
  BiosState bios;
  bios.equipment = equipment;
  if (Monochrome(equipment)) {
    bios.cursorStart = 0x0B;
    bios.cursorEnd = 0x0C;
  }
  return bios;
}

void SetCursorShape(BiosState& bios, uint8_t start, uint8_t end) {
  bios.cursorStart = start;
  bios.cursorEnd = end;
}

void SetCursorPosition(BiosState& bios, uint8_t column, uint8_t row) {
  bios.cursorColumn = column;
  bios.cursorRow = row;
}

void GetCursorPosition(const BiosState& bios, uint8_t& column, uint8_t& row) {
  column = bios.cursorColumn;
  row = bios.cursorRow;
}

uint16_t ActiveSegment(const BiosState& bios) {
  return Monochrome(bios.equipment) ? MonochromeSegment : ColourSegment;
}

bool CursorShown(const BiosState& bios) { return (bios.cursorStart & 0x60) == 0 && bios.cursorStart < 0x14; }

}  // namespace pc
