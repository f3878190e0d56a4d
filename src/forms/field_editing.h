// The steps both field editors take alike: showing the starting text, the position tests,
// reading a key, erasing the last character and typing one, and leaving the field.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_string.h"
#include "common/key_codes.h"

using FieldText = BoundedString<255>;

// One field being edited: maxLen cells from column x of row y, and its text. column is where
// the cursor would stand had the whole text been written from x, cell by cell (a bell or a line
// feed takes none), and the editors' rules are measured on it. A text that takes no more cells
// than the field has is drawn as it is typed, and the cursor stands at column. A longer one (an
// answer left by another form whose field for it is longer) is kept whole but shows only the
// field's cells: its end while it is edited, so that what Backspace takes is in sight, and its
// beginning once the field is left, as the form is read from the left.
struct FieldEdit {
  uint8_t x, y, maxLen;
  FieldText text;
  int column;
};

// Shows init in the field, every character in its FieldColour; the cursor is shown unless the
// field is full.
FieldEdit StartEdit(uint8_t x, uint8_t y, std::string_view init, uint8_t maxLen);

bool FieldIsFull(const FieldEdit& edit);
bool AtLeftEdge(const FieldEdit& edit);
// More text than the field's cells: the field shows a part of it.
bool Overflowing(const FieldEdit& edit);

// One key; an extended key reads as 0, its second code dropped. Upper turns a-z into A-Z.
enum class LetterCase : bool { AsTyped, Upper };
uint8_t ReadFieldKey(LetterCase letters);

// Drops the last character and blanks the cell it took (a longer text shows its new end); the
// cursor is shown afterwards whatever it was before.
void EraseLastChar(FieldEdit& edit);

// Enter or Esc ends an edit: remembered in LastEndKey, one field on or one back.
void EndEdit(uint8_t key);

// The end of a key's pass in either editor. A field that was full when the key came (full)
// takes no key; otherwise a key left to type (not 0) is written in its FieldColour at the
// cursor and appended. The cursor hides once the field is full, while the edit goes on.
void FinishKey(FieldEdit& edit, uint8_t k, bool done, bool full);

// The edit is over: a longer text is shown from its beginning again, and the cursor hides.
FieldText LeaveField(FieldEdit& edit);
