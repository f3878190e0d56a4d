// kslapp --web: the page over HTTP, and a session for each visitor over a WebSocket.
#pragma once

#include <string>

#include "door/command_line.h"

namespace web {

// Serves until SIGTERM, SIGINT or SIGHUP; the exit code. The first line of standard output is
// the address listened on, ADDRESS:PORT. program: the kslapp that each visitor's session runs
// (an absolute path).
int Serve(const door::Options& options, const std::string& program);

}  // namespace web
