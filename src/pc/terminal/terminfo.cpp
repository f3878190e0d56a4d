// Asks terminfo for the colour count of the terminal named by $TERM.
#include "pc/terminal/terminfo.h"

#include <term.h>

#include <cstdlib>

int TerminfoColours(int fd) {
  int error = 0;
  if (std::getenv("TERM") == nullptr || setupterm(nullptr, fd, &error) != 0) return -1;  // 0 is OK
  int colours = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  return colours < 0 ? 0 : colours;  // a known terminal without the capability has no colours
}
