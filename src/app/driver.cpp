// Start-up and shutdown order, the key prompt and the main menu loop.
#include "app/driver.h"

#include "app/screen_images.h"
#include "common/cp437.h"
#include "common/key_codes.h"
#include "console/adapter.h"
#include "console/console.h"
#include "console/mouse.h"
#include "console/window_stack.h"
#include "forms/application_record.h"
#include "forms/form_filling.h"
#include "pc/pc.h"

bool QuitRequested = false;

namespace {

bool InMenuHotspot(uint16_t x, uint16_t y) {
  return x >= MenuHotspot.left && x <= MenuHotspot.right && y >= MenuHotspot.top && y <= MenuHotspot.bottom;
}

// Menu row 4 is the first entry, row 8 the last: the same order as the keys "1" to "5".
FormKind EntryKind(int index) { return static_cast<FormKind>(index); }

// The mouse driver keeps a press for the next state read, so that a quick click between two
// passes of the menu still counts. A press made while the menu was not looking (on the intro,
// in a form or its confirmation) must not start a form when it looks again: a hide request,
// with the pointer hidden already, makes the driver forget it. A button still held is
// reported by the next read all the same.
void DropPressesMadeElsewhere() { MouseHide(); }

void StartForm(FormKind kind) {
  RunForm(kind);
  DropPressesMadeElsewhere();
}

}  // namespace

void InitProgram() {
  CheckBreak = false;
  CheckSnow = false;
  DirectVideo = true;
  MouseReset();
  VideoSegment = GetVideoSegment();
}

void WaitForKeyPrompt() {
  MoveCursor(20, 25);
  SetTextColour(7);
  WriteText("══( P"_cp437);
  SetTextColour(8);
  WriteText("ress a tiny key on your keyboar"_cp437);
  SetTextColour(7);
  WriteText("d )══"_cp437);
  while (!KeyAvailable()) {
  }
  ReadKeyChar();
}

void RunMainMenu() {
  MouseSetPos(52, 4);
  DropPressesMadeElsewhere();
  do {
    char key = 0;
    if (KeyAvailable()) {
      key = ReadKeyChar();
      if (key == KeyExtended) ReadKeyChar();
    }
    if (key >= '1' && key <= '5')
      StartForm(EntryKind(key - '1'));
    else if (key == KeyEsc)
      QuitRequested = true;

    MouseGetState();
    if (InMenuHotspot(MouseX, MouseY))
      MouseShow();
    else
      MouseHide();
    if ((MouseButtons & 1) != 0 && InMenuHotspot(MouseX, MouseY))
      StartForm(EntryKind(MouseY - MenuHotspot.top));
  } while (!QuitRequested);
}

void GiveStartingAnswers(std::string_view handle, std::string_view realName) {
  ApplicationRecord.Handle = handle;
  ApplicationRecord.RealName = realName;
}

void RunProgram() {
  InitConsole();
  InitWindowStack();
  HideCursor();
  InitProgram();
  OpenWindow(1, 1, 80, 25, 0);
  try {
    ShowIntroScreen();
    WaitForKeyPrompt();
    ShowMenuScreen();
    RunMainMenu();
  } catch (const pc::TimeIsUp&) {
    // From a wait for a key: in a form (whose report is not saved), perhaps with its
    // confirmation window open, which closes first.
    while (WindowStack.count > 1) CloseWindow();
    HideCursor();
  }
  CloseWindow();
  ShowScreenImage(ClosingScreenTop, 0, ClosingTopBytes);
  DelayMs(2500);
  ShowScreenImage(ClosingScreenBottom, ClosingBottomOffset, ClosingBottomBytes);
  DelayMs(4500);
  ShowCursor();
  pc::Halt(0);
}
