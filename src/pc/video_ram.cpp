// Text video memory shared by both PCs: the 64 KiB area at B000:0000.
#include "pc/video_ram.h"

#include <algorithm>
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

// How many bytes from offset on lie side by side in videoRam, of count: the offset wraps at
// 64 KiB, the window at its end (and an address below it where the window starts). A copy
// goes run by run, not with a division for every byte.
// from: Physical(segment, offset).
std::size_t Run(uint16_t segment, uint16_t offset, std::size_t from, std::size_t count) {
  std::size_t linear = (static_cast<std::size_t>(segment) << 4) + offset;
  std::size_t base = static_cast<std::size_t>(MonochromeSegment) << 4;
  std::size_t run = std::min({count, std::size_t{0x10000} - offset, sizeof videoRam - from});
  return linear < base ? std::min(run, base - linear) : run;
}

}  // namespace

void VideoWrite(uint16_t segment, uint16_t offset, const uint8_t* source, uint16_t count) {
  for (std::size_t done = 0; done < count;) {
    const auto at = static_cast<uint16_t>(offset + done);
    const std::size_t physical = Physical(segment, at);
    const std::size_t run = Run(segment, at, physical, count - done);
    uint8_t* to = &videoRam[physical];
    for (std::size_t i = 0; i < run; ++i) to[i] = source[done + i];
    done += run;
  }
}

void VideoRead(uint16_t segment, uint16_t offset, uint8_t* target, uint16_t count) {
  for (std::size_t done = 0; done < count;) {
    const auto at = static_cast<uint16_t>(offset + done);
    const std::size_t physical = Physical(segment, at);
    const std::size_t run = Run(segment, at, physical, count - done);
    const uint8_t* from = &videoRam[physical];
    for (std::size_t i = 0; i < run; ++i) target[done + i] = from[i];
    done += run;
  }
}

const uint8_t* VisiblePage(uint16_t segment) { return &videoRam[Physical(segment, 0)]; }

void ClearVideoRam(uint8_t attribute) {
  for (std::size_t i = 0; i < sizeof videoRam; i += 2) {
    videoRam[i] = ' ';
    videoRam[i + 1] = attribute;
  }
}

}  // namespace pc
