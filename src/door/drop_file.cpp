// Drop files as boards and door kits write them: one value a line, CR LF or LF line ends, a DOS
// end-of-file mark perhaps, and lines beyond those the door needs.
#include "door/drop_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "common/retry_interrupted.h"

namespace door {
namespace {

// A time left beyond this (a board's "unlimited", 32767 minutes say) is taken as this.
constexpr uint32_t MaxSecondsLeft = 7 * 24 * 3600;

std::vector<std::string_view> Lines(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A caller's name as the first form's starting answer: the control bytes (NUL, CR, ESC, ...) that
// a board may have let into it go, as no key typed into a field could put them there and they
// would go on into the report as they are.
std::string Name(std::string_view text) {
  std::string name;
  for (char c : Trimmed(text))
    if (static_cast<unsigned char>(c) >= 0x20) name += c;
  return std::string(Trimmed(name));
}

std::optional<uint32_t> Number(std::string_view text) {
  text = Trimmed(text);
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) return UINT32_MAX;
  if (error != std::errc{}) return std::nullopt;
  return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

uint32_t SecondsOfMinutes(uint32_t minutes) {
  return minutes > MaxSecondsLeft / 60 ? MaxSecondsLeft : minutes * 60;
}

// The seconds left where a file gives them (the finer count), else its minutes: a board that
// leaves the seconds 0 beside its minutes means these.
uint32_t SecondsLeft(std::optional<uint32_t> seconds, std::optional<uint32_t> minutes) {
  return seconds && (*seconds > 0 || !minutes) ? std::min(*seconds, MaxSecondsLeft)
                                               : SecondsOfMinutes(*minutes);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// "COM0:" to "COM99" (case and the colon as boards vary): the port of a DOOR.SYS or DORINFO.
bool ComPort(std::string_view text) {
  std::string port = Lower(Trimmed(text));
  if (!port.empty() && port.back() == ':') port.pop_back();
  return port.size() > 3 && port.size() <= 5 && port.starts_with("com") &&
         std::all_of(port.begin() + 3, port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

DropFile Malformed(std::string_view kind, std::string what) {
  DropFile file;
  file.failure = DropFile::Malformed;
  file.error = "not a valid " + std::string(kind) + ": " + what;
  return file;
}

std::string LineSays(int line, std::string_view what) {
  return "line " + std::to_string(line) + " (" + std::string(what) + ")";
}

// A file that ends before the last line the door reads: the first line missing is named, as
// the sysop looks for it in the board's settings.
template <std::size_t N>
DropFile TooShort(std::string_view kind, std::size_t lineCount, const std::string_view (&names)[N]) {
  const std::string ends =
      lineCount == 0 ? "the file is empty" : "the file ends after line " + std::to_string(lineCount);
  return Malformed(kind, LineSays(static_cast<int>(lineCount) + 1, names[lineCount]) + " is missing; " +
                             ends + ", and the door needs lines 1 to " + std::to_string(N));
}

// A descriptor number as DOOR32.SYS gives it: a board that runs its doors on standard input and
// output writes -1 (ENiGMA½ with comm type 2 all the same) or 0.
std::optional<int64_t> Handle(std::string_view text) {
  text = Trimmed(text);
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size() || error != std::errc{}) return std::nullopt;
  return value;
}

// DOOR32.SYS: comm type, handle, baud, board, user number, real name, handle, security level,
// minutes left, emulation, node.
DropFile ParseDoor32(const std::vector<std::string_view>& lines) {
  constexpr std::string_view Kind = "DOOR32.SYS";
  static constexpr std::string_view Names[] = {"comm type",    "handle",    "baud rate", "board software",
                                               "user number",  "real name", "handle",    "security level",
                                               "minutes left", "emulation"};
  if (lines.size() < std::size(Names)) return TooShort(Kind, lines.size(), Names);
  std::optional<uint32_t> comm = Number(lines[0]);
  if (!comm || *comm > 2) return Malformed(Kind, LineSays(1, "comm type") + " is not 0, 1 or 2");
  std::optional<int64_t> handle = Handle(lines[1]);
  if (*comm == 2 && (!handle || *handle > INT32_MAX))
    return Malformed(Kind, LineSays(2, "socket handle") + " is not a descriptor number");
  std::optional<uint32_t> minutes = Number(lines[8]);
  if (!minutes) return Malformed(Kind, LineSays(9, "minutes left") + " is not a number");
  std::optional<uint32_t> emulation = Number(lines[9]);
  if (!emulation) return Malformed(Kind, LineSays(10, "emulation") + " is not a number");
  DropFile file;
  Caller& caller = file.caller;
  caller.kind = DropKind::Door32;
  caller.commType = static_cast<CommType>(*comm);
  if (*comm == 2 && *handle > 0) caller.socket = static_cast<int>(*handle);
  caller.boardSpeaksTelnet = Trimmed(lines[3]).starts_with("Synchronet");
  caller.realName = Name(lines[5]);
  caller.handle = Name(lines[6]);
  caller.secondsLeft = SecondsOfMinutes(*minutes);
  caller.cursorAddressing = *emulation != 0;
  if (lines.size() > 10) caller.node = Number(lines[10]).value_or(0);
  return file;
}

// DOOR.SYS (the 52-line form, and the shorter ones of older boards): port, ..., line 10 the
// user's name, 18 seconds and 19 minutes left, 20 the graphics mode, 36 the alias.
DropFile ParseDoorSys(const std::vector<std::string_view>& lines) {
  constexpr std::string_view Kind = "DOOR.SYS";
  static constexpr std::string_view Names[] = {
      "port",           "baud rate",  "data bits",    "node",         "locked rate",
      "screen display", "printer",    "page bell",    "caller alarm", "user's name",
      "location",       "home phone", "work phone",   "password",     "security level",
      "times on",       "last call",  "seconds left", "minutes left", "graphics"};
  if (lines.size() < std::size(Names)) return TooShort(Kind, lines.size(), Names);
  if (!ComPort(lines[0])) return Malformed(Kind, LineSays(1, "port") + " is not COM0: to COM99:");
  std::optional<uint32_t> seconds = Number(lines[17]);
  std::optional<uint32_t> minutes = Number(lines[18]);
  if (!seconds && !minutes) return Malformed(Kind, LineSays(18, "seconds left") + " is not a number");
  DropFile file;
  Caller& caller = file.caller;
  caller.kind = DropKind::DoorSys;
  caller.realName = Name(lines[9]);
  if (lines.size() >= 36) caller.handle = Name(lines[35]);
  caller.node = Number(lines[3]).value_or(0);
  caller.secondsLeft = SecondsLeft(seconds, minutes);
  std::string graphics = Lower(Trimmed(lines[19]));
  caller.cursorAddressing = graphics != "ng" && graphics != "7e";
  return file;
}

// DORINFO1.DEF: board, sysop's first and last name, port, baud, 0, the user's first and last
// name, location, graphics (0 ASCII), security level, minutes left.
DropFile ParseDorInfo(const std::vector<std::string_view>& lines) {
  constexpr std::string_view Kind = "DORINFO1.DEF";
  static constexpr std::string_view Names[] = {
      "board",     "sysop's first name", "sysop's last name", "port",
      "baud rate", "networked",          "user's first name", "user's last name",
      "location",  "graphics",           "security level",    "minutes left"};
  if (lines.size() < std::size(Names)) return TooShort(Kind, lines.size(), Names);
  if (!ComPort(lines[3])) return Malformed(Kind, LineSays(4, "port") + " is not COM0 to COM99");
  std::optional<uint32_t> graphics = Number(lines[9]);
  if (!graphics) return Malformed(Kind, LineSays(10, "graphics") + " is not a number");
  std::optional<uint32_t> minutes = Number(lines[11]);
  if (!minutes) return Malformed(Kind, LineSays(12, "minutes left") + " is not a number");
  DropFile file;
  Caller& caller = file.caller;
  caller.kind = DropKind::DorInfo;
  const std::string first = Name(lines[6]), last = Name(lines[7]);
  caller.realName = first + (first.empty() || last.empty() ? "" : " ") + last;
  caller.secondsLeft = SecondsOfMinutes(*minutes);
  caller.cursorAddressing = *graphics != 0;
  return file;
}

// CHAIN.TXT (WWIV): user number, alias, real name, call sign, age, gender, gold, last on,
// columns, rows, security level, co-sysop, sysop, line 14 ANSI (1 or 0), remote, line 16 the
// seconds left, then the board's directories, its name and the call's figures.
DropFile ParseChain(const std::vector<std::string_view>& lines) {
  constexpr std::string_view Kind = "CHAIN.TXT";
  static constexpr std::string_view Names[] = {
      "user number", "alias", "real name",      "call sign", "age",   "gender", "gold",   "last on",
      "columns",     "rows",  "security level", "co-sysop",  "sysop", "ANSI",   "remote", "seconds left"};
  if (lines.size() < std::size(Names)) return TooShort(Kind, lines.size(), Names);
  std::optional<uint32_t> ansi = Number(lines[13]);
  if (!ansi || *ansi > 1) return Malformed(Kind, LineSays(14, "ANSI") + " is not 1 or 0");
  std::optional<uint32_t> seconds = Number(lines[15]);
  if (!seconds) return Malformed(Kind, LineSays(16, "seconds left") + " is not a number");
  DropFile file;
  Caller& caller = file.caller;
  caller.kind = DropKind::Chain;
  caller.handle = Name(lines[1]);
  caller.realName = Name(lines[2]);
  caller.secondsLeft = std::min(*seconds, MaxSecondsLeft);
  caller.cursorAddressing = *ansi == 1;
  return file;
}

// SFDOORS.DAT (Spitfire): user number, the user's name, password, first name, baud, port,
// line 7 the minutes left, the time of day, the door's directory, line 10 ANSI (TRUE or
// FALSE), ..., line 25 the node.
DropFile ParseSfDoors(const std::vector<std::string_view>& lines) {
  constexpr std::string_view Kind = "SFDOORS.DAT";
  static constexpr std::string_view Names[] = {"user number", "user's name", "password",     "first name",
                                               "baud rate",   "port",        "minutes left", "time of day",
                                               "directory",   "ANSI"};
  if (lines.size() < std::size(Names)) return TooShort(Kind, lines.size(), Names);
  std::optional<uint32_t> minutes = Number(lines[6]);
  if (!minutes) return Malformed(Kind, LineSays(7, "minutes left") + " is not a number");
  const std::string ansi = Lower(Trimmed(lines[9]));
  if (ansi != "true" && ansi != "false")
    return Malformed(Kind, LineSays(10, "ANSI") + " is not TRUE or FALSE");
  DropFile file;
  Caller& caller = file.caller;
  caller.kind = DropKind::SfDoors;
  caller.handle = Name(lines[1]);
  caller.secondsLeft = SecondsOfMinutes(*minutes);
  caller.cursorAddressing = ansi == "true";
  if (lines.size() > 24) caller.node = Number(lines[24]).value_or(0);
  return file;
}

// CALLINFO.BBS (Wildcat!): the user's name, a baud code, location, security level, line 5 the
// minutes left, line 6 COLOR or MONO (no ANSI), password, user number, line 9 the seconds left.
DropFile ParseCallInfo(const std::vector<std::string_view>& lines) {
  constexpr std::string_view Kind = "CALLINFO.BBS";
  static constexpr std::string_view Names[] = {"user's name",    "baud code",    "location",
                                               "security level", "minutes left", "colour",
                                               "password",       "user number",  "seconds left"};
  if (lines.size() < std::size(Names)) return TooShort(Kind, lines.size(), Names);
  std::optional<uint32_t> minutes = Number(lines[4]);
  std::optional<uint32_t> seconds = Number(lines[8]);
  if (!seconds && !minutes) return Malformed(Kind, LineSays(9, "seconds left") + " is not a number");
  const std::string colour = Lower(Trimmed(lines[5]));
  if (colour != "color" && colour != "mono")
    return Malformed(Kind, LineSays(6, "colour") + " is not COLOR or MONO");
  DropFile file;
  Caller& caller = file.caller;
  caller.kind = DropKind::CallInfo;
  caller.handle = Name(lines[0]);
  caller.secondsLeft = SecondsLeft(seconds, minutes);
  caller.cursorAddressing = colour == "color";
  return file;
}

std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

DropFile ParseDropFile(std::string_view fileName, std::string_view bytes) {
  std::vector<std::string_view> lines = Lines(bytes);
  std::string name = Lower(BaseName(fileName));
  if (name == "door32.sys") return ParseDoor32(lines);
  if (name == "door.sys") return ParseDoorSys(lines);
  if (name.starts_with("dorinfo") && name.ends_with(".def")) return ParseDorInfo(lines);
  if (name == "chain.txt") return ParseChain(lines);
  if (name == "sfdoors.dat") return ParseSfDoors(lines);
  if (name == "callinfo.bbs") return ParseCallInfo(lines);
  // A name of the sysop's own: the first lines tell the kind.
  if (!lines.empty() && ComPort(lines[0])) return ParseDoorSys(lines);
  if (lines.size() >= 4 && ComPort(lines[3])) return ParseDorInfo(lines);
  if (!lines.empty() && Number(lines[0]) && *Number(lines[0]) <= 2) return ParseDoor32(lines);
  DropFile file;
  file.failure = DropFile::Malformed;
  file.error = "not a drop file (none of DOOR32.SYS, DOOR.SYS and DORINFO1.DEF)";
  return file;
}

DropFile ReadDropFile(const std::string& path) {
  DropFile file;
  auto fail = [&](std::string why) {
    file.failure = DropFile::Unreadable;
    file.error = path + ": " + why;
    return file;
  };
  // Not blocking on a FIFO or a device that the path might name.
  int fd = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return fail(std::strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(status.st_mode) ? "is a directory" : "is not a regular file");
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t n = RetryInterrupted([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return fail(std::strerror(error));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > MaxDropFileBytes) {
      ::close(fd);
      file.failure = DropFile::Malformed;
      file.error =
          path + ": larger than " + std::to_string(MaxDropFileBytes / 1024) + " KiB, which no drop file is";
      return file;
    }
  }
  ::close(fd);
  file = ParseDropFile(path, bytes);
  if (file.failure == DropFile::Malformed) file.error = path + ": " + file.error;
  return file;
}

}  // namespace door
