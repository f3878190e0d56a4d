// The wrapping field editor's key loop and the word wrap.
#include "forms/edit_wrapped.h"

#include "console/adapter.h"
#include "console/console.h"
#include "forms/application_record.h"
#include "forms/field_colour.h"
#include "forms/field_editing.h"

namespace {

// The highest 1-based position in 1 .. length - 1 holding a space, 0 when there is none.
// A space in the last position would leave an empty word to carry.
std::size_t WrapPoint(const FieldText& text) {
  for (std::size_t p = text.Length() > 0 ? text.Length() - 1 : 0; p >= 1; --p)
    if (text[p - 1] == ' ') return p;
  return 0;
}

// Moves the text after the wrap point, with k when it is a character, into CarryOver and
// blanks the line from the removed space through the column right of the line. Returns
// false, changing nothing, when the line has no wrap point.
bool WrapLine(FieldEdit& edit, uint8_t k) {
  FieldText& text = edit.text;
  std::size_t p = WrapPoint(text);
  if (p == 0) return false;
  if (k != 0) text.Append(static_cast<char>(k));
  CarryOver = text.View().substr(p);
  text.Truncate(p - 1);
  // A line showing only its end is drawn anew from its beginning as it is left.
  if (Overflowing(edit)) return true;
  // Control codes that take no cell can put the space beyond the line; the range to blank
  // is then empty, and counting it in 8 bits would run spaces over the rest of the screen.
  int first = int{edit.x} + static_cast<int>(p) - 1;
  int last = int{edit.x} + int{edit.maxLen};
  if (first <= last) {
    MoveCursor(static_cast<uint8_t>(first), edit.y);
    for (int column = first; column <= last; ++column) WriteChar(' ');
  }
  return true;
}

}  // namespace

BoundedString<255> EditWrapped(uint8_t X, uint8_t Y, uint8_t FirstField, uint8_t LastField,
                               std::string_view Init, uint8_t MaxLen) {
  CarryOver.Clear();
  FieldEdit edit = StartEdit(X, Y, Init, MaxLen);
  bool done = false;
  while (!done) {
    uint8_t k = ReadFieldKey(LetterCase::AsTyped);
    if (k == KeyEsc) {
      k = 0;
      // Only the first line leaves the block upwards; elsewhere the Esc is dropped.
      if (CurrentField == FirstField) {
        EndEdit(KeyEsc);
        done = true;
      }
    } else if (k == KeyEnter) {
      EndEdit(k);
      k = 0;
      done = true;
    } else if (k == KeyBackspace) {
      if (!AtLeftEdge(edit)) {
        EraseLastChar(edit);
      } else if (CurrentField != FirstField) {
        --CurrentField;
        done = true;
      }
      k = 0;
    }
    // Any key reaching a full line wraps it, a dropped Esc or an extended key too. Words
    // wrapped off the last line would have no line to go to and be lost unseen, so there a
    // full line refuses, as one without a wrap point does.
    bool full = !done && FieldIsFull(edit);
    if (full) {
      if (CurrentField != LastField && WrapLine(edit, k)) {
        ++CurrentField;
        done = true;
      } else {
        RefusalBeep();
      }
    }
    FinishKey(edit, k, done, full);
  }
  return LeaveField(edit);
}
