// A board's door on the terminal PC: a caller's socket as the terminal (telnet, or plain data
// where the board speaks telnet itself), the caller's idle limit and time left, served in the
// PC's own waits, the parting line and the door log's line at the end.
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "door/door_log.h"
#include "door/telnet.h"
#include "door/time_limits.h"
#include "pc/terminal/session/environment.h"
#include "pc/terminal/session/session.h"
#include "pc/terminal/session/tty.h"

namespace term {
namespace {

// A client answers the door's offers within a round trip; one that ignores them is not waited
// for longer than this.
constexpr int NegotiationMs = 1000;
// The terminal of a board's callers where the caller names none that terminfo knows.
constexpr const char* BoardTerminal = "ansi";

std::string callerType;  // as the caller named it (TTYPE), or empty

std::string TelnetWrite(std::string_view data) { return door::TelnetOutput(terminal.telnet, data); }

// The caller's window, as it said: drawn anew, as after SIGWINCH on a terminal.
void TakeLineSize(int columns, int rows) {
  terminal.sizeFromLine = true;
  if (columns == terminal.screen.columns && rows == terminal.screen.rows) return;
  Resize(terminal.screen, columns, rows);
  if (terminal.running) Redraw();
}

std::size_t TelnetRead(uint8_t* buffer, std::size_t count) {
  door::TelnetInput input;
  door::TelnetFeed(terminal.telnet, buffer, count, input);
  // A reply that cannot go out is a line that has gone, which the next read or write finds.
  if (!input.replies.empty()) WriteRaw(input.replies);
  if (input.columns > 0) TakeLineSize(input.columns, input.rows);
  if (!input.terminalType.empty()) callerType = input.terminalType;
  std::memcpy(buffer, input.data.data(), input.data.size());
  return input.data.size();
}

// terminfo goes by $TERM, which is the board's own: the caller's terminal is the one it named
// (in upper case, as RFC 1091 has it), where terminfo knows that name.
void NameCallersTerminal(int socket) {
  std::string name = callerType;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!name.empty()) {
    setenv("TERM", name.c_str(), 1);
    if (KnownToTerminfo(socket)) return;
  }
  setenv("TERM", BoardTerminal, 1);
}

// The closing screens stand over the user's screen for their time, which is no caller's.
bool Closing() { return terminal.screen.page == Page::User; }

// The door log (door_log.h): its file, and what its line says of the run.
int logFd = -1;
unsigned logNode = 0;
std::string logHandle;
unsigned formsSaved = 0;

}  // namespace

// A board's caller loses the line at the end: where the door ends the session itself, it says why
// on a line of its own, after the screen is given back and before the line goes to the board.
void SayParting(std::string_view why) {
  if (!terminal.doorSession) return;
  WriteAll("\r\n" + std::string(why) + "\r\n");
}

void CountSavedForm() { ++formsSaved; }

[[noreturn]] void EndRun(int exitCode) {
  if (logFd >= 0)
    door::WriteDoorLog(logFd, door::DoorLogLine(std::time(nullptr), logNode, logHandle, formsSaved,
                                                door::EndOfRun(exitCode, terminal.timeUp), exitCode));
  std::exit(exitCode);
}

void SetDoorLog(int fd, unsigned node, std::string_view handle) {
  logFd = fd;
  logNode = node;
  logHandle = handle;
}

namespace {

[[noreturn]] void EndIdle() {
  StartEnding(terminal.screen);
  GiveBack(LateInput::Leave);
  SayParting("No key for " + std::to_string(terminal.limits.idleMs / 1000) +
             " seconds: the session has ended. Back to the board.");
  EndRun(door::IdleExitCode);
}

}  // namespace

void TakeSocketLine(int socket, bool telnet) {
  TakeSocket(socket);
  terminal.socketLine = true;
  terminal.doorSession = true;
  if (!telnet) {
    // The board speaks telnet with the caller and passes plain data both ways: the terminal is
    // the board's to name ($TERM), and the probe finds the window's size.
    if (!KnownToTerminfo(socket)) setenv("TERM", BoardTerminal, 1);
    return;
  }
  terminal.telnetLine = true;
  SetWriteFilter(TelnetWrite);
  SetReadFilter(TelnetRead);
  if (!WriteRaw(door::TelnetGreeting(terminal.telnet))) HangUp();
  auto negotiated = [] { return !door::TelnetNegotiating(terminal.telnet); };
  std::string typed;
  WaitUntil(ClockMs() + NegotiationMs, [&](int msLeft) {
    pollfd fd{socket, POLLIN, 0};
    if (poll(&fd, 1, msLeft) <= 0) return negotiated();
    // A caller may type ahead (Enter, say, as the door starts): the keys are the program's.
    uint8_t buffer[512];
    long n = ReadInput(buffer, sizeof buffer);
    if (n < 0 && errno != EAGAIN) HangUp();
    if (n > 0) typed.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    return negotiated();
  });
  KeepTypedAhead(typed);
  NameCallersTerminal(socket);
}

void SetSessionLimits(uint32_t idleSeconds, std::optional<uint32_t> secondsLeft) {
  terminal.limits = door::StartLimits(NowMs(), idleSeconds, secondsLeft);
  // A caller's line that takes nothing for as long as the idle limit holds the node for
  // nothing, as an idle caller does.
  if (terminal.socketLine && terminal.limits.idleMs > 0)
    SetLineWait(static_cast<int>(std::min<uint64_t>(terminal.limits.idleMs, INT_MAX)));
}

int LimitTimeout(int timeoutMs) {
  const uint64_t next = door::NextLimitMs(terminal.limits);
  if (next == 0 || Closing()) return timeoutMs;
  const uint64_t now = NowMs();
  const uint64_t until = next > now ? next - now : 0;
  if (timeoutMs >= 0 && static_cast<uint64_t>(timeoutMs) <= until) return timeoutMs;
  return until > INT_MAX ? INT_MAX : static_cast<int>(until);
}

void ServeLimits(bool input) {
  door::TimeLimits& limits = terminal.limits;
  if (!door::LimitsActive(limits) || Closing()) return;
  const uint64_t now = NowMs();
  if (input) door::LimitInput(limits, now);
  for (door::LimitEvent event; (event = door::TakeDueLimit(limits, now)) != door::LimitEvent::None;) {
    if (event == door::LimitEvent::IdleOver) EndIdle();
    if (event == door::LimitEvent::TimeOver) terminal.timeUp = true;
  }
  // During a lock wait its own note stands, and so does a note left standing for the user.
  if (limits.suspended || terminal.noteStands) return;
  std::string note = door::LimitNote(limits);
  if (note == terminal.note) return;
  terminal.note = note;
  Present();
}

}  // namespace term
