// Where a cell lies in a screen image or in text video memory: 80 cells of two bytes a row.
#pragma once

#include <cstdint>

inline constexpr int RowBytes = 160;

// The byte offset of the cell at column, row (both from 1): its character, then its attribute.
constexpr uint16_t CellOffset(int column, int row) {
  return static_cast<uint16_t>((row - 1) * RowBytes + (column - 1) * 2);
}
