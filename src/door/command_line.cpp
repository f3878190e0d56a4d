// The command line: -d/--dropfile, --idle, --lock-wait, --log, --socket, --help, --version, as
// other Unix programs take them (a value in the next argument or after "=", "--" ends the options).
#include "door/command_line.h"

#include <charconv>
#include <set>

#ifndef KSL_VERSION
#define KSL_VERSION "unknown"
#endif

namespace door {
namespace {

// Seconds up to a day; more is taken for a typing error rather than a limit.
constexpr unsigned MaxSeconds = 86400;

std::optional<unsigned> Seconds(std::string_view text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > MaxSeconds)
    return std::nullopt;
  return value;
}

// A count from 1 to limit.
std::optional<unsigned> Count(std::string_view text, unsigned limit) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0 || value > limit)
    return std::nullopt;
  return value;
}

// [ADDRESS:]PORT, an IPv6 address in brackets; the address itself is checked where it is bound.
bool TakeListenAddress(std::string_view text, Options& options) {
  std::string_view port = text;
  if (std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    std::string_view address = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
      address = address.substr(1, address.size() - 2);
    if (address.empty()) return false;
    options.webAddress = address;
  }
  std::optional<unsigned> number = port == "0" ? std::optional<unsigned>(0) : Count(port, 65535);
  if (!number) return false;
  options.webPort = *number;
  return true;
}

Options Refuse(std::string error) {
  Options options;
  options.action = Options::Usage;
  options.error = std::move(error);
  return options;
}

// One name for each option, whichever of its spellings is used.
std::string_view OptionOf(std::string_view name) {
  if (name == "-h") return "--help";
  if (name == "-d") return "--dropfile";
  return name;
}

}  // namespace

// --help and --version act only once the whole line is known to be right: a stray argument or
// an option given twice (which of the two values would count?) is a usage error there too.
Options ParseCommandLine(const std::vector<std::string_view>& arguments) {
  Options options;
  std::set<std::string_view> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    std::string_view name = argument, value;
    bool attached = false;
    if (argument.starts_with("--")) {
      if (std::size_t equals = argument.find('='); equals != std::string_view::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
        attached = true;
      }
    } else if (argument.starts_with("-d") && argument.size() > 2) {
      name = "-d";
      value = argument.substr(2);
      attached = true;
    }
    const bool takesValue = name == "-d" || name == "--dropfile" || name == "--idle" ||
                            name == "--lock-wait" || name == "--log" || name == "--socket" ||
                            name == "--web" || name == "--web-max" || name == "--web-max-per-address";
    if (takesValue && !attached) {
      if (i + 1 == arguments.size()) return Refuse("option " + std::string(name) + " needs a value");
      value = arguments[++i];
    }
    const bool known = takesValue || name == "--help" || name == "-h" || name == "--version";
    if (known && !given.insert(OptionOf(name)).second)
      return Refuse("option " + std::string(OptionOf(name)) + " is given twice");
    if (name == "--help" || name == "-h" || name == "--version") {
      if (attached) return Refuse("option " + std::string(name) + " takes no value");
      // The first of the two asked for is done.
      if (options.action == Options::Run)
        options.action = name == "--version" ? Options::Version : Options::Help;
    } else if (name == "-d" || name == "--dropfile") {
      if (value.empty()) return Refuse("option " + std::string(name) + " needs a file's path");
      options.dropFile = value;
    } else if (name == "--idle") {
      options.idleSeconds = Seconds(value);
      if (!options.idleSeconds)
        return Refuse("--idle takes a number of seconds from 0 to " + std::to_string(MaxSeconds));
    } else if (name == "--lock-wait") {
      options.lockWaitSeconds = Seconds(value);
      if (!options.lockWaitSeconds)
        return Refuse("--lock-wait takes a number of seconds from 0 to " + std::to_string(MaxSeconds));
    } else if (name == "--log") {
      if (value.empty()) return Refuse("option --log needs a file's path");
      options.logFile = value;
    } else if (name == "--socket") {
      if (value != "telnet" && value != "plain") return Refuse("--socket takes telnet or plain");
      options.socketTelnet = value == "telnet";
    } else if (name == "--web") {
      options.web = true;
      if (!TakeListenAddress(value, options))
        return Refuse("--web takes [ADDRESS:]PORT, a port from 0 to 65535");
    } else if (name == "--web-max" || name == "--web-max-per-address") {
      std::optional<unsigned> count = Count(value, 4096);
      if (!count) return Refuse(std::string(name) + " takes a number of sessions from 1 to 4096");
      (name == "--web-max" ? options.webMax : options.webMaxPerAddress) = *count;
    } else if (argument == "--") {
      if (i + 1 < arguments.size())
        return Refuse("unexpected argument '" + std::string(arguments[i + 1]) + "'");
      break;
    } else if (argument.starts_with("-") && argument != "-") {
      return Refuse("unknown option '" + std::string(argument) + "'");
    } else {
      return Refuse("unexpected argument '" + std::string(argument) + "'");
    }
  }
  if (options.web && !options.dropFile.empty())
    return Refuse("--web serves visitors, not a board's caller: no -d");
  return options;
}

std::string UsageText() {
  return "Usage: kslapp [-d PATH] [--idle SECONDS] [--lock-wait SECONDS] [--log PATH]\n"
         "              [--socket telnet|plain]\n"
         "       kslapp --web [ADDRESS:]PORT [--web-max N] [--web-max-per-address N] [--idle SECONDS]\n"
         "       kslapp --help | --version\n"
         "Apply to KeSTReL, or order art from it; the filled form is appended to KSL.APP.\n"
         "\n"
         "  -d, --dropfile PATH  run as a door of a board: read the caller from PATH\n"
         "                       (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF, CHAIN.TXT,\n"
         "                       SFDOORS.DAT or CALLINFO.BBS)\n"
         "      --idle SECONDS   end the session after SECONDS without input (0: never;\n"
         "                       300 with a drop file, else never)\n"
         "      --lock-wait SECONDS\n"
         "                       wait up to SECONDS for KSL.APP while another program has\n"
         "                       it locked, then keep the report for the next save (30)\n"
         "      --log PATH       append a line for the run to the door log PATH\n"
         "      --socket MODE    telnet: speak telnet on a socket door's line; plain: the\n"
         "                       board does (default: plain for Synchronet, else telnet)\n"
         "      --web [ADDRESS:]PORT  serve the program in a web page on PORT of ADDRESS\n"
         "                       (127.0.0.1 by default; port 0: any, printed on stdout),\n"
         "                       a session for each visitor (idle limit 300 s by default)\n"
         "      --web-max N      at most N sessions at once (32 by default)\n"
         "      --web-max-per-address N  at most N of them from one address (4 by default)\n"
         "  -h, --help           show this text and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "See kslapp(1) for the exit codes and how to set kslapp up as a door.\n";
}

std::string VersionText() { return "kslapp " KSL_VERSION "\n"; }

}  // namespace door
