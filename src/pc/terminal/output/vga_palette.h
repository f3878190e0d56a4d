// The VGA text palette, and the entries of the 256-colour palette nearest to it for terminals
// that have those but no 24-bit colour.
#pragma once

#include <array>
#include <cstdint>

namespace term {

inline constexpr uint32_t VgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The colour of entry 16-255 of the xterm 256-colour palette: a 6 x 6 x 6 cube, then 24 greys.
// Entries 0-15 are left out: they are the terminal's own sixteen, whatever the user set.
constexpr uint32_t XtermColour(int entry) {
  if (entry >= 232) {
    uint32_t grey = static_cast<uint32_t>(8 + 10 * (entry - 232));
    return grey << 16 | grey << 8 | grey;
  }
  constexpr uint32_t Level[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  int i = entry - 16;
  return Level[i / 36] << 16 | Level[i / 6 % 6] << 8 | Level[i % 6];
}

constexpr uint8_t NearestXtermColour(uint32_t rgb) {
  int best = 16;
  long bestDistance = -1;
  for (int entry = 16; entry < 256; ++entry) {
    uint32_t c = XtermColour(entry);
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      long d = static_cast<long>(rgb >> shift & 0xFF) - static_cast<long>(c >> shift & 0xFF);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = entry;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

inline constexpr std::array<uint8_t, 16> Palette256 = [] {
  std::array<uint8_t, 16> entries{};
  for (int i = 0; i < 16; ++i) entries[i] = NearestXtermColour(VgaPalette[i]);
  return entries;
}();

}  // namespace term
