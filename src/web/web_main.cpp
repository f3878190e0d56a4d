// kslapp-web: the web front, a program of its own that `kslapp --web` becomes, so that kslapp
// itself is built and started without Boost.Beast.
//
//   kslapp-web SESSION_PROGRAM KSLAPP_ARGUMENTS...
//
// SESSION_PROGRAM is the kslapp that each visitor's session runs; the rest is its command line,
// --web among it.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "door/command_line.h"
#include "web/server.h"

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] != '/') {
    std::fputs("kslapp-web: run by kslapp --web [ADDRESS:]PORT\n", stderr);
    return door::UsageExitCode;
  }
  std::vector<std::string_view> arguments(argv + 2, argv + argc);
  door::Options options = door::ParseCommandLine(arguments);
  if (options.action != door::Options::Run || !options.web) {
    std::fputs("kslapp-web: run by kslapp --web [ADDRESS:]PORT\n", stderr);
    return door::UsageExitCode;
  }
  return web::Serve(options, argv[1]);
}
