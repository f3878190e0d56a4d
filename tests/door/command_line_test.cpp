// The command line as a user types it.
#include "door/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using door::Options;

TEST(CommandLine, Table) {
  struct Case {
    std::vector<std::string_view> arguments;
    Options::Action action;
    std::string dropFile;
    std::optional<unsigned> idle;
    std::string error;
  } cases[] = {
      {{}, Options::Run, "", std::nullopt, ""},
      {{"--help"}, Options::Help, "", std::nullopt, ""},
      {{"-h"}, Options::Help, "", std::nullopt, ""},
      {{"--version"}, Options::Version, "", std::nullopt, ""},
      {{"-d", "/bbs/node1/DOOR32.SYS"}, Options::Run, "/bbs/node1/DOOR32.SYS", std::nullopt, ""},
      {{"-d/bbs/node1/DOOR32.SYS"}, Options::Run, "/bbs/node1/DOOR32.SYS", std::nullopt, ""},
      {{"--dropfile", "DOOR.SYS"}, Options::Run, "DOOR.SYS", std::nullopt, ""},
      {{"--dropfile=DOOR.SYS", "--idle", "120"}, Options::Run, "DOOR.SYS", 120u, ""},
      {{"--idle=0"}, Options::Run, "", 0u, ""},
      {{
           "-d",
           "DOOR.SYS",
           "--",
       },
       Options::Run,
       "DOOR.SYS",
       std::nullopt,
       ""},
      {{"-d", "DOOR.SYS", "--help"}, Options::Help, "DOOR.SYS", std::nullopt, ""},
      {{"-x"}, Options::Usage, "", std::nullopt, "unknown option '-x'"},
      {{"--colour"}, Options::Usage, "", std::nullopt, "unknown option '--colour'"},
      {{"DOOR32.SYS"}, Options::Usage, "", std::nullopt, "unexpected argument 'DOOR32.SYS'"},
      {{"-d"}, Options::Usage, "", std::nullopt, "option -d needs a value"},
      {{"--dropfile="}, Options::Usage, "", std::nullopt, "option --dropfile needs a file's path"},
      {{"--idle", "soon"},
       Options::Usage,
       "",
       std::nullopt,
       "--idle takes a number of seconds from 0 to 86400"},
      {{"--idle", "-5"},
       Options::Usage,
       "",
       std::nullopt,
       "--idle takes a number of seconds from 0 to 86400"},
      {{"--idle", "86401"},
       Options::Usage,
       "",
       std::nullopt,
       "--idle takes a number of seconds from 0 to 86400"},
      {{"--help=yes"}, Options::Usage, "", std::nullopt, "option --help takes no value"},
      // --help and --version are no way around a wrong line.
      {{"--help", "extra"}, Options::Usage, "", std::nullopt, "unexpected argument 'extra'"},
      {{"--version", "extra"}, Options::Usage, "", std::nullopt, "unexpected argument 'extra'"},
      {{"-h", "--colour"}, Options::Usage, "", std::nullopt, "unknown option '--colour'"},
      {{"--version", "--help"}, Options::Version, "", std::nullopt, ""},
      // An option given twice: which value was meant is not known.
      {{"--idle", "5", "--idle", "6"}, Options::Usage, "", std::nullopt, "option --idle is given twice"},
      {{"--idle=5", "--idle=5"}, Options::Usage, "", std::nullopt, "option --idle is given twice"},
      {{"-d", "A.SYS", "--dropfile=B.SYS"},
       Options::Usage,
       "",
       std::nullopt,
       "option --dropfile is given twice"},
      {{"-dA.SYS", "-d", "A.SYS"}, Options::Usage, "", std::nullopt, "option --dropfile is given twice"},
      {{"-h", "--help"}, Options::Usage, "", std::nullopt, "option --help is given twice"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view a : c.arguments) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    Options options = door::ParseCommandLine(c.arguments);
    EXPECT_EQ(options.action, c.action);
    if (c.action == Options::Usage) {
      EXPECT_EQ(options.error, c.error);
      continue;
    }
    EXPECT_EQ(options.dropFile, c.dropFile);
    EXPECT_EQ(options.idleSeconds, c.idle);
  }
}

