// The terminfo look-ups, outside namespace term: terminfo's header declares a struct term and
// defines names such as "columns" as macros.
#pragma once

struct TerminfoFacts {
  bool known = false;            // terminfo knows $TERM
  int colours = 0;               // 0 when it names none
  bool backgroundErase = false;  // bce: erased cells take the current background
  bool eraseCharacters = false;  // ech: ESC[nX
};

TerminfoFacts TerminfoLookUp(int fd);
