// Taking the terminal and giving it back: screen modes, the sequence for every way out, the
// signals that the main flow handles.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "pc/terminal/session/session.h"
#include "pc/terminal/session/tty.h"

namespace term {
namespace {

constexpr int DrainMs = 200, QuietMs = 50;

// The cursor's colour on a terminal whose own might be the program's black background.
constexpr const char* CursorColour = "\x1b]12;rgb:aa/aa/aa\x07";
constexpr const char* CursorColourReset = "\x1b]112\x07";

// Mouse reports are asked of UTF-8 terminals only, also after a late switch of the set.
bool MouseReporting() { return terminal.mouse.installed && Utf8(); }

// Input still on its way (late mouse reports, answers) must not reach the user's shell.
// It is read away until the line has been quiet for QuietMs, for DrainMs at most.
void DrainInput() {
  WaitUntil(ClockMs() + DrainMs, [](int msLeft) {
    pollfd fd{InputFd(), POLLIN, 0};
    char buffer[512];
    return poll(&fd, 1, std::min(msLeft, QuietMs)) <= 0 || read(InputFd(), buffer, sizeof buffer) <= 0;
  });
}

[[noreturn]] void EndBySignal(int signal) {
  terminal.ending = true;
  // A hung-up line has nothing more to send.
  GiveBack(signal == SIGHUP ? LateInput::Leave : LateInput::Drain);
  std::exit(128 + signal);
}

}  // namespace

std::string GiveBackSequence() {
  std::string s;
  if (MouseReporting()) s += MouseOff;
  s += "\x1b[0m";
  if (terminal.mode.cursorShapes) s += "\x1b[0 q";
  if (terminal.cursorColourSet) s += CursorColourReset;
  s += "\x1b[?25h\x1b[?7h";
  if (terminal.alternateScreen) s += "\x1b[?1049l";
  return s;
}

void UpdateEmergencySequence() { SetEmergencySequence(GiveBackSequence()); }

void GiveBack(LateInput lateInput) {
  if (!terminal.taken) return;
  bool written = WriteAll(GiveBackSequence());
  terminal.alternateScreen = false;
  terminal.cursorColourSet = false;
  if (lateInput == LateInput::Drain && written) DrainInput();
  RestoreModes();
  terminal.taken = false;
  UpdateEmergencySequence();
}

[[noreturn]] void HangUp() {
  terminal.ending = true;
  GiveBack(LateInput::Leave);
  std::exit(HangUpExitCode);
}

void Send(std::string& bytes) {
  if (bytes.empty()) return;
  bool ok = WriteAll(bytes);
  bytes.clear();
  if (!ok && !terminal.ending) HangUp();
}

void TakeSize() {
  winsize size{};
  if (ioctl(OutputFd(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal.columns = size.ws_col;
    terminal.rows = size.ws_row;
  }
}

// Enters the screen modes of a running program (also after a stop).
void EnterScreen() {
  std::string s;
  // Not twice: each ESC[?1049h saves the cursor that leaving the screen puts back.
  if (terminal.alternateAvailable && !terminal.userScreen && !terminal.alternateScreen) {
    s += "\x1b[?1049h";
    terminal.alternateScreen = true;
  }
  s += "\x1b[?7l\x1b[0m";
  // Without an alternate screen the user's screen is gone once the program has drawn: after
  // a stop it is cleared again, so that the shell's lines do not stay under the closing texts.
  if (!terminal.userScreen || !terminal.alternateAvailable) s += "\x1b[2J";
  if (MouseReporting()) s += MouseOn;
  // The underline cursor in light grey, as the adapter draws it on the program's black.
  terminal.cursorColourSet = terminal.cursorColour;
  if (terminal.cursorColourSet) s += CursorColour;
  ForgetShown();
  terminal.shown.shapeSet = false;
  terminal.noticeShown = false;
  UpdateEmergencySequence();
  Send(s);
}

void HandleSignals() {
  while (int signal = TakeSignal()) {
    switch (signal) {
      case SIGTSTP:
      case SIGTTIN:
      case SIGTTOU:
        GiveBack(LateInput::Drain);
        StopWithDefault(signal);
        [[fallthrough]];
      case SIGCONT:
        // Taken again, whatever the shell did with the terminal meanwhile.
        SetRawMode();
        terminal.taken = true;
        terminal.alternateScreen = false;
        TakeSize();
        EnterScreen();
        Present();
        break;
      case SIGWINCH:
        TakeSize();
        Redraw();
        break;
      default: EndBySignal(signal);
    }
  }
}

}  // namespace term