TEST(CommandLine, LockWait) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<unsigned> seconds;  // none: refused
  } cases[] = {
      {{}, std::nullopt},
      {{"--lock-wait", "5"}, 5u},
      {{"--lock-wait=120", "--idle", "60"}, 120u},
      {{"--lock-wait=0"}, 0u},
      {{"--lock-wait", "86400"}, 86400u},
      {{"--lock-wait", "86401"}, std::nullopt},
      {{"--lock-wait", "-1"}, std::nullopt},
      {{"--lock-wait="}, std::nullopt},
      {{"--lock-wait"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view a : c.arguments) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    Options options = door::ParseCommandLine(c.arguments);
    EXPECT_EQ(options.lockWaitSeconds, c.seconds);
    const bool refused = !c.seconds && !c.arguments.empty();
    EXPECT_EQ(options.action, refused ? Options::Usage : Options::Run);
    if (!refused) continue;
    const bool bare = c.arguments.size() == 1 && c.arguments[0] == "--lock-wait";
    EXPECT_EQ(options.error, bare ? "option --lock-wait needs a value"
                                  : "--lock-wait takes a number of seconds from 0 to 86400");
  }
}

TEST(CommandLine, TheDoorLogAndTheSocketsProtocol) {
  Options both = door::ParseCommandLine({"--log", "/var/log/kslapp.log", "--socket=plain"});
  EXPECT_EQ(both.action, Options::Run);
  EXPECT_EQ(both.logFile, "/var/log/kslapp.log");
  EXPECT_EQ(both.socketTelnet, false);
  EXPECT_EQ(door::ParseCommandLine({"--socket", "telnet"}).socketTelnet, true);
  EXPECT_EQ(door::ParseCommandLine({}).socketTelnet, std::nullopt);
  struct Bad {
    std::vector<std::string_view> arguments;
    std::string error;
  } bad[] = {
      {{"--log"}, "option --log needs a value"},
      {{"--log="}, "option --log needs a file's path"},
      {{"--socket", "raw"}, "--socket takes telnet or plain"},
      {{"--socket"}, "option --socket needs a value"},
      {{"--log", "a", "--log", "b"}, "option --log is given twice"},
  };
  for (const Bad& c : bad) {
    Options options = door::ParseCommandLine(c.arguments);
    EXPECT_EQ(options.action, Options::Usage);
    EXPECT_EQ(options.error, c.error);
  }
}

TEST(CommandLine, Web) {
  struct Case {
    std::vector<std::string_view> arguments;
    bool ok;
    const char* address;
    unsigned port, max, perAddress;
  } cases[] = {
      {{"--web", "8080"}, true, "127.0.0.1", 8080, 32, 4},
      {{"--web=0"}, true, "127.0.0.1", 0, 32, 4},
      {{"--web", "0.0.0.0:80", "--web-max", "100", "--web-max-per-address=9"}, true, "0.0.0.0", 80, 100, 9},
      {{"--web", "[::1]:8080"}, true, "::1", 8080, 32, 4},
      {{"--web", "localhost:65535"}, true, "localhost", 65535, 32, 4},
      {{"--web", "65536"}, false, "", 0, 0, 0},
      {{"--web", ":8080"}, false, "", 0, 0, 0},
      {{"--web", "host:"}, false, "", 0, 0, 0},
      {{"--web", "x"}, false, "", 0, 0, 0},
      {{"--web"}, false, "", 0, 0, 0},
      {{"--web", "80", "--web-max", "0"}, false, "", 0, 0, 0},
      {{"--web", "80", "--web-max-per-address", "4097"}, false, "", 0, 0, 0},
      {{"--web", "80", "-d", "DOOR32.SYS"}, false, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    Options options = door::ParseCommandLine(c.arguments);
    EXPECT_EQ(options.action == Options::Run, c.ok)
        << c.arguments[c.arguments.size() - 1] << ": " << options.error;
    if (!c.ok) continue;
    EXPECT_TRUE(options.web);
    EXPECT_EQ(options.webAddress, c.address);
    EXPECT_EQ(options.webPort, c.port);
    EXPECT_EQ(options.webMax, c.max);
    EXPECT_EQ(options.webMaxPerAddress, c.perAddress);
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  std::string usage = door::UsageText();
  for (const char* option :
       {"-d, --dropfile PATH", "--idle SECONDS", "--lock-wait SECONDS", "--log PATH", "--socket MODE",
        "--web [ADDRESS:]PORT", "--web-max N", "--web-max-per-address N", "-h, --help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  EXPECT_TRUE(door::VersionText().starts_with("kslapp "));
}

}  // namespace
