// Shared steps of the line and the wrapping field editor.
#include "forms/field_editing.h"

#include "console/adapter.h"
#include "console/console.h"
#include "forms/application_record.h"
#include "forms/field_colour.h"

FieldText ShowStartingText(uint8_t x, uint8_t y, std::string_view init, uint8_t maxLen) {
  // A slot can hold a longer answer left by another form whose field for it is longer. Cut
  // here, it is never drawn over the form beyond the field, Backspace takes it from its
  // visible end, and what the user sees is what is saved.
  FieldText text = init.substr(0, maxLen);
  MoveCursor(x, y);
  for (char c : text.View()) {
    SetTextColour(FieldColour(c));
    WriteChar(c);
  }
  if (text.Length() == maxLen)
    HideCursor();
  else
    ShowCursor();
  return text;
}

// int, so that a field ending near column 255 cannot overflow the sum.
bool FieldIsFull(uint8_t x, uint8_t maxLen) { return int{CursorColumn()} >= int{x} + int{maxLen}; }

bool AtLeftEdge(uint8_t x) { return CursorColumn() <= x; }

uint8_t ReadFieldKey(LetterCase letters) {
  uint8_t k = static_cast<uint8_t>(ReadKeyChar());
  if (letters == LetterCase::Upper && k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
  if (k == KeyExtended) ReadKeyChar();
  return k;
}

void EraseLastChar(FieldText& text, uint8_t y) {
  uint8_t column = CursorColumn();
  HideCursor();
  MoveCursor(static_cast<uint8_t>(column - 1), y);
  WriteChar(' ');
  MoveCursor(static_cast<uint8_t>(column - 1), y);
  text.RemoveLast();
  ShowCursor();
}

void TypeChar(FieldText& text, uint8_t k) {
  SetTextColour(FieldColour(static_cast<char>(k)));
  WriteChar(static_cast<char>(k));
  text.Append(static_cast<char>(k));
}

void FinishKey(FieldText& text, uint8_t k, bool done, bool full, uint8_t x, uint8_t maxLen) {
  if (full) {
    HideCursor();
    k = 0;
  }
  if (k != 0) TypeChar(text, k);
  if (!done && FieldIsFull(x, maxLen)) HideCursor();
}

void EndEdit(uint8_t key) {
  LastEndKey = key;
  if (key == KeyEnter)
    ++CurrentField;
  else
    --CurrentField;
}
