// A visitor's session: the program itself, run again on a pseudo-terminal of its own, as a
// terminal of 80 x 25 that takes UTF-8 and 24-bit colour (the page's terminal).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace web {

struct VisitorProcess {
  pid_t pid = -1;
  int terminal = -1;  // the pseudo-terminal's master side, close-on-exec
};

// program: this program's path; options: the session's (--idle, --lock-wait). Nothing on
// failure (errno says why).
std::optional<VisitorProcess> StartVisitorProcess(const std::string& program,
                                                  const std::vector<std::string>& options);

// The page's terminal has changed its size.
void ResizeTerminal(int terminal, unsigned columns, unsigned rows);

}  // namespace web
