// Shared steps of the line and the wrapping field editor.
#include "forms/field_editing.h"

#include "console/adapter.h"
#include "console/console.h"
#include "forms/application_record.h"
#include "forms/field_colour.h"

namespace {

// A bell sounds and a line feed moves down a row: neither takes a cell of the row.
bool TakesACell(char c) { return c != '\a' && c != '\n'; }

int CellsOf(std::string_view text) {
  int cells = 0;
  for (char c : text) cells += TakesACell(c) ? 1 : 0;
  return cells;
}

void WriteInColour(char c) {
  SetTextColour(FieldColour(c));
  WriteChar(c);
}

// Fills the field's cells from x with the given characters of the text that take a cell, then
// blanks; the cursor ends right of the field. Redrawn this way, a bell in the text does not
// ring again.
void ShowCells(const FieldEdit& edit, std::string_view part) {
  MoveCursor(edit.x, edit.y);
  int written = 0;
  for (char c : part)
    if (TakesACell(c) && written < edit.maxLen) {
      WriteInColour(c);
      ++written;
    }
  for (; written < edit.maxLen; ++written) WriteChar(' ');
}

// The text's last cells that fit, as the field shows a longer text while it is edited.
void ShowEnd(const FieldEdit& edit) {
  std::string_view text = edit.text.View();
  std::size_t from = text.size();
  for (int cells = 0; from > 0 && cells < edit.maxLen; --from) cells += TakesACell(text[from - 1]) ? 1 : 0;
  ShowCells(edit, text.substr(from));
}

}  // namespace

FieldEdit StartEdit(uint8_t x, uint8_t y, std::string_view init, uint8_t maxLen) {
  FieldEdit edit{x, y, maxLen, FieldText(init), int{x} + CellsOf(init)};
  if (Overflowing(edit)) {
    ShowEnd(edit);
  } else {
    MoveCursor(x, y);
    for (char c : init) WriteInColour(c);
  }
  if (FieldIsFull(edit))
    HideCursor();
  else
    ShowCursor();
  return edit;
}

// int, so that a field ending near column 255 cannot overflow the sum.
bool FieldIsFull(const FieldEdit& edit) { return edit.column >= int{edit.x} + int{edit.maxLen}; }

bool AtLeftEdge(const FieldEdit& edit) { return edit.column <= edit.x; }

bool Overflowing(const FieldEdit& edit) { return edit.column > int{edit.x} + int{edit.maxLen}; }

uint8_t ReadFieldKey(LetterCase letters) {
  uint8_t k = static_cast<uint8_t>(ReadKeyChar());
  if (letters == LetterCase::Upper && k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
  if (k == KeyExtended) ReadKeyChar();
  return k;
}

void EraseLastChar(FieldEdit& edit) {
  HideCursor();
  const bool endShown = Overflowing(edit);
  --edit.column;
  edit.text.RemoveLast();
  if (endShown) {
    ShowEnd(edit);
  } else {
    MoveCursor(static_cast<uint8_t>(edit.column), edit.y);
    WriteChar(' ');
    MoveCursor(static_cast<uint8_t>(edit.column), edit.y);
  }
  ShowCursor();
}

void FinishKey(FieldEdit& edit, uint8_t k, bool done, bool full) {
  if (full) {
    HideCursor();
    k = 0;
  }
  if (k != 0) {
    WriteInColour(static_cast<char>(k));
    edit.text.Append(static_cast<char>(k));
    if (TakesACell(static_cast<char>(k))) ++edit.column;
  }
  if (!done && FieldIsFull(edit)) HideCursor();
}

void EndEdit(uint8_t key) {
  LastEndKey = key;
  if (key == KeyEnter)
    ++CurrentField;
  else
    --CurrentField;
}

FieldText LeaveField(FieldEdit& edit) {
  if (Overflowing(edit)) ShowCells(edit, edit.text.View());
  HideCursor();
  return edit.text;
}
