// Asks terminfo about the terminal named by $TERM.
#include "pc/terminal/terminfo.h"

#include <term.h>

#include <cstdlib>

// Loads the entry for $TERM, copies three capabilities into plain values and frees the entry; an
// unset or unknown $TERM leaves the defaults.
TerminfoFacts TerminfoLookUp(int fd) {
  TerminfoFacts facts;
  int error = 0;
  if (std::getenv("TERM") == nullptr || setupterm(nullptr, fd, &error) != 0) return facts;  // 0 is OK
  facts.known = true;
  int colours = tigetnum(const_cast<char*>("colors"));
  facts.colours = colours < 0 ? 0 : colours;
  facts.backgroundErase = tigetflag(const_cast<char*>("bce")) > 0;
  char* ech = tigetstr(const_cast<char*>("ech"));
  // An absent capability gives null, a name that is no string capability gives -1.
  facts.eraseCharacters = ech != nullptr && ech != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return facts;
}
