// Video memory copies: a copy of many bytes lands where each of its bytes would land alone, also
// where the offset wraps at 64 KiB, the window at its end, or the segment lies below it.
#include "pc/video_ram.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(VideoRamTest, ACopyLandsWhereEachOfItsBytesWouldAlone) {
  std::mt19937 random(1981);
  const uint16_t segments[] = {pc::MonochromeSegment, pc::ColourSegment, 0xAFFF, 0x0000, 0xFFFF, 0xC7FF};
  for (int round = 0; round < 400; ++round) {
    const uint16_t segment = round < 6 ? segments[round] : static_cast<uint16_t>(random());
    // Now and then a copy that starts just below a 64 KiB wrap, or a long one.
    const auto offset = static_cast<uint16_t>(round % 3 == 0 ? 0x10000 - random() % 64 : random());
    const auto count = static_cast<uint16_t>(round % 5 == 0 ? random() % 0x10000 : random() % 4200);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    pc::ClearVideoRam(0x07);
    pc::VideoWrite(segment, offset, bytes.data(), count);
    std::vector<uint8_t> back(count);
    pc::VideoRead(segment, offset, back.data(), count);
    ASSERT_EQ(back, bytes) << std::hex << segment << ":" << offset << " +" << count;
    for (uint16_t i = 0; i < count; ++i) {
      uint8_t alone = 0;
      pc::VideoRead(segment, static_cast<uint16_t>(offset + i), &alone, 1);
      ASSERT_EQ(alone, bytes[i]) << std::hex << segment << ":" << offset << " byte " << i;
    }
  }
}

}  // namespace
