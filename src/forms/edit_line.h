// The line field editor: one single-line answer typed or corrected in place on the form.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_string.h"

// Edits the field of maxLen cells from column x of row y, starting from init, until Enter
// (CurrentField + 1) or Esc (CurrentField - 1); LastEndKey gets the key. upCaseAll puts
// every typed letter in upper case, otherwise only a letter typed into an empty text.
// The caller stores the result with the field's capacity.
BoundedString<255> EditLine(uint8_t X, uint8_t Y, std::string_view Init, uint8_t MaxLen, bool UpCaseAll);
