// The command line: options as a value, parsed without side effects, and the texts that go with
// them (usage, version).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace door {

// Exit codes of the command line (as sysexits.h names them).
inline constexpr int UsageExitCode = 64;

struct Options {
  enum Action { Run, Help, Version, Usage } action = Run;
  std::string dropFile;                     // -d PATH, --dropfile PATH; empty: none
  std::optional<unsigned> idleSeconds;      // --idle SECONDS; none given: the default
  std::optional<unsigned> lockWaitSeconds;  // --lock-wait SECONDS; none given: the default
  std::string logFile;                      // --log PATH: the door log; empty: none
  // --socket telnet|plain: whether the door speaks telnet on a socket door's line; none given:
  // as the drop file's board does (plain for Synchronet).
  std::optional<bool> socketTelnet;
  std::string error;  // Usage: what was wrong, for the first line on stderr
  // --web [ADDRESS:]PORT: serve the program in a web page, a session for each visitor.
  bool web = false;
  std::string webAddress = "127.0.0.1";
  unsigned webPort = 0;
  unsigned webMax = 32;           // --web-max N: sessions at once
  unsigned webMaxPerAddress = 4;  // --web-max-per-address N: sessions at once from one address
};

// The arguments after the program's name.
Options ParseCommandLine(const std::vector<std::string_view>& arguments);

std::string UsageText();
std::string VersionText();

}  // namespace door
