// The line field editor's key loop.
#include "forms/edit_line.h"

#include "console/adapter.h"
#include "forms/application_record.h"
#include "forms/field_colour.h"
#include "forms/field_editing.h"

BoundedString<255> EditLine(uint8_t X, uint8_t Y, std::string_view Init, uint8_t MaxLen, bool UpCaseAll) {
  FieldEdit edit = StartEdit(X, Y, Init, MaxLen);
  bool done = false;
  while (!done) {
    uint8_t k = ReadFieldKey(UpCaseAll || edit.text.Empty() ? LetterCase::Upper : LetterCase::AsTyped);
    if (k == KeyEsc || k == KeyEnter) {
      EndEdit(k);
      k = 0;
      done = true;
    } else if (k == KeyBackspace) {
      if (AtLeftEdge(edit))
        RefusalBeep();
      else
        EraseLastChar(edit);
      k = 0;
    }
    // Whatever the key, even an extended one: a full field takes nothing more.
    bool full = !done && FieldIsFull(edit);
    if (full) RefusalBeep();
    FinishKey(edit, k, done, full);
  }
  return LeaveField(edit);
}
