// The terminfo look-ups, outside namespace term: terminfo's header declares a struct term and
// defines names such as "columns" as macros.
#pragma once

#include <string>

struct TerminfoFacts {
  bool known = false;             // terminfo knows $TERM
  int colours = 0;                // 0 when it names none
  bool backgroundErase = false;   // bce: erased cells take the current background
  bool eraseCharacters = false;   // ech: ESC[nX
  bool alternateScreen = false;   // smcup: a screen of the program's own
  bool cursorAddressing = false;  // cup: the cursor can be put anywhere
  bool mouse = false;             // kmous or XM: the terminal reports the mouse
  bool cursorShapes = false;      // Ss: DECSCUSR cursor shapes
  bool dim = false;               // dim: half-bright text (SGR 2)
  bool singleOff = false;         // rmul is ESC[24m: the ECMA-48 codes that end one attribute
  std::string smcup, rmcup;       // entering and leaving that screen, empty when not there
};

TerminfoFacts TerminfoLookUp(int fd);
