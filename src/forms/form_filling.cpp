// One filling of one form: the dated screen, the field loop, the confirmation, the report.
#include "forms/form_filling.h"

#include "app/screen_images.h"
#include "common/key_codes.h"
#include "console/adapter.h"
#include "console/console.h"
#include "console/mouse.h"
#include "forms/application_record.h"
#include "forms/confirmation.h"
#include "forms/edit_line.h"
#include "forms/edit_wrapped.h"
#include "forms/field_table.h"
#include "forms/stamp_date.h"
#include "report/app_file.h"
#include "report/report_writer.h"

namespace {

// Blanks the cells of a field, in the current text attribute.
void BlankField(const FieldSpec& spec) {
  MoveCursor(spec.x, spec.y);
  for (int i = 0; i < spec.maxLen; ++i) WriteChar(' ');
}

void EditField(FormKind kind, uint8_t field) {
  FieldSpec spec = FieldOf(kind, field);
  // Words carried off a full line become the next line's whole text. The line may still show
  // a longer text from an earlier walk through the block; its rest must not stay on the
  // screen as if it were part of the answer.
  if (field > FirstLastWordsField && spec.wrapped && !CarryOver.Empty()) {
    StoreAnswer(field, CarryOver);
    BlankField(spec);
  }
  if (spec.wrapped)
    StoreAnswer(field, EditWrapped(spec.x, spec.y, FirstLastWordsField, FinalLastWordsField,
                                   StoredAnswer(field), spec.maxLen));
  else
    StoreAnswer(field, EditLine(spec.x, spec.y, StoredAnswer(field), spec.maxLen, spec.upCaseAll));
  // The request form has no fields 22 and 23: Enter on 21 goes on to the last words.
  if (kind == FormKind::AnsiRequest && field == 21 && LastEndKey == KeyEnter) CurrentField += 2;
}

void RunFieldLoop(FormKind kind) {
  do {
    if (CurrentField == 0) CurrentField = 1;
    if (kind == FormKind::AnsiRequest && CurrentField == 23) CurrentField = 21;
    if (CurrentField >= 1 && CurrentField <= 27) EditField(kind, CurrentField);
    if (CurrentField == ConfirmStep) AskConfirmation();
  } while (CurrentField != FormDone);
}

}  // namespace

void RunForm(FormKind kind) {
  MouseHide();
  StampDate(kind);
  OpenAppFile();
  CurrentField = 1;
  RunFieldLoop(kind);
  HideCursor();
  WriteReport(kind);
  CloseAppFile();
  ShowMenuScreen();
  HideCursor();
}
