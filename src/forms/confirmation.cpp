// Each of the three lines starts with a yellow capital; every key but Enter and Esc is dropped.
#include "forms/confirmation.h"

#include <string_view>

#include "common/key_codes.h"
#include "console/adapter.h"
#include "console/console.h"
#include "console/window_stack.h"
#include "forms/application_record.h"

namespace {

void WriteLineOfText(uint8_t column, uint8_t row, char capital, uint8_t colour, std::string_view rest) {
  MoveCursor(column, row);
  SetTextColour(14);
  WriteChar(capital);
  SetTextColour(colour);
  WriteText(rest);
}

char ReadEnterOrEsc() {
  for (;;) {
    char key = ReadKeyChar();
    if (key == KeyExtended)
      ReadKeyChar();
    else if (key == KeyEnter || key == KeyEsc)
      return key;
  }
}

}  // namespace

void AskConfirmation() {
  SetTextColour(5);
  OpenWindow(1, 18, 80, 24, 1);
  HideCursor();
  WriteLineOfText(2, 1, 'H', 3, "ey you,");
  WriteLineOfText(2, 3, 'I', 7,
                  "nformation will be saved in a .APP, file are you sure everything is correct");
  WriteLineOfText(12, 5, 'P', 8, "ress <Return> to proceed, or press <ESC> to go back...");
  if (ReadEnterOrEsc() == KeyEsc)
    CurrentField = 1;
  else
    CurrentField = FormDone;
  CloseWindow();
}
