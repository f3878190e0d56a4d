// Where every field of every form sits, how long it may be typed, and which slot of the
// record holds its answer.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/form_kind.h"

struct FieldSpec {
  uint8_t x, y, maxLen;
  bool upCaseAll;
  bool wrapped;  // one of the four last-words lines
};

inline constexpr uint8_t FirstLastWordsField = 24, FinalLastWordsField = 27;

// Fields 1 to 27; on the request form fields 22 and 23 are never asked.
FieldSpec FieldOf(FormKind kind, uint8_t field);

// The stored answer of a field, and storing an edited text with the slot's capacity.
std::string_view StoredAnswer(uint8_t field);
void StoreAnswer(uint8_t field, std::string_view text);
