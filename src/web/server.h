// kslapp --web: the page over HTTP, and a session for each visitor over a WebSocket.
#pragma once

#include "door/command_line.h"

namespace web {

// Serves until SIGTERM, SIGINT or SIGHUP; the exit code. The first line of standard output is
// the address listened on, ADDRESS:PORT.
int Serve(const door::Options& options);

}  // namespace web
