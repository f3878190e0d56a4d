// The steps both field editors take alike: showing the starting text, the position tests
// on the cursor column, reading a key, erasing the last character and typing one.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_string.h"
#include "common/key_codes.h"

using FieldText = BoundedString<255>;

// The text an edit starts from, init cut to the field's maxLen cells, written from column x
// of row y with every character in its FieldColour; the cursor is shown unless the text
// fills the field exactly.
FieldText ShowStartingText(uint8_t x, uint8_t y, std::string_view init, uint8_t maxLen);

// Measured by the cursor column, not by the text: control codes can make the two differ.
bool FieldIsFull(uint8_t x, uint8_t maxLen);
bool AtLeftEdge(uint8_t x);

// One key; an extended key reads as 0, its second code dropped. Upper turns a-z into A-Z.
enum class LetterCase : bool { AsTyped, Upper };
uint8_t ReadFieldKey(LetterCase letters);

// Blanks the cell left of the cursor on row y, steps back onto it and drops the last
// character; the cursor is shown afterwards whatever it was before.
void EraseLastChar(FieldText& text, uint8_t y);

// Enter or Esc ends an edit: remembered in LastEndKey, one field on or one back.
void EndEdit(uint8_t key);

// Writes k in its FieldColour at the cursor and appends it.
void TypeChar(FieldText& text, uint8_t k);

// The end of a key's pass in either editor. A field that was full when the key came (full)
// takes no key; otherwise a key left to type (not 0) is typed. The cursor hides once the field
// starting at column x is full, while the edit goes on.
void FinishKey(FieldText& text, uint8_t k, bool done, bool full, uint8_t x, uint8_t maxLen);
