// The colour of one shown character of field text, and the beep that answers a refused key.
// Both field editors use them.
#pragma once

#include <cstdint>

// 3 (cyan) for A-Z, 8 (dark grey) for a, e, i, o, u and the odd digits, 7 (light grey) else.
uint8_t FieldColour(char c);

// 150 Hz on the speaker for 25 ms, cut short when another key is already waiting. The one
// refusal beep of the program.
void RefusalBeep();
