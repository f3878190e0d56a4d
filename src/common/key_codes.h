// The key codes that the program tells apart, as the keyboard delivers them.
#pragma once

#include <cstdint>

inline constexpr uint8_t KeyExtended = 0;  // the first of an extended key's two codes
inline constexpr uint8_t KeyBackspace = 8;
inline constexpr uint8_t KeyEnter = 13;
inline constexpr uint8_t KeyEsc = 27;
