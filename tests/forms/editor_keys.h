// Key scripts and screen set-up shared by the field editor tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/cell_offset.h"
#include "console/console.h"
#include "support/program.h"

namespace editor_test {

inline const std::string Enter = "\r";
inline const std::string Esc = "\x1b";
inline const std::string Bs = "\b";
// Extended keys come as 0 and a scan code; the Up arrow's code is 'H' and F1's ';', so
// either showing up in a field means the second code was taken as typed.
inline const std::string Up = std::string("\0H", 2);
inline const std::string F1 = std::string("\0;", 2);

inline std::string Times(int n, const std::string& keys) {
  std::string all;
  for (int i = 0; i < n; ++i) all += keys;
  return all;
}

// A form row: '_' in blue on black everywhere, so that a cell an editor never wrote stays
// visibly '_' in colour 1. The text attribute is the start-up one, light grey on black.
inline void PrepareRow(int row) {
  for (int column = 1; column <= 80; ++column) {
    uint16_t offset = CellOffset(column, row);
    vpc::Poke(0xB800, offset, '_');
    vpc::Poke(0xB800, offset + 1, 0x01);
  }
  ASSERT_EQ(TextAttribute, 0x07);
}

// Every refusal beep is 150 Hz for 25 ms, or cut short at once when another key waits; returns
// how many there were.
inline int Beeps() {
  for (const vpc::Tone& tone : vpc::Tones()) {
    EXPECT_EQ(tone.hertz, 150);
    EXPECT_TRUE(tone.durationMs == 25u || tone.durationMs == 0u) << tone.durationMs;
  }
  return static_cast<int>(vpc::Tones().size());
}

// Foreground digits (hex) of the cells from column x of row y; backgrounds must be black.
inline std::string Colours(int x, int y, std::size_t count) {
  static const char digits[] = "0123456789ABCDEF";
  std::string colours;
  for (std::size_t i = 0; i < count; ++i) {
    uint8_t attr = vpc::AttrAt(x + static_cast<int>(i), y);
    EXPECT_EQ(attr & 0xF0, 0) << "column " << x + i;
    colours += digits[attr & 0x0F];
  }
  return colours;
}

}  // namespace editor_test
