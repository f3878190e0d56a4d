// Character classes of field text and the refusal beep.
#include "forms/field_colour.h"

#include "console/console.h"

uint8_t FieldColour(char c) {
  switch (static_cast<uint8_t>(c)) {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case '1':
    case '3':
    case '5':
    case '7':
    case '9': return 8;
    default: return c >= 'A' && c <= 'Z' ? 3 : 7;
  }
}

// A paste into a full field is hundreds of refused keys: each waiting out its tone held the
// program (and a caller's line) for 25 ms a key. Where more keys wait, the tone is cut short
// by the next one at once, so a burst is worked off at full speed; the last refusal sounds
// whole.
void RefusalBeep() {
  StartTone(150);
  if (!KeyAvailable()) DelayMs(25);
  StopTone();
}
