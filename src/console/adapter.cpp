// The adapter kind comes from the equipment word alone, read afresh on every call.
#include "console/adapter.h"

#include "pc/pc.h"

uint16_t VideoSegment = pc::ColourSegment;

bool IsColourAdapter() { return (pc::BiosEquipment() & 0x30) != 0x30; }

uint16_t GetVideoSegment() { return IsColourAdapter() ? pc::ColourSegment : pc::MonochromeSegment; }

void ShowCursor() {
  if (IsColourAdapter())
    pc::BiosSetCursorShape(6, 7);
  else
    pc::BiosSetCursorShape(0x0B, 0x0C);
}

// Start line 14h lies below every character cell; the end line does not matter.
void HideCursor() { pc::BiosSetCursorShape(0x14, 0); }

void ShowScreenImage(const uint8_t* image, uint16_t offset, uint16_t count) {
  pc::VideoWrite(VideoSegment, offset, image, count);
}
