// The wrapping field editor: one line of a block of free-text lines, whose last word moves
// on to the next line when the line is full and the user goes on typing.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_string.h"

// Edits one line of maxLen cells from column x of row y, starting from init. FirstField and
// LastField are the CurrentField of the block's first and last line; Esc leaves the block
// only from the first. A wrap moves the words after the line's last inner space, with the
// typed character, into CarryOver and goes one line on; on the last line, which has no line
// to take them, a full line refuses instead. Backspace at the start of a later line goes one
// line back. The caller keeps x + maxLen at 79 or less and stores the result with the line's
// capacity.
BoundedString<255> EditWrapped(uint8_t X, uint8_t Y, uint8_t FirstField, uint8_t LastField,
                               std::string_view Init, uint8_t MaxLen);
