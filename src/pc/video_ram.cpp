// Text video memory shared by both PCs: the 64 KiB area at B000:0000.
#include "pc/video_ram.h"

#include <cstring>

namespace pc {

namespace {
// 64 KiB of the window plus room for a copy that starts high in B800h.
uint8_t videoRam[0x18000];

std::size_t Physical(uint16_t segment, uint16_t offset) {
  std::size_t linear = (static_cast<std::size_t>(segment) << 4) + offset;
  std::size_t base = static_cast<std::size_t>(MonochromeSegment) << 4;
  return (linear - base) % sizeof videoRam;
}
}  // namespace

void VideoWrite(uint16_t segment, uint16_t offset, const uint8_t* source, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) videoRam[Physical(segment, offset + i)] = source[i];
}

void VideoRead(uint16_t segment, uint16_t offset, uint8_t* target, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) target[i] = videoRam[Physical(segment, offset + i)];
}

const uint8_t* VisiblePage(uint16_t segment) { return &videoRam[Physical(segment, 0)]; }

void ClearVideoRam(uint8_t attribute) {
  for (std::size_t i = 0; i < sizeof videoRam; i += 2) {
    videoRam[i] = ' ';
    videoRam[i + 1] = attribute;
  }
}

}  // namespace pc
